#pragma once
// Card rules of the three-player game: card bytes and ranks, the wild card and
// its substitutes, hand utilities, recognition of the sixteen card types,
// comparison of plays and the search for the least play that beats a turn.
//
// The object holds only the wild card of the current hand; one object serves
// any number of hands. Every list taken from outside is bounded: a count above
// MAX_CARD_COUNT, a null list with cards, or a byte that is no card is refused
// (an empty or false result), never read or written past its end.

#include <vector>

#include "Logic/CardDefine.h"
#include "Server/CSHArray.h"

using CardResultArray = CSHArray<tagOutCardResult>;

class CLandLogic {
public:
    CLandLogic();
    virtual ~CLandLogic();
    virtual void Reset();  // clears the wild card

    // The 54-card deck: values 1..13 in colours 0..3, then the two jokers.
    static const BYTE m_cbCardData[FULL_CARD_COUNT];

    // ---- Wild card state -------------------------------------------------------
    // A non-zero natural card (not a joker) names the wild rank; anything else clears it.
    void SetLaiZi(BYTE cbCard);
    BYTE GetLaiZiCardData() const { return m_cbLaiZiCard; }
    BYTE GetLaiZiValue() const { return m_cbLaiZiValue; }
    BYTE GetLaiZiIndex() const { return m_cbLaiZiIndex; }
    bool HasLaiZi() const { return m_cbLaiZiValue != 0; }

    bool IsLaiZiCard(const BYTE cbCard) const {
        if (m_cbLaiZiValue == 0 || !IsValidCard(cbCard)) return false;
        return (cbCard & MASK_SUBSTITUTE) != 0 ||
               ((cbCard & MASK_VALUE) == m_cbLaiZiValue && cbCard != CARD_SMALL_JOKER &&
                cbCard != CARD_BIG_JOKER);
    }
    BYTE GetLaiZiCard(const BYTE cbCards[], BYTE cbCount, BYTE cbOut[]) const;
    BYTE CountLaziCard(const BYTE cbCards[], BYTE cbCount) const;
    bool IsHaveLaiZiCard(const BYTE cbCards[], BYTE cbCount) const;
    // Moves the wild cards to cbOut (may be null), closes up the rest in place.
    BYTE RemoveLaiZiCard(BYTE cbCards[], BYTE cbCount, BYTE cbOut[]) const;
    // The wild card written as rank index cbIndex (0..12); its own rank gives the
    // card itself without the substitute flag; anything else gives 0.
    BYTE MakeSubstituteCard(BYTE cbWildCard, BYTE cbIndex) const;
    void GetOriginalCard(const BYTE cbCards[], BYTE cbCount, BYTE cbOut[]) const;
    BYTE GetOriginalCard(const BYTE cbCard) const {
        if ((cbCard & MASK_SUBSTITUTE) == 0 || m_cbLaiZiValue == 0) return cbCard;
        return static_cast<BYTE>((cbCard & MASK_COLOR) | m_cbLaiZiValue);
    }

    // ---- Card byte -------------------------------------------------------------
    // A natural card, a substitute or a joker.
    static bool IsValidCard(const BYTE cbCard) {
        return carddetail::kCardTables.cbIndex[cbCard] != INVALID_INDEX;
    }
    // 0..14, INVALID_INDEX for a byte that is no card.
    static BYTE GetCardIndex(const BYTE cbCard) { return carddetail::kCardTables.cbIndex[cbCard]; }
    // 3..17, 0 for a byte that is no card.
    static BYTE GetCardLogicValue(const BYTE cbCard) {
        return carddetail::kCardTables.cbLogic[cbCard];
    }
    static int CompareLogicValue(BYTE cbFirst, BYTE cbSecond);
    static BYTE IndexToValue(BYTE cbIndex);  // 0 for indexes without a value

    // ---- Index form (15 counts per rank) ---------------------------------------
    // Adds the cards to cbIndex (zeroed by the caller); returns the highest count
    // reached. bWild counts every wild card under the wild rank.
    BYTE SwitchCardToIndex(const BYTE cbCards[], BYTE cbCount, BYTE cbIndex[RANK_COUNT],
                           bool bWild) const;
    static BYTE GetCardCountByIndex(const BYTE cbIndex[RANK_COUNT]);
    static BYTE CountCardIndexNum(const BYTE cbIndex[RANK_COUNT], BYTE cbNum);
    // Collects the cards of one rank into cbOut in descending byte order.
    static BYTE GetCardByIndex(BYTE cbIndex, BYTE cbCards[], BYTE cbCount, BYTE cbOut[],
                               BYTE cbLimit, bool bRemove);
    BYTE MakeLaiZiCardByIndex(BYTE cbIndex, const BYTE cbWilds[], BYTE cbCount, BYTE cbOut[],
                              BYTE cbLimit) const;

