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
// The lister works on counts per rank. Each family of shapes (a group with
// wings, a line, a plane) is built in a fixed order, and a shape is listed
// when the wild-card rules read its cards as the shape itself. Shapes of
// natural cards are their own reading. For a shape with wild cards the
// conditions below follow from how each rule scans the natural cards (from the
// 2 or the A down, taking the first group the wild cards can complete), so the
// shapes are settled by construction; only a few planes need the rule itself
// (CLandLogicPlanes.cpp).

#include <algorithm>
#include <cstring>

#include "Logic/CLandLogicPlayLister.h"

void CLandLogic::PlayLister::CountHand() {
    for (int r = 0; r < RANK_COUNT; ++r) {
        if (cbNatural[r] > 0 || (r == cbWildIndex && cbWildHeld > 0))
            cbSingleWing[cbSingleWings++] = static_cast<BYTE>(r);
        if (cbNatural[r] > 0 && r <= INDEX_TWO) cbPairWing[cbPairWings++] = static_cast<BYTE>(r);
    }
    for (BYTE u = 1; u <= 3; ++u) {
        for (int r = 0; r < RANK_COUNT; ++r) {
            cbLineNeed[u][r + 1] = static_cast<BYTE>(cbLineNeed[u][r] + WildPart(u, cbNatural[r]));
        }
    }
}

// A natural single, or the wild card as itself (wild cards alone are
// never read as another rank).
void CLandLogic::PlayLister::Singles() {
    for (int r = 0; r < RANK_COUNT; ++r) {
        if (cbNatural[r] == 0 && !(r == cbWildIndex && cbWildHeld > 0)) continue;
        Add(r, 1);
        Push(TYPE_SINGLE, static_cast<BYTE>(r));
        Remove(r, 1);
    }
}

// Pairs and threes: wild cards complete natural cards of the rank, or alone
// stand as themselves.
void CLandLogic::PlayLister::Groups(const BYTE cbSize) {
    for (int r = 0; r <= INDEX_TWO; ++r) {
        if (!Add(r, cbSize)) continue;
        if (cbWild == 0 || cbNatural[r] > 0 || r == cbWildIndex) Push(cbSize, static_cast<BYTE>(r));
        Remove(r, cbSize);
    }
}

// Every four of a rank reads as the bomb it makes.
void CLandLogic::PlayLister::Bombs() {
    for (int r = 0; r <= INDEX_TWO; ++r) {
        if (!Add(r, 4)) continue;
        BYTE cbType = TYPE_SOFT_BOMB;
        if (cbWild == 0) {
            cbType = TYPE_HARD_BOMB;
        } else if (cbWild == 4) {
            cbType = r == cbWildIndex ? TYPE_WILD_BOMB : TYPE_INVALID;
        }
        if (cbType != TYPE_INVALID && BeatsAsBomb(cbType, static_cast<BYTE>(r)))
            Push(cbType, static_cast<BYTE>(r));
        Remove(r, 4);
    }
    if (cbNatural[INDEX_SMALL_JOKER] > 0 && cbNatural[INDEX_BIG_JOKER] > 0 &&
        BeatsAsBomb(TYPE_ROCKET, INDEX_BIG_JOKER)) {
        Add(INDEX_SMALL_JOKER, 1);
        Add(INDEX_BIG_JOKER, 1);
        Push(TYPE_ROCKET, INDEX_BIG_JOKER);
        Remove(INDEX_SMALL_JOKER, 1);
        Remove(INDEX_BIG_JOKER, 1);
    }
}

// Three with one: the rule takes as the three the highest rank up to the 2
// that the wild cards complete. Any rank does with three wild cards, the
// natural single with two.
bool CLandLogic::PlayLister::ThreeWithOneReads(const int t, const int s, const BYTE w,
                                               const bool bNaturalWing) {
    if (w >= 3) return t == INDEX_TWO;
    return w != 2 || !(bNaturalWing && s > t && s <= INDEX_TWO);
}

