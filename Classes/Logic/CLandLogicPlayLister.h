#pragma once
// The lister behind CLandLogic::SearchAllOutCard: the hand counted per rank, the
// turn, the list being filled and the shape under construction. Used only by
// CLandLogicPlays.cpp (every family of plays) and CLandLogicPlanes.cpp (planes).

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Logic/CLandLogic.h"

struct CLandLogic::PlayLister {
    const CLandLogic& logic;
    std::vector<tagOutCardPlay>& plays;

    PlayLister(const CLandLogic& owner, std::vector<tagOutCardPlay>& out)
        : logic(owner), plays(out) {}

    // Fills the wing lists and line needs once the hand and turn are set, then
    // lists every play.
    void Run();

    // ---- Counting helpers ---------------------------------------------------------

    // Wild cards among c cards of a rank that holds n natural cards.
    static BYTE WildPart(const BYTE c, const BYTE n) {
        return c > n ? static_cast<BYTE>(c - n) : 0;
    }
    // c cards at rank r in the packed form of tagOutCardPlay (4 bits a rank).
    static uint64_t At(const int r, const BYTE c) { return static_cast<uint64_t>(c) << (4 * r); }
    // cbUnit cards at each rank from nBottom to nTop, packed.
    static uint64_t LineRanks(const BYTE cbUnit, const int nBottom, const int nTop) {
        constexpr uint64_t kOnes = 0x111111111111111ull;  // one card at every rank
        const uint64_t qwToTop = kOnes & ((uint64_t{1} << (4 * (nTop + 1))) - 1);
        const uint64_t qwBelowBottom = kOnes & ((uint64_t{1} << (4 * nBottom)) - 1);
        return (qwToTop - qwBelowBottom) * cbUnit;
    }

    // ---- The hand and the turn ------------------------------------------------------

    BYTE cbNatural[RANK_COUNT] = {};  // natural cards of the hand per rank
    BYTE cbWildHeld = 0;
    BYTE cbWildIndex = INVALID_INDEX;
    bool bLead = true;
    BYTE cbTurnType = TYPE_INVALID;
    BYTE cbTurnCount = 0;
    BYTE cbTurnTop = 0;
    // Ranks a wing may take: natural cards held or the wild cards as themselves
    // (singles), natural cards held up to the 2 (pairs).
    BYTE cbSingleWing[RANK_COUNT] = {};
    BYTE cbSingleWings = 0;
    BYTE cbPairWing[RANK_COUNT] = {};
    BYTE cbPairWings = 0;
    // Wild cards the ranks below r need for u cards each (prefix sums).
    BYTE cbLineNeed[4][RANK_COUNT + 1] = {};

    void CountHand();
    BYTE LineNeed(const BYTE cbUnit, const int nBottom, const int nTop) const {
        return static_cast<BYTE>(cbLineNeed[cbUnit][nTop + 1] - cbLineNeed[cbUnit][nBottom]);
    }
    // The lowest top a group may have: above the turn's when answering it.
    int FirstTop() const {
        if (bLead || IsBombType(cbTurnType)) return 0;
        return cbTurnTop + 1;
    }
    // Does a bomb of this type at this top beat the turn?
    bool BeatsAsBomb(const BYTE cbType, const BYTE cbTop) const {
        if (bLead) return true;
        if (IsOrdinaryType(cbTurnType)) return true;
        if (cbTurnType == TYPE_ROCKET) return false;
        if (cbType == TYPE_ROCKET) return true;
        if (cbTurnType == TYPE_WILD_BOMB) return false;
        if (cbType == TYPE_WILD_BOMB) return true;
        if (cbType == TYPE_HARD_BOMB && cbTurnType == TYPE_SOFT_BOMB) return true;
        if (cbType == TYPE_SOFT_BOMB && cbTurnType == TYPE_HARD_BOMB) return false;
        return cbTop > cbTurnTop;
    }

    // ---- The list -----------------------------------------------------------------

    // Lists a play whose cards the rules read as itself, against a turn only
    // when it beats it. Plays are gathered a batch at a time and appended to
    // the list together.
    void PushPlay(const BYTE cbType, const BYTE cbCount, const BYTE cbWildCount, const BYTE cbTop,
                  const uint64_t qwPlayRanks) {
        if (!bLead && !IsBombType(cbType) &&
            (cbType != cbTurnType || cbCount != cbTurnCount || cbTop <= cbTurnTop))
            return;
        tagOutCardPlay& play = m_Pending[m_nPending];
        play.cbCardType = cbType;
        play.cbCardCount = cbCount;
        play.cbWildCount = cbWildCount;
        play.cbTopIndex = cbTop;
        play.qwRanks = qwPlayRanks;
        if (++m_nPending == kPendingPlays) Flush();
    }
    void Flush() {
        plays.insert(plays.end(), m_Pending, m_Pending + m_nPending);
        m_nPending = 0;
    }
    static constexpr int kPendingPlays = 128;
    tagOutCardPlay m_Pending[kPendingPlays];
    int m_nPending = 0;

