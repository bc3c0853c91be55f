// Every legal play of a hand, as a lead or against a turn.
//
// A play is listed by its reading: its type and the rank each of its cards
// counts as (a wild card as the rank it stands for), made of the hand's cards
// with natural cards first and wild cards only for what the naturals lack. It
// is listed when the table reads those cards, claimed as that type, exactly so
// (IsCardType), the client's check takes them on the turn (VerdictOutCard) and,
// against a turn, the reading beats it. Bombs and the rocket are listed only as
// the card rules read them. Each reading appears once.
//
// The lister works on counts per rank: it builds every shape of each type the
// hand can fill and keeps those whose cards read as the shape itself. Shapes
// of natural cards are their own reading; a shape that needs wild cards is read
// by the wild-card rules and kept only when the reading gives it back.

#include <algorithm>
#include <cstring>

#include "Logic/CLandLogic.h"

namespace {

constexpr int kRanks = RANK_COUNT;

// One shape under construction: the cards it counts per rank and how many of
// them the hand's natural cards cannot give.
struct Shape {
    BYTE cbCount[RANK_COUNT] = {};
    BYTE cbHeld[RANK_COUNT] = {};  // of them natural cards
    uint64_t qwRanks = 0;          // cbCount packed, 4 bits a rank
    BYTE cbCards = 0;
    BYTE cbWild = 0;
    BYTE cbThrees = 0;  // ranks counting three cards or more
    BYTE cbFours = 0;   // ranks counting exactly four
    BYTE cbFives = 0;   // ranks counting five or more
};

}  // namespace

struct CLandLogic::PlayLister {
    const CLandLogic& logic;
    std::vector<tagOutCardPlay>& plays;
    BYTE cbNatural[RANK_COUNT] = {};  // natural cards of the hand per rank
    BYTE cbWildHeld = 0;
    BYTE cbWildIndex = INVALID_INDEX;
    bool bLead = true;
    BYTE cbTurnType = TYPE_INVALID;
    BYTE cbTurnCount = 0;
    BYTE cbTurnTop = 0;
    Shape shape;
    // Ranks a wing may take: natural cards held or the wild cards as themselves
    // (singles), natural cards held up to the 2 (pairs).
    BYTE cbSingleWing[RANK_COUNT] = {};
    BYTE cbSingleWings = 0;
    BYTE cbPairWing[RANK_COUNT] = {};
    BYTE cbPairWings = 0;

    PlayLister(const CLandLogic& owner, std::vector<tagOutCardPlay>& out)
        : logic(owner), plays(out) {}

    // Room for k more cards at rank r.
    BYTE Room(const int r) const {
        const BYTE cbHave =
            r <= INDEX_TWO ? static_cast<BYTE>(cbNatural[r] + cbWildHeld) : cbNatural[r];
        const BYTE cbUsed = shape.cbCount[r];
        return cbHave > cbUsed ? static_cast<BYTE>(cbHave - cbUsed) : 0;
    }
    void Tally(const BYTE c, const int nStep) {
        shape.cbThrees = static_cast<BYTE>(shape.cbThrees + (c >= 3 ? nStep : 0));
        shape.cbFours = static_cast<BYTE>(shape.cbFours + (c == 4 ? nStep : 0));
        shape.cbFives = static_cast<BYTE>(shape.cbFives + (c >= 5 ? nStep : 0));
    }
    void Set(const int r, const BYTE c) {
        Tally(shape.cbCount[r], -1);
        const BYTE cbHeld = c < cbNatural[r] ? c : cbNatural[r];
        shape.cbWild =
            static_cast<BYTE>(shape.cbWild - (shape.cbCount[r] - shape.cbHeld[r]) + (c - cbHeld));
        shape.cbCards = static_cast<BYTE>(shape.cbCards - shape.cbCount[r] + c);
        shape.qwRanks += (static_cast<uint64_t>(c) - shape.cbCount[r]) << (4 * r);
        shape.cbCount[r] = c;
        shape.cbHeld[r] = cbHeld;
        Tally(c, 1);
    }
    bool Add(const int r, const BYTE k) {
        if (Room(r) < k) return false;
        const BYTE c = static_cast<BYTE>(shape.cbCount[r] + k);
        const BYTE cbHeld = c < cbNatural[r] ? c : cbNatural[r];
        if (shape.cbWild + (c - cbHeld) - (shape.cbCount[r] - shape.cbHeld[r]) > cbWildHeld)
            return false;
        Set(r, c);
        return true;
    }
    void Remove(const int r, const BYTE k) { Set(r, static_cast<BYTE>(shape.cbCount[r] - k)); }