    // ---- Hand utilities --------------------------------------------------------
    void SortCardList(BYTE cbCards[], BYTE cbCount, BYTE cbSortType) const;
    // Multiset removal card by card (a substitute matches its wild card); returns
    // the number removed, which the caller compares with cbRemoveCount.
    BYTE RemoveCard(const BYTE cbRemove[], BYTE cbRemoveCount, BYTE cbHand[],
                    BYTE cbHandCount) const;
    // All or nothing.
    bool SafeRemoveCard(const BYTE cbRemove[], BYTE cbRemoveCount, BYTE cbHand[],
                        BYTE cbHandCount) const;
    static void RandCardList(BYTE cbOut[],
                             BYTE cbCount);  // draws from the first cbCount deck cards
    static bool IsAllSameCard(const BYTE cbCards[], BYTE cbCount);
    static bool IsAllValidCard(const BYTE cbCards[], BYTE cbCount);

    // ---- Recognition -----------------------------------------------------------
    static BYTE GetCardTypeMinCardCount(BYTE cbType);
    static BYTE GetLineTypeMinLength(BYTE cbType);
    static BYTE CheckLineLength(BYTE cbTotal, BYTE cbUnit);

    // The type of a play; with a list, it is cleared and receives the normalized play.
    BYTE GetCardType(const BYTE cbCards[], BYTE cbCount, CardResultArray* pList) const;
    BYTE AnalyseCardTypeByData(const BYTE cbCards[], BYTE cbCount) const;
    bool IsCardTypeByData(const BYTE cbCards[], BYTE cbCount, BYTE cbType) const;
    bool IsCardType(const BYTE cbCards[], BYTE cbCount, BYTE cbType,
                    tagOutCardResult* pResult) const;
    // cbFill (may be null, room for cbWild) receives the rank each wild card stands for.
    bool IsCardTypeByIndex(const BYTE cbIndex[RANK_COUNT], BYTE cbNatural, BYTE cbType, BYTE cbWild,
                           BYTE cbFill[]) const;
    BYTE AnalyseBombType(const BYTE cbCards[], BYTE cbCount, tagOutCardResult* pResult) const;
    void NormalizeCard(BYTE cbCards[], BYTE cbCount, BYTE cbType) const;
    bool IsNormalized(const BYTE cbCards[], BYTE cbCount, BYTE cbGroup, BYTE cbPrevIndex) const;
    bool IsLineTypeByData(const BYTE cbCards[], BYTE cbCount, BYTE cbUnit) const;
    bool IsLineTypeByIndex(const BYTE cbIndex[RANK_COUNT], BYTE cbNatural, BYTE cbUnit, BYTE cbWild,
                           BYTE cbFill[]) const;
    bool IsThreeTakeTwo(const BYTE cbIndex[RANK_COUNT], BYTE cbNatural, BYTE cbWild,
                        BYTE cbFill[]) const;
    bool IsFourTakeTwo(const BYTE cbIndex[RANK_COUNT], BYTE cbNatural, BYTE cbWild,
                       BYTE cbFill[]) const;
    bool IsThreeLineTakeOne(const BYTE cbIndex[RANK_COUNT], BYTE cbNatural, BYTE cbWild,
                            BYTE cbFill[]) const;
    bool IsThreeLineTakeTwo(const BYTE cbIndex[RANK_COUNT], BYTE cbNatural, BYTE cbWild,
                            BYTE cbFill[]) const;

    void SetOutCardResult(tagOutCardResult& result, BYTE cbType, const BYTE cbCards[], BYTE cbCount,
                          bool bNormalized) const;
    void SetOutCardResultEx(tagOutCardResult& result, BYTE cbType, const BYTE cbNaturals[],
                            BYTE cbNatural, const BYTE cbWilds[], BYTE cbWild,
                            const BYTE cbFill[]) const;
    void AddOutCardResult(CardResultArray& list, BYTE cbType, const BYTE cbCards[], BYTE cbCount,
                          bool bNormalized) const;
    void AddOutCardResultEx(CardResultArray& list, BYTE cbType, const BYTE cbNaturals[],
                            BYTE cbNatural, const BYTE cbWilds[], BYTE cbWild,
                            const BYTE cbFill[]) const;