    // ---- The shape under construction -------------------------------------------
    //
    // Used by the singles, groups, bombs and planes: the cards it counts per
    // rank (packed in qwRanks too), how many, and how many of them are wild
    // cards (what the hand's natural cards cannot give).

    BYTE cbCount[RANK_COUNT] = {};
    uint64_t qwRanks = 0;
    BYTE cbCards = 0;
    BYTE cbWild = 0;

    BYTE Held(const int r) const { return std::min(cbCount[r], cbNatural[r]); }
    // k more cards at rank r, natural cards first; false when the hand has not
    // got them.
    bool Add(const int r, const BYTE k) {
        const BYTE c = static_cast<BYTE>(cbCount[r] + k);
        const BYTE cbHave =
            r <= INDEX_TWO ? static_cast<BYTE>(cbNatural[r] + cbWildHeld) : cbNatural[r];
        if (c > cbHave) return false;
        const BYTE w = static_cast<BYTE>(cbWild + WildPart(c, cbNatural[r]) -
                                         WildPart(cbCount[r], cbNatural[r]));
        if (w > cbWildHeld) return false;
        cbWild = w;
        cbCards = static_cast<BYTE>(cbCards + k);
        qwRanks += At(r, k);
        cbCount[r] = c;
        return true;
    }
    void Remove(const int r, const BYTE k) {
        const BYTE c = static_cast<BYTE>(cbCount[r] - k);
        cbWild = static_cast<BYTE>(cbWild - WildPart(cbCount[r], cbNatural[r]) +
                                   WildPart(c, cbNatural[r]));
        cbCards = static_cast<BYTE>(cbCards - k);
        qwRanks -= At(r, k);
        cbCount[r] = c;
    }
    void Push(const BYTE cbType, const BYTE cbTop) {
        PushPlay(cbType, cbCards, cbWild, cbTop, qwRanks);
    }

    // ---- Families of plays (CLandLogicPlays.cpp) ----------------------------------

    void Singles();
    void Groups(BYTE cbSize);
    void Bombs();
    void ThreeTake(BYTE cbWing);
    void FourTake(BYTE cbWing);
    void Lines(BYTE cbUnit);
    static bool ThreeWithOneReads(int t, int s, BYTE w, bool bNaturalWing);
    bool ThreeWithTwoReads(int t, int s, BYTE w) const;
    bool FourWithSinglesReads(int f, int a, int b, BYTE w) const;
    bool FourWithPairsReads(int f, int a, int b, BYTE w) const;

    // ---- Planes (CLandLogicPlanes.cpp) --------------------------------------------

    void Planes(BYTE cbWing);

    // The plane under construction: its line, the ranks its wings may take, its
    // wings in the order added, and how many ranks make it complex or stack
    // single wings above its line (ListPlaneWings).
    BYTE cbPlaneType = TYPE_INVALID;
    int nLineLow = 0;
    int nLineTop = 0;
    BYTE cbPlaneWing[RANK_COUNT] = {};
    BYTE cbPlaneWings = 0;
    BYTE cbWingAt[MAX_CARD_COUNT] = {};
    BYTE cbWingCount = 0;
    BYTE cbComplexFrom[RANK_COUNT] = {};  // the count from which a rank makes the plane complex
    BYTE cbStackFrom[RANK_COUNT] = {};    // the count from which it stacks wings above the line
    BYTE cbNoteFrom[RANK_COUNT] = {};     // the lower of the two
    BYTE cbComplexRanks = 0;
    BYTE cbStackedAbove = 0;

    void ListPlaneWings(BYTE cbWing, BYTE cbLineWild);
    void NoteWing(const int r, const BYTE cbBefore, const BYTE cbAfter) {
        cbComplexRanks = static_cast<BYTE>(cbComplexRanks + (cbAfter >= cbComplexFrom[r]) -
                                           (cbBefore >= cbComplexFrom[r]));
        cbStackedAbove = static_cast<BYTE>(cbStackedAbove + (cbAfter >= cbStackFrom[r]) -
                                           (cbBefore >= cbStackFrom[r]));
    }
    void Wings(BYTE cbWing, BYTE cbLeft, int nFrom);
    void EmitPlane();
    [[gnu::noinline]] void EmitComplexPlane();
    void SentCards(BYTE cbType, BYTE cbOut[MAX_CARD_COUNT]) const;
    bool ReadsAsShape(BYTE cbType) const;

    // What the construction settles about a plane's reading: another play, the
    // plane itself, or a question for the rule.
    enum class Reading { kOther, kShape, kAsk };
    Reading PlaneWithSinglesReading() const;
    Reading PlaneWithPairsReading() const;
};