// Three with two: the rule skips ranks without natural cards and takes the
// first rank from the 2 down that the wild cards complete to three, so the
// three needs a natural card, and a pair above it must not make a three.
bool CLandLogic::PlayLister::ThreeWithTwoReads(const int t, const int s, const BYTE w) const {
    if (w == 0) return true;
    if (cbNatural[t] == 0) return false;
    return s <= t || std::min<BYTE>(cbNatural[s], 2) + w < 3;
}

// A three at t and a single or a pair at s. The wing may share the three's
// rank: the fourth card (and for a pair a wild card with it), or the wild
// cards as themselves.
void CLandLogic::PlayLister::ThreeTake(const BYTE cbWing) {
    const BYTE cbType = cbWing == 1 ? TYPE_THREE_TAKE_ONE : TYPE_THREE_TAKE_TWO;
    const BYTE* const pWings = cbWing == 1 ? cbSingleWing : cbPairWing;
    const BYTE cbWings = cbWing == 1 ? cbSingleWings : cbPairWings;
    const BYTE n = static_cast<BYTE>(3 + cbWing);
    for (int t = FirstTop(); t <= INDEX_TWO; ++t) {
        if (cbNatural[t] + cbWildHeld < 3) continue;
        const BYTE ut = WildPart(3, cbNatural[t]);
        for (BYTE k = 0; k < cbWings; ++k) {
            const int s = pWings[k];
            BYTE ws;  // wild cards of the wing
            if (s == t) {
                if (cbNatural[t] < 4 && t != cbWildIndex) continue;
                if (cbNatural[t] + cbWildHeld < n) continue;
                ws = static_cast<BYTE>(WildPart(n, cbNatural[t]) - ut);
            } else {
                if (cbNatural[s] + cbWildHeld < cbWing) continue;
                ws = WildPart(cbWing, cbNatural[s]);
            }
            const BYTE w = static_cast<BYTE>(ut + ws);
            if (w > cbWildHeld) continue;
            const bool bReads =
                cbWing == 1 ? ThreeWithOneReads(t, s, w, ws == 0) : ThreeWithTwoReads(t, s, w);
            if (bReads) PushPlay(cbType, n, w, static_cast<BYTE>(t), At(t, 3) + At(s, cbWing));
        }
    }
}

// Four with singles at f, wings a <= b: the rule takes as the four the
// highest rank up to the 2 the wild cards complete, refuses jokers beside
// wild cards, lets two left-over wild cards stand as themselves and pairs a
// lone one with the lowest other natural card.
bool CLandLogic::PlayLister::FourWithSinglesReads(const int f, const int a, const int b,
                                                  const BYTE w) const {
    if (w == 0) return true;
    if (b > INDEX_TWO) return false;
    // One wing as a wild card by itself would be paired with a natural card.
    if ((a == cbWildIndex) != (b == cbWildIndex)) return false;
    if (w >= 4) return f == INDEX_TWO;
    const bool bNaturalWings = a != cbWildIndex;
    if (w == 3) return !bNaturalWings || b < f;
    if (w == 2) return !(bNaturalWings && b == a && cbNatural[a] >= 2 && a > f);
    return true;
}

// Four with pairs at f, pairs at a <= b: the rule scans the ranks with
// natural cards from the 2 down and makes a four of each rank the wild cards
// left can complete, so the four needs a natural card and a pair above it
// must not become a four.
bool CLandLogic::PlayLister::FourWithPairsReads(const int f, const int a, const int b,
                                                const BYTE w) const {
    if (w == 0) return true;
    if (cbNatural[f] == 0) return false;
    if (a == b) return true;
    BYTE L = w;
    for (const int x : {b, a}) {
        if (x < f) break;
        const BYTE h = std::min<BYTE>(cbNatural[x], 2);
        if (h + L >= 4) return false;
        L = static_cast<BYTE>(L - (2 - h));
    }
    return true;
}