    // ---- Comparison ------------------------------------------------------------
    // Does the new play beat the turn (both normalized, types known)?
    bool CompareCard(const BYTE cbTurnCards[], BYTE cbTurnCount, BYTE cbTurnType,
                     const BYTE cbCards[], BYTE cbCount, BYTE cbType) const;
    // Are the cards a legal play on this turn (count 0 or type 0: a lead)? The
    // list (may be null) receives the recognised play.
    bool VerdictOutCard(const BYTE cbCards[], BYTE cbCount, const BYTE cbTurnCards[],
                        BYTE cbTurnCount, BYTE cbTurnType, CardResultArray* pList) const;

    // The play the table puts down for cards sent as a type, or false when it refuses
    // them: the cards as held must make that type by the wild-card rules (IsCardType on
    // the originals). With a natural card among them the cards stand as sent, their
    // reading checked as the type (IsCardTypeByData), so the sender chooses what the wild
    // cards stand for; wild cards alone always play as themselves.
    bool GetTablePlay(const tagOutCardResult& sent, tagOutCardResult& play) const;
    // Would the table take this play: GetTablePlay gives it back unchanged and, against
    // a turn, it beats the turn (CompareCard)?
    bool IsTablePlay(const tagOutCardResult& play, const BYTE cbTurnCards[], BYTE cbTurnCount,
                     BYTE cbTurnType) const;

    // ---- Search ----------------------------------------------------------------
    // The least play of the hand that beats the turn (or the lead), as the search
    // builds it: VerdictOutCard accepts its cards on the same turn and the table
    // takes it as it stands (IsTablePlay).
    bool SearchOutCard(const BYTE cbHand[], BYTE cbHandCount, const BYTE cbTurnCards[],
                       BYTE cbTurnCount, BYTE cbTurnType, tagOutCardResult* pResult) const;
    bool SearchOutCard(const BYTE cbHand[], BYTE cbHandCount, const tagOutCardResult* pTurn,
                       tagOutCardResult* pResult) const;

    // Every distinct legal play of the hand on the turn (a lead when the turn is
    // empty), classic and wild. A play is its reading: its type and the rank each
    // card counts as, made of natural cards first and wild cards for the rest.
    // It is listed when the table reads those cards, claimed as that type, as
    // exactly that play (IsCardType), VerdictOutCard takes them on the turn and
    // the play beats it; bombs and the rocket only as AnalyseBombType reads them.
    // Each reading once. Returns the number of plays.
    int SearchAllOutCard(const BYTE cbHand[], BYTE cbHandCount, const BYTE cbTurnCards[],
                         BYTE cbTurnCount, BYTE cbTurnType,
                         std::vector<tagOutCardPlay>& plays) const;
    // The cards of a listed play taken from the hand, as the table reads them.
    bool MakeOutCardPlay(const BYTE cbHand[], BYTE cbHandCount, const tagOutCardPlay& play,
                         tagOutCardResult& result) const;