    // A wing of cbSize cards at rank r. The wild-card rules never make a wing of
    // wild cards alone except as themselves (a single at the wild rank), and a
    // pair wing holds a natural card; a single wing may take a wild card only in
    // a four with singles (the lone wild card left over).
    bool AddWing(const int r, const BYTE cbSize, const bool bWildSingle) {
        const BYTE cbFree = shape.cbCount[r] < cbNatural[r]
                                ? static_cast<BYTE>(cbNatural[r] - shape.cbCount[r])
                                : 0;
        if (cbSize == 1) {
            if (r != cbWildIndex && cbFree == 0 && !(bWildSingle && cbNatural[r] > 0)) return false;
        } else if (cbFree == 0) {
            return false;
        }
        return Add(r, cbSize);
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

    // The shape's cards as the table would get them: naturals first, then the
    // wild cards standing for what is missing; normalized for the type.
    BYTE SentCards(const BYTE cbType, BYTE cbOut[MAX_CARD_COUNT]) const {
        BYTE n = 0;
        const BYTE cbWildCard = logic.m_cbLaiZiCard;
        for (int r = kRanks - 1; r >= 0; --r) {
            const BYTE c = shape.cbCount[r];
            const BYTE cbNat = c < cbNatural[r] ? c : cbNatural[r];
            for (BYTE i = 0; i < c; ++i) {
                if (i < cbNat) {
                    cbOut[n++] =
                        r >= INDEX_SMALL_JOKER
                            ? static_cast<BYTE>(CARD_SMALL_JOKER + r - INDEX_SMALL_JOKER)
                            : static_cast<BYTE>(IndexToValue(static_cast<BYTE>(r)) | (i << 4));
                } else {
                    cbOut[n++] = logic.MakeSubstituteCard(cbWildCard, static_cast<BYTE>(r));
                }
            }
        }
        logic.NormalizeCard(cbOut, n, cbType);
        return n;
    }

    // Checks the shape as a play of this type whose first normalized card is at
    // cbTop, and lists it. bComplex: its normalized order is not plain from the
    // shape (a plane with more threes than its line), so it is checked on cards.
    void Emit(const BYTE cbType, const BYTE cbTop, const bool bComplex = false) {
        const BYTE w = shape.cbWild;
        const BYTE n = shape.cbCards;
        if (w > cbWildHeld || n == 0 || n > MAX_CARD_COUNT) return;
        const BYTE d = static_cast<BYTE>(n - w);
        if (!bLead && !IsBombType(cbType)) {
            if (cbType != cbTurnType || n != cbTurnCount || cbTop <= cbTurnTop) return;
        }
        if (IsBombType(cbType) && !BeatsAsBomb(cbType, cbTop)) return;
        if (bComplex) {
            BYTE cbCards[MAX_CARD_COUNT];
            SentCards(cbType, cbCards);
            if (GetCardIndex(cbCards[0]) != cbTop) return;  // listed from its own line
            if (w == 0) {
                if (!logic.IsCardTypeByData(cbCards, n, cbType)) return;
                if (bLead && logic.GetCardType(cbCards, n, nullptr) == TYPE_INVALID) return;
            }
        }
        if (w > 0 && !ReadsAsShape(cbType, d, w)) return;
        tagOutCardPlay play;
        play.cbCardType = cbType;
        play.cbCardCount = n;
        play.cbWildCount = w;
        play.cbTopIndex = cbTop;
        play.qwRanks = shape.qwRanks;
        plays.push_back(play);
    }

    // Do the shape's cards (naturals first, w wild cards) read as the shape
    // itself by the wild-card rules?
    bool ReadsAsShape(const BYTE cbType, const BYTE d, const BYTE w) const {
        BYTE cbHeld[RANK_COUNT];
        std::memcpy(cbHeld, shape.cbHeld, kRanks);
        switch (cbType) {
            case TYPE_SINGLE:
            case TYPE_PAIR:
            case TYPE_THREE:
            case TYPE_SOFT_BOMB:
            case TYPE_WILD_BOMB:
                // The wild cards complete the natural cards' rank, or alone stay themselves.
                return d > 0 || shape.cbCount[cbWildIndex] == w;
            case TYPE_THREE_TAKE_ONE:
                return ReadsAsThreeWithOne(cbHeld, w);
            case TYPE_FOUR_TAKE_SINGLES:
                return ReadsAsFourWithSingles(cbHeld, w);
            default:
                break;
        }
        BYTE cbFill[MAX_CARD_COUNT];
        bool bRead = false;
        switch (cbType) {
            case TYPE_THREE_TAKE_TWO:
                bRead = logic.IsThreeTakeTwo(cbHeld, d, w, cbFill);
                break;
            case TYPE_FOUR_TAKE_PAIRS:
                bRead = logic.IsFourTakeTwo(cbHeld, d, w, cbFill);
                break;
            case TYPE_SINGLE_LINE:
            case TYPE_DOUBLE_LINE:
            case TYPE_THREE_LINE:
                bRead = logic.IsLineTypeByIndex(
                    cbHeld, d, static_cast<BYTE>(cbType - TYPE_SINGLE_LINE + 1), w, cbFill);
                break;
            case TYPE_THREE_LINE_TAKE_ONE:
                bRead = logic.IsThreeLineTakeOne(cbHeld, d, w, cbFill);
                break;
            case TYPE_THREE_LINE_TAKE_TWO:
                bRead = logic.IsThreeLineTakeTwo(cbHeld, d, w, cbFill);
                break;
            default:
                return false;
        }
        if (!bRead) return false;
        for (BYTE i = 0; i < w; ++i) {
            if (cbFill[i] >= kRanks) return false;
            ++cbHeld[cbFill[i]];
        }
        return std::memcmp(cbHeld, shape.cbCount, kRanks) == 0;
    }

    // The three is the highest rank up to the 2 that the wild cards can make a
    // three; wild cards left over stay themselves.
    bool ReadsAsThreeWithOne(BYTE cbHeld[RANK_COUNT], const BYTE w) const {
        for (int i = INDEX_TWO; i >= 0; --i) {
            if (cbHeld[i] + w < 3) continue;
            const BYTE cbNeed = cbHeld[i] >= 3 ? 0 : static_cast<BYTE>(3 - cbHeld[i]);
            cbHeld[i] = static_cast<BYTE>(cbHeld[i] + cbNeed);
            cbHeld[cbWildIndex] = static_cast<BYTE>(cbHeld[cbWildIndex] + w - cbNeed);
            return std::memcmp(cbHeld, shape.cbCount, kRanks) == 0;
        }
        return false;
    }

    // The four is the highest rank up to the 2 the wild cards can make a four; a
    // lone wild card left over pairs the lowest other natural card, more stay
    // themselves. No joker goes with wild cards.
    bool ReadsAsFourWithSingles(BYTE cbHeld[RANK_COUNT], const BYTE w) const {
        if (cbHeld[INDEX_SMALL_JOKER] != 0 || cbHeld[INDEX_BIG_JOKER] != 0) return false;
        for (int i = INDEX_TWO; i >= 0; --i) {
            if (cbHeld[i] + w < 4) continue;
            const BYTE cbNeed = static_cast<BYTE>(4 - cbHeld[i]);
            const BYTE cbLeft = static_cast<BYTE>(w - cbNeed);
            if (cbLeft == 1) {
                int j = 0;
                while (j < kRanks && (j == i || cbHeld[j] == 0)) ++j;
                if (j >= kRanks) return false;
                ++cbHeld[j];
            } else {
                cbHeld[cbWildIndex] = static_cast<BYTE>(cbHeld[cbWildIndex] + cbLeft);
            }
            cbHeld[i] = 4;
            return std::memcmp(cbHeld, shape.cbCount, kRanks) == 0;
        }
        return false;
    }

    // ---- Shapes of each type ------------------------------------------------

    void Singles() {
        for (int r = 0; r < kRanks; ++r) {
            if (!Add(r, 1)) continue;
            Emit(TYPE_SINGLE, static_cast<BYTE>(r));
            Remove(r, 1);
        }
    }

    void Groups(const BYTE cbSize) {
        for (int r = 0; r <= INDEX_TWO; ++r) {
            if (!Add(r, cbSize)) continue;
            Emit(cbSize, static_cast<BYTE>(r));
            Remove(r, cbSize);
        }
    }

    void Bombs() {
        for (int r = 0; r <= INDEX_TWO; ++r) {
            if (!Add(r, 4)) continue;
            BYTE cbType = TYPE_SOFT_BOMB;
            if (shape.cbWild == 0) {
                cbType = TYPE_HARD_BOMB;
            } else if (shape.cbWild == 4) {
                cbType = r == cbWildIndex ? TYPE_WILD_BOMB : TYPE_INVALID;
            }
            if (cbType != TYPE_INVALID) Emit(cbType, static_cast<BYTE>(r));
            Remove(r, 4);
        }
        if (cbNatural[INDEX_SMALL_JOKER] > 0 && cbNatural[INDEX_BIG_JOKER] > 0 &&
            BeatsAsBomb(TYPE_ROCKET, INDEX_BIG_JOKER)) {
            Add(INDEX_SMALL_JOKER, 1);
            Add(INDEX_BIG_JOKER, 1);
            Emit(TYPE_ROCKET, INDEX_BIG_JOKER);
            Remove(INDEX_SMALL_JOKER, 1);
            Remove(INDEX_BIG_JOKER, 1);
        }
    }

    // Three with one or two: the three at t, the wing anywhere it fits.
    void ThreeTake(const BYTE cbWing) {
        const BYTE cbType = cbWing == 1 ? TYPE_THREE_TAKE_ONE : TYPE_THREE_TAKE_TWO;
        for (int t = FirstTop(); t <= INDEX_TWO; ++t) {
            if (!Add(t, 3)) continue;
            // The wing may share the three's rank: the fourth card (and for a pair a
            // wild card with it).
            const BYTE* const pWings = cbWing == 1 ? cbSingleWing : cbPairWing;
            const BYTE cbWings = cbWing == 1 ? cbSingleWings : cbPairWings;
            for (BYTE k = 0; k < cbWings; ++k) {
                const int s = pWings[k];
                if (!AddWing(s, cbWing, false)) continue;
                Emit(cbType, static_cast<BYTE>(t));
                Remove(s, cbWing);
            }
            Remove(t, 3);
        }
    }

    // Four with two singles or two pairs.
    void FourTake(const BYTE cbWing) {
        const BYTE cbType = cbWing == 1 ? TYPE_FOUR_TAKE_SINGLES : TYPE_FOUR_TAKE_PAIRS;
        const BYTE* const pWings = cbWing == 1 ? cbSingleWing : cbPairWing;
        const BYTE cbWings = cbWing == 1 ? cbSingleWings : cbPairWings;
        for (int f = FirstTop(); f <= INDEX_TWO; ++f) {
            if (!Add(f, 4)) continue;
            for (BYTE ka = 0; ka < cbWings; ++ka) {
                const int a = pWings[ka];
                if (a == f || !AddWing(a, cbWing, true)) continue;
                for (BYTE kb = ka; kb < cbWings; ++kb) {
                    const int b = pWings[kb];
                    if (b == f) continue;
                    // Two pairs of one rank are a second four; the higher four leads.
                    if (cbWing == 2 && b == a && a > f) continue;
                    // The second pair of a second four may be wild cards alone.
                    if (!(b == a ? Add(b, cbWing) : AddWing(b, cbWing, true))) continue;
                    Emit(cbType, static_cast<BYTE>(f));
                    Remove(b, cbWing);
                }
                Remove(a, cbWing);
            }
            Remove(f, 4);
        }
    }

    void Lines(const BYTE cbUnit) {
        const BYTE cbType = cbUnit == 1   ? TYPE_SINGLE_LINE
                            : cbUnit == 2 ? TYPE_DOUBLE_LINE
                                          : TYPE_THREE_LINE;
        const BYTE cbMin = GetLineTypeMinLength(cbType);
        for (BYTE k = cbMin; k <= 12 && k * cbUnit <= MAX_CARD_COUNT; ++k) {
            if (!bLead && k * cbUnit != cbTurnCount) continue;
            for (int top = k - 1; top <= INDEX_ACE; ++top) {
                if (!bLead && top <= cbTurnTop) continue;
                int j = top - k + 1;
                for (; j <= top; ++j) {
                    if (!Add(j, cbUnit)) break;
                }
                if (j > top) Emit(cbType, static_cast<BYTE>(top));
                for (int q = j - 1; q >= top - k + 1; --q) Remove(q, cbUnit);
            }
        }
    }

    // Planes: k threes in a line topped at t and k wings (singles or pairs).
    void Planes(const BYTE cbWing) {
        const BYTE cbType = cbWing == 1 ? TYPE_THREE_LINE_TAKE_ONE : TYPE_THREE_LINE_TAKE_TWO;
        const BYTE cbPer = static_cast<BYTE>(3 + cbWing);
        for (BYTE k = 2; k * cbPer <= MAX_CARD_COUNT; ++k) {
            if (!bLead && k * cbPer != cbTurnCount) continue;
            for (int top = k - 1; top <= INDEX_ACE; ++top) {
                if (!bLead && top <= cbTurnTop) continue;
                const int nBottom = top - k + 1;
                int j = nBottom;
                for (; j <= top; ++j) {
                    if (!Add(j, 3)) break;
                }
                if (j > top) {
                    wingLow = nBottom;
                    wingTop = top;
                    Wings(cbType, cbWing, k, 0, top);
                }
                for (int q = j - 1; q >= nBottom; --q) Remove(q, 3);
            }
        }
    }

    int wingLow = 0;
    int wingTop = 0;

    void Wings(const BYTE cbType, const BYTE cbWing, const BYTE cbLeft, const int nFrom,
               const int nTop) {
        if (cbLeft == 0) {
            Emit(cbType, static_cast<BYTE>(nTop), IsComplexPlane(cbType));
            return;
        }
        const BYTE* const pWings = cbWing == 1 ? cbSingleWing : cbPairWing;
        const BYTE cbWings = cbWing == 1 ? cbSingleWings : cbPairWings;
        for (int k = nFrom; k < cbWings; ++k) {
            const int s = pWings[k];
            if (!AddWing(s, cbWing, false)) continue;
            Wings(cbType, cbWing, static_cast<BYTE>(cbLeft - 1), k, nTop);
            Remove(s, cbWing);
        }
    }

    // A plane whose normalized order is not simply its line then its wings: a
    // three outside its line (a pair wing's four is two pairs), or five cards
    // of a rank.
    bool IsComplexPlane(const BYTE cbType) const {
        if (shape.cbFives > 0) return true;
        const int nLine = wingTop - wingLow + 1;
        const int nOutside =
            cbType == TYPE_THREE_LINE_TAKE_TWO ? shape.cbThrees - shape.cbFours : shape.cbThrees;
        return nOutside > nLine;
    }

    int FirstTop() const {
        if (bLead || IsBombType(cbTurnType)) return 0;
        return cbTurnTop + 1;
    }

    void Run() {
        for (int r = 0; r < kRanks; ++r) {
            if (cbNatural[r] > 0 || (r == cbWildIndex && cbWildHeld > 0))
                cbSingleWing[cbSingleWings++] = static_cast<BYTE>(r);
            if (cbNatural[r] > 0 && r <= INDEX_TWO)
                cbPairWing[cbPairWings++] = static_cast<BYTE>(r);
        }
        if (bLead) {
            Singles();
            Groups(2);
            Groups(3);
            ThreeTake(1);
            ThreeTake(2);
            FourTake(1);
            FourTake(2);
            Lines(1);
            Lines(2);
            Lines(3);
            Planes(1);
            Planes(2);
        } else {
            switch (cbTurnType) {
                case TYPE_SINGLE:
                    Singles();
                    break;
                case TYPE_PAIR:
                case TYPE_THREE:
                    Groups(cbTurnType);
                    break;
                case TYPE_THREE_TAKE_ONE:
                    ThreeTake(1);
                    break;
                case TYPE_THREE_TAKE_TWO:
                    ThreeTake(2);
                    break;
                case TYPE_FOUR_TAKE_SINGLES:
                    FourTake(1);
                    break;
                case TYPE_FOUR_TAKE_PAIRS:
                    FourTake(2);
                    break;
                case TYPE_SINGLE_LINE:
                    Lines(1);
                    break;
                case TYPE_DOUBLE_LINE:
                    Lines(2);
                    break;
                case TYPE_THREE_LINE:
                    Lines(3);
                    break;
                case TYPE_THREE_LINE_TAKE_ONE:
                    Planes(1);
                    break;
                case TYPE_THREE_LINE_TAKE_TWO:
                    Planes(2);
                    break;
                default:
                    break;
            }
        }
        Bombs();
    }
};

int CLandLogic::SearchAllOutCard(const BYTE cbHand[], const BYTE cbHandCount,
                                 const BYTE cbTurnCards[], const BYTE cbTurnCount,
                                 const BYTE cbTurnType, std::vector<tagOutCardPlay>& plays) const {
    plays.clear();
    if (cbHandCount == 0 || !IsBoundedList(cbHand, cbHandCount)) return 0;
    const bool bLead = cbTurnCount == 0 || cbTurnType == TYPE_INVALID;
    BYTE cbTurnTop = 0;
    if (!bLead) {
        if (cbTurnType >= TYPE_COUNT || cbTurnCount > MAX_CARD_COUNT || cbTurnCards == nullptr)
            return 0;
        if (cbTurnType == TYPE_ROCKET) return 0;
        cbTurnTop = GetCardIndex(cbTurnCards[0]);
        if (cbTurnTop == INVALID_INDEX) return 0;
    }
    PlayLister lister(*this, plays);
    for (BYTE i = 0; i < cbHandCount; ++i) {
        if (!IsValidCard(cbHand[i])) return 0;
        const BYTE cbCard = GetOriginalCard(cbHand[i]);
        if (IsLaiZiCard(cbCard)) {
            ++lister.cbWildHeld;
        } else if ((cbCard & MASK_SUBSTITUTE) != 0) {
            return 0;
        } else {
            ++lister.cbNatural[GetCardIndex(cbCard)];
        }
    }
    for (const BYTE c : lister.cbNatural) {
        if (c > 4) return 0;
    }
    if (lister.cbWildHeld > 4) return 0;
    lister.cbWildIndex = m_cbLaiZiIndex;
    lister.bLead = bLead;
    lister.cbTurnType = cbTurnType;
    lister.cbTurnCount = cbTurnCount;
    lister.cbTurnTop = cbTurnTop;
    lister.Run();
    return static_cast<int>(plays.size());
}

bool CLandLogic::MakeOutCardPlay(const BYTE cbHand[], const BYTE cbHandCount,
                                 const tagOutCardPlay& play, tagOutCardResult& result) const {
    std::memset(&result, 0, sizeof(result));
    if (cbHandCount == 0 || !IsBoundedList(cbHand, cbHandCount)) return false;
    if (play.cbCardCount == 0 || play.cbCardCount > MAX_CARD_COUNT) return false;
    BYTE cbNeed[RANK_COUNT];
    BYTE cbTotal = 0;
    for (int r = 0; r < kRanks; ++r) {
        cbNeed[r] = static_cast<BYTE>((play.qwRanks >> (4 * r)) & 0x0F);
        cbTotal = static_cast<BYTE>(cbTotal + cbNeed[r]);
    }
    if (cbTotal != play.cbCardCount) return false;
    // The natural cards first (highest byte first within a rank), then wild cards.
    BYTE cbSorted[MAX_CARD_COUNT];
    for (BYTE i = 0; i < cbHandCount; ++i) cbSorted[i] = GetOriginalCard(cbHand[i]);
    std::sort(cbSorted, cbSorted + cbHandCount, [](const BYTE a, const BYTE b) { return a > b; });
    BYTE cbCards[MAX_CARD_COUNT];
    BYTE n = 0;
    BYTE cbWild = 0;
    for (BYTE i = 0; i < cbHandCount; ++i) {
        const BYTE cbCard = cbSorted[i];
        if (IsLaiZiCard(cbCard)) continue;
        const BYTE r = GetCardIndex(cbCard);
        if (r >= RANK_COUNT || cbNeed[r] == 0) continue;
        --cbNeed[r];
        cbCards[n++] = cbCard;
    }
    for (int r = 0; r < kRanks; ++r) cbWild = static_cast<BYTE>(cbWild + cbNeed[r]);
    if (cbWild != play.cbWildCount) return false;
    for (BYTE i = 0; i < cbHandCount && cbWild > 0; ++i) {
        if (!IsLaiZiCard(cbSorted[i])) continue;
        cbCards[n++] = cbSorted[i];
        --cbWild;
    }
    if (cbWild != 0 || n != play.cbCardCount) return false;
    tagOutCardResult reading;
    if (!IsCardType(cbCards, n, play.cbCardType, &reading) || reading.cbCardCount != n)
        return false;
    BYTE cbRead[RANK_COUNT] = {};
    for (BYTE i = 0; i < n; ++i) ++cbRead[GetCardIndex(reading.cbResultCard[i])];
    for (int r = 0; r < kRanks; ++r) {
        if (cbRead[r] != ((play.qwRanks >> (4 * r)) & 0x0F)) return false;
    }
    result = reading;
    return true;
}