// A four at f and two wings a <= b of cbWing cards, a second four when two
// pairs share a rank (then the higher four leads, and its second pair may be
// wild cards alone).
void CLandLogic::PlayLister::FourTake(const BYTE cbWing) {
    const BYTE cbType = cbWing == 1 ? TYPE_FOUR_TAKE_SINGLES : TYPE_FOUR_TAKE_PAIRS;
    const BYTE* const pWings = cbWing == 1 ? cbSingleWing : cbPairWing;
    const BYTE cbWings = cbWing == 1 ? cbSingleWings : cbPairWings;
    const BYTE n = static_cast<BYTE>(4 + 2 * cbWing);
    for (int f = FirstTop(); f <= INDEX_TWO; ++f) {
        if (cbNatural[f] + cbWildHeld < 4) continue;
        const BYTE uf = static_cast<BYTE>(4 - cbNatural[f]);
        // Read with pairs, the four needs a natural card; with singles, below
        // the 2, three wild cards at most and its wings below it.
        if (cbWing == 2 && uf == 4) continue;
        if (cbWing == 1 && uf == 4 && f < INDEX_TWO) continue;
        const int nWingsBelow = cbWing == 1 && uf == 3 && f < INDEX_TWO ? f : RANK_COUNT;
        const uint64_t qwFour = At(f, 4);
        for (BYTE ka = 0; ka < cbWings; ++ka) {
            const int a = pWings[ka];
            if (a >= nWingsBelow) break;
            if (a == f || cbNatural[a] + cbWildHeld < cbWing) continue;
            const BYTE wa = WildPart(cbWing, cbNatural[a]);
            if (uf + wa > cbWildHeld) continue;
            for (BYTE kb = ka; kb < cbWings; ++kb) {
                const int b = pWings[kb];
                if (b >= nWingsBelow) break;
                if (b == f) continue;
                BYTE wb;
                if (b == a) {
                    if (cbWing == 2 && a > f) continue;
                    if (a > INDEX_TWO || cbNatural[a] + cbWildHeld < 2 * cbWing) continue;
                    wb = static_cast<BYTE>(WildPart(2 * cbWing, cbNatural[a]) - wa);
                } else {
                    if (cbNatural[b] + cbWildHeld < cbWing) continue;
                    wb = WildPart(cbWing, cbNatural[b]);
                }
                const BYTE w = static_cast<BYTE>(uf + wa + wb);
                if (w > cbWildHeld) continue;
                const bool bReads =
                    cbWing == 1 ? FourWithSinglesReads(f, a, b, w) : FourWithPairsReads(f, a, b, w);
                if (bReads)
                    PushPlay(cbType, n, w, static_cast<BYTE>(f),
                             qwFour + At(a, cbWing) + At(b, cbWing));
            }
        }
    }
}

// Lines: the rule puts a line as high as its lowest natural card allows and
// pushes it down only at the A, and wild cards alone make none.
void CLandLogic::PlayLister::Lines(const BYTE cbUnit) {
    const BYTE cbType = cbUnit == 1   ? TYPE_SINGLE_LINE
                        : cbUnit == 2 ? TYPE_DOUBLE_LINE
                                      : TYPE_THREE_LINE;
    const BYTE cbMin = GetLineTypeMinLength(cbType);
    for (BYTE k = cbMin; k <= 12 && k * cbUnit <= MAX_CARD_COUNT; ++k) {
        const BYTE n = static_cast<BYTE>(k * cbUnit);
        if (!bLead && n != cbTurnCount) continue;
        for (int top = k - 1; top <= INDEX_ACE; ++top) {
            if (!bLead && top <= cbTurnTop) continue;
            const int nBottom = top - k + 1;
            const BYTE w = LineNeed(cbUnit, nBottom, top);
            if (w > cbWildHeld) continue;
            if (w == 0 || cbNatural[nBottom] > 0 || (top == INDEX_ACE && w < n))
                PushPlay(cbType, n, w, static_cast<BYTE>(top), LineRanks(cbUnit, nBottom, top));
        }
    }
}

void CLandLogic::PlayLister::Run() {
    CountHand();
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
    Flush();
}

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
    for (int r = 0; r < RANK_COUNT; ++r) {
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
    for (int r = 0; r < RANK_COUNT; ++r) cbWild = static_cast<BYTE>(cbWild + cbNeed[r]);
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
    for (int r = 0; r < RANK_COUNT; ++r) {
        if (cbRead[r] != ((play.qwRanks >> (4 * r)) & 0x0F)) return false;
    }
    result = reading;
    return true;
}