    // Search helpers, on the index form of the natural cards and a number of wild cards.
    BYTE SearchSameCardByIndex(const BYTE cbIndex[RANK_COUNT], BYTE cbNeed, BYTE cbLowest,
                               BYTE cbWild) const;
    bool SearchCardByIndex(const BYTE cbIndex[RANK_COUNT], BYTE cbLowest, BYTE cbWild,
                           const BYTE cbNeeds[], BYTE cbGroups, BYTE cbOutRanks[]) const;
    // Top rank of the lowest line of cbLength ranks of cbUnit cards whose top is at
    // least cbTop, fewest wild cards first; INVALID_INDEX when none. Without
    // bExact the line found is stretched upward as far as it goes (*pOutLength).
    BYTE SearchLineByIndex(const BYTE cbIndex[RANK_COUNT], BYTE cbUnit, BYTE cbLength, BYTE cbTop,
                           BYTE cbWild, bool bExact, BYTE* pOutLength) const;
    bool SearchOutLineCard(const BYTE cbIndex[RANK_COUNT], BYTE cbTurnType, BYTE cbTurnCount,
                           BYTE cbLowest, const BYTE cbNaturals[], BYTE cbNatural,
                           const BYTE cbWilds[], BYTE cbWild, tagOutCardResult& result) const;
    bool SearchOutTakeCard(const BYTE cbIndex[RANK_COUNT], BYTE cbTurnType, BYTE cbTurnCount,
                           BYTE cbLowest, const BYTE cbNaturals[], BYTE cbNatural,
                           const BYTE cbWilds[], BYTE cbWild, tagOutCardResult& result) const;
    bool SearchOutPlaneCard(const BYTE cbIndex[RANK_COUNT], BYTE cbTurnType, BYTE cbTurnCount,
                            BYTE cbLowest, const BYTE cbNaturals[], BYTE cbNatural,
                            const BYTE cbWilds[], BYTE cbWild, tagOutCardResult& result) const;
    bool SearchOutBombCard(const BYTE cbIndex[RANK_COUNT], BYTE cbTurnType, BYTE cbTurnCount,
                           BYTE cbTurnIndex, const BYTE cbNaturals[], BYTE cbNatural,
                           const BYTE cbWilds[], BYTE cbWild, tagOutCardResult& result) const;
    // Builds a play of cbGroups groups (rank, size) from the naturals, short groups
    // made up with the wild cards in order; false when the cards do not suffice.
    bool SetOutCardResult2(tagOutCardResult& result, BYTE cbType, const BYTE cbNaturals[],
                           BYTE cbNatural, const BYTE cbWilds[], BYTE cbWild, const BYTE cbRanks[],
                           const BYTE cbSizes[], BYTE cbGroups) const;

protected:
    // Receives each candidate of a search in order of preference; true stops.
    struct CandidateSink {
        bool (*pfnAccept)(const void* pContext, tagOutCardResult& candidate);
        const void* pContext;
        bool operator()(tagOutCardResult& candidate) const {
            return pfnAccept(pContext, candidate);
        }
    };
    // Accepts a candidate that VerdictOutCard accepts; the context is the turn.
    static bool AcceptByVerdict(const void* pContext, tagOutCardResult& candidate);

    // A play split into its natural and wild cards (substitutes restored).
    struct SplitCards {
        BYTE cbNatural[MAX_CARD_COUNT];
        BYTE cbWild[MAX_CARD_COUNT];
        BYTE cbNaturalCount;
        BYTE cbWildCount;
        BYTE cbIndex[RANK_COUNT];  // counts of the natural cards
    };
    // Splits cbCards (valid, count bounded); false for a bad list.
    bool SplitPlay(const BYTE cbCards[], BYTE cbCount, SplitCards& split) const;
    static bool IsBoundedList(const BYTE cbCards[], BYTE cbCount) {
        return cbCount <= MAX_CARD_COUNT && (cbCount == 0 || cbCards != nullptr);
    }

    bool EnumSameCards(const SplitCards& split, BYTE cbNeed, BYTE cbTurnIndex,
                       const CandidateSink& sink) const;
    bool EnumLineCards(const SplitCards& split, BYTE cbTurnType, BYTE cbTurnCount, BYTE cbLowest,
                       const CandidateSink& sink) const;
    bool EnumTakeCards(const SplitCards& split, BYTE cbTurnType, BYTE cbTurnCount, BYTE cbLowest,
                       const CandidateSink& sink) const;
    bool EnumPlaneCards(const SplitCards& split, BYTE cbTurnType, BYTE cbTurnCount, BYTE cbLowest,
                        const CandidateSink& sink) const;
    bool EnumBombCards(const SplitCards& split, BYTE cbTurnType, BYTE cbTurnIndex,
                       const CandidateSink& sink) const;
    // The type of a split play as GetCardType reads it; fills the result.
    BYTE ReadPlay(const SplitCards& split, tagOutCardResult& result) const;
    // Bombs and the rocket of a split play (AnalyseBombType).
    BYTE ReadBomb(const SplitCards& split, tagOutCardResult& result) const;
    // The wild-card reading of a play as one type; false when it has none.
    bool ReadAsType(const SplitCards& split, BYTE cbType, tagOutCardResult& result) const;
    // The lead of a split hand (SearchOutCard without a turn).
    bool SearchLead(const SplitCards& split, tagOutCardResult& result) const;
    // False only for cards that cannot be one play (a quick test on the counts).
    bool MayBeOnePlay(const SplitCards& split) const;
    // VerdictOutCard on a play already split; fills the recognised play.
    bool Verdict(const BYTE cbCards[], BYTE cbCount, const BYTE cbTurnCards[], BYTE cbTurnCount,
                 BYTE cbTurnType, tagOutCardResult& result) const;

    struct PlayLister;

    BYTE m_cbLaiZiCard;   // a card of the wild rank, 0 without one
    BYTE m_cbLaiZiValue;  // its value nibble, 0 without one
    BYTE m_cbLaiZiIndex;  // its rank index, INVALID_INDEX without one
};
