// Recognition with wild cards, on the index form of the natural cards.
//
// Each test decides whether d natural cards (given as counts per rank) and w
// wild cards form one type, and writes for every wild card in turn the rank
// index it stands for. A wild card left over keeps its own rank (the wild
// index). Wild cards never stand for jokers.

#include <cstring>

#include "Logic/CLandLogic.h"

namespace {

// Collects the rank each wild card stands for, in order of use.
struct FillList {
    // Entries from cbUsed on are not set. Setting cbUsed back to an earlier value takes back the
    // later entries, which IsThreeLineTakeTwo relies on.
    BYTE cbRank[MAX_CARD_COUNT];
    BYTE cbUsed = 0;
    void Add(const BYTE cbIndex, const BYTE cbTimes) {
        for (BYTE i = 0; i < cbTimes && cbUsed < MAX_CARD_COUNT; ++i) cbRank[cbUsed++] = cbIndex;
    }
};

bool HasJoker(const BYTE cbIndex[RANK_COUNT]) {
    return cbIndex[INDEX_SMALL_JOKER] != 0 || cbIndex[INDEX_BIG_JOKER] != 0;
}

// Jokers count as ranks here, so callers that need a rank a wild card can take must also test for
// jokers. The result is -1 when there are no natural cards.
int LowestRank(const BYTE cbIndex[RANK_COUNT]) {
    for (int i = 0; i < RANK_COUNT; ++i) {
        if (cbIndex[i] != 0) return i;
    }
    return -1;
}

}  // namespace

// Entry point for the tests on counts per rank; the larger types are handed to their own methods.
// d must equal the sum of cbIndex, and no rank may hold more than four cards. cbFill may be null
// when just the answer is wanted; otherwise it needs room for w entries and is written on success
// only.
bool CLandLogic::IsCardTypeByIndex(const BYTE cbIndex[RANK_COUNT], const BYTE d, const BYTE cbType,
                                   const BYTE w, BYTE cbFill[]) const {
    if (cbIndex == nullptr || d + w == 0 || d + w > MAX_CARD_COUNT) return false;
    if (GetCardCountByIndex(cbIndex) != d) return false;
    if (w > 0 && m_cbLaiZiIndex == INVALID_INDEX) return false;
    for (BYTE i = 0; i < RANK_COUNT; ++i) {
        if (cbIndex[i] > 4) return false;
    }
    FillList fill;
    bool bOk = false;
    const BYTE n = static_cast<BYTE>(d + w);
    // s is -1 when the play has no natural cards, so the cases below must rule out d = 0 before
    // they read cbIndex[s].
    const int s = LowestRank(cbIndex);
    switch (cbType) {
        case TYPE_SINGLE:
            bOk = n == 1;
            break;
        case TYPE_PAIR:
            if (n != 2 || HasJoker(cbIndex)) break;
            if (w == 0) {
                bOk = CountCardIndexNum(cbIndex, 2) == 1;
            } else if (w == 1) {
                fill.Add(static_cast<BYTE>(s), 1);
                bOk = true;
            } else {
                bOk = true;
            }
            break;
        case TYPE_THREE:
            if (n != 3 || HasJoker(cbIndex)) break;
            if (w == 0) {
                bOk = CountCardIndexNum(cbIndex, 3) == 1;
            } else if (d == 0) {
                bOk = true;
            } else if (cbIndex[s] + w == 3) {
                fill.Add(static_cast<BYTE>(s), w);
                bOk = true;
            }
            break;
        case TYPE_THREE_TAKE_ONE:
            if (n != 4) break;
            // Takes the highest rank that the wild cards can bring to three: K, 3 and two wild
            // cards become KKK 3. The search starts below the jokers, so a joker can be the single
            // card but not part of the three. With three wild cards even a rank without natural
            // cards qualifies.
            for (int i = INDEX_TWO; i >= 0; --i) {
                if (cbIndex[i] + w < 3) continue;
                // A rank that already holds four needs nothing; without this case 3 - 4 would wrap
                // in a BYTE.
                const BYTE cbNeed = cbIndex[i] >= 3 ? 0 : static_cast<BYTE>(3 - cbIndex[i]);
                fill.Add(static_cast<BYTE>(i), cbNeed);
                bOk = true;
                break;
            }
            break;
        case TYPE_THREE_TAKE_TWO:
            return IsThreeTakeTwo(cbIndex, d, w, cbFill);
        case TYPE_FOUR_TAKE_SINGLES:
            if (n != 6 || (w > 0 && HasJoker(cbIndex))) break;
            for (int i = INDEX_TWO; i >= 0; --i) {
                if (cbIndex[i] + w < 4) continue;
                const BYTE cbNeed = static_cast<BYTE>(4 - cbIndex[i]);
                fill.Add(static_cast<BYTE>(i), cbNeed);
                if (w - cbNeed == 1) {
                    // A lone left-over wild card pairs the lowest other natural card.
                    int j = 0;
                    while (j < RANK_COUNT && (j == i || cbIndex[j] == 0)) ++j;
                    // Six cards less the four and one spare wild card leave one natural card of
                    // another rank, so the search finds it: 555 7 with two wild cards becomes 5555
                    // 77. Two spare wild cards skip this step and keep their own rank.
                    if (j >= RANK_COUNT) break;
                    fill.Add(static_cast<BYTE>(j), 1);
                }
                bOk = true;
                break;
            }
            break;
        case TYPE_FOUR_TAKE_PAIRS:
            return IsFourTakeTwo(cbIndex, d, w, cbFill);
        case TYPE_SINGLE_LINE:
            return IsLineTypeByIndex(cbIndex, d, 1, w, cbFill);
        case TYPE_DOUBLE_LINE:
            return IsLineTypeByIndex(cbIndex, d, 2, w, cbFill);
        case TYPE_THREE_LINE:
            return IsLineTypeByIndex(cbIndex, d, 3, w, cbFill);
        case TYPE_THREE_LINE_TAKE_ONE:
            return IsThreeLineTakeOne(cbIndex, d, w, cbFill);
        case TYPE_THREE_LINE_TAKE_TWO:
            return IsThreeLineTakeTwo(cbIndex, d, w, cbFill);
        case TYPE_SOFT_BOMB:
            // The test of d must stand before cbIndex[s]. cbIndex[s] equal to d means that all
            // natural cards share one rank.
            if (w == 0 || d == 0 || n != 4 || s > INDEX_TWO || cbIndex[s] != d) break;
            fill.Add(static_cast<BYTE>(s), w);
            bOk = true;
            break;
        case TYPE_HARD_BOMB:
            bOk = w == 0 && d == 4 && s <= INDEX_TWO && cbIndex[s] == 4;
            break;
        case TYPE_WILD_BOMB:
            bOk = d == 0 && w == 4;
            break;
        case TYPE_ROCKET:
            bOk = w == 0 && d == 2 && cbIndex[INDEX_SMALL_JOKER] == 1 &&
                  cbIndex[INDEX_BIG_JOKER] == 1;
            break;
        default:
            break;
    }
    if (bOk && cbFill != nullptr) {
        for (BYTE i = 0; i < w; ++i) cbFill[i] = i < fill.cbUsed ? fill.cbRank[i] : m_cbLaiZiIndex;
    }
    return bOk;
}

// Returns true so that a test can end with it as its answer. Wild cards beyond the collected ranks
// get cbWildIndex, their own rank.
static bool WriteFill(const FillList& fill, const BYTE w, const BYTE cbWildIndex, BYTE cbFill[]) {
    if (cbFill != nullptr) {
        for (BYTE i = 0; i < w; ++i) cbFill[i] = i < fill.cbUsed ? fill.cbRank[i] : cbWildIndex;
    }
    return true;
}

// Walks down from the 2 with L wild cards left and makes the three from the first rank that can
// reach it; a rank met earlier that cannot becomes the pair. K 333 and one wild card: K reaches
// only 2, so it takes the wild card as a pair, then 333 is the three.
bool CLandLogic::IsThreeTakeTwo(const BYTE cbIndex[RANK_COUNT], const BYTE d, const BYTE w,
                                BYTE cbFill[]) const {
    if (cbIndex == nullptr || d + w != 5 || HasJoker(cbIndex)) return false;
    if (GetCardCountByIndex(cbIndex) != d) return false;
    FillList fill;
    BYTE L = w;
    bool bThree = false;
    bool bPair = false;
    for (int i = INDEX_TWO; i >= 0; --i) {
        BYTE c = cbIndex[i];
        if (c == 0) continue;
        if (c > 4) return false;
        if (!bThree && c + L >= 3) {
            if (c < 3) {
                fill.Add(static_cast<BYTE>(i), static_cast<BYTE>(3 - c));
                L = static_cast<BYTE>(L - (3 - c));
            }
            bThree = true;
            if (bPair) return WriteFill(fill, w, m_cbLaiZiIndex, cbFill);
            if (c != 4) continue;
            c = 1;  // the fourth card goes on as a pair candidate
        }
        if (c >= 3) return false;
        // A single card with no wild card left can be neither part of the three nor of the pair.
        if (c + L == 1) return false;
        if (c == 1) {
            fill.Add(static_cast<BYTE>(i), 1);
            --L;
        }
        if (bThree) return WriteFill(fill, w, m_cbLaiZiIndex, cbFill);
        bPair = true;
    }
    return false;
}

// Walks down from the 2 and fills a rank up to four whenever the remaining wild cards allow it;
// lower counts must become pairs. 5, 4444, 33 and one wild card give 55, 4444, 33.
bool CLandLogic::IsFourTakeTwo(const BYTE cbIndex[RANK_COUNT], const BYTE d, const BYTE w,
                               BYTE cbFill[]) const {
    if (cbIndex == nullptr || d + w != 8 || HasJoker(cbIndex)) return false;
    if (GetCardCountByIndex(cbIndex) != d) return false;
    FillList fill;
    BYTE L = w;
    BYTE cbFours = 0;
    BYTE cbPairs = 0;
    for (int i = INDEX_TWO; i >= 0; --i) {
        const BYTE c = cbIndex[i];
        if (c == 0) continue;
        if (c > 4) return false;
        if (c + L >= 4) {
            fill.Add(static_cast<BYTE>(i), static_cast<BYTE>(4 - c));
            L = static_cast<BYTE>(L - (4 - c));
            ++cbFours;
        } else if (c == 1) {
            if (L == 0) return false;
            fill.Add(static_cast<BYTE>(i), 1);
            --L;
            ++cbPairs;
        } else if (c == 2) {
            ++cbPairs;
        } else {
            return false;
        }
    }
    // Two fours count as one four with two pairs. Both outcomes add up to eight cards, so no wild
    // card is left over.
    if (cbFours == 2 || (cbFours == 1 && cbPairs == 2))
        return WriteFill(fill, w, m_cbLaiZiIndex, cbFill);
    return false;
}

// Walks up from the lowest natural rank, fills gaps with wild cards and goes on upwards until k
// ranks are reached or the A is passed. Full units still left are then put below the start. Q K A
// with two wild cards: k is 5, three ranks are walked, and the wild cards become J and 10.
bool CLandLogic::IsLineTypeByIndex(const BYTE cbIndex[RANK_COUNT], const BYTE d, const BYTE cbUnit,
                                   const BYTE w, BYTE cbFill[]) const {
    if (cbIndex == nullptr || HasJoker(cbIndex) || d == 0) return false;
    if (GetCardCountByIndex(cbIndex) != d) return false;
    const BYTE k = CheckLineLength(static_cast<BYTE>(d + w), cbUnit);
    if (k == 0) return false;
    const int s = LowestRank(cbIndex);
    if (s < 0 || s > INDEX_ACE) return false;
    // Up to w / cbUnit ranks can lie below s; if the line would pass the A even then, it cannot
    // fit.
    if (s + k - 1 - w / cbUnit > INDEX_ACE) return false;
    FillList fill;
    BYTE L = w;
    BYTE cbWalked = 0;
    BYTE cbSeen = 0;
    for (int j = s; cbWalked < k && j <= INDEX_ACE; ++j) {
        const BYTE c = cbIndex[j];
        if (c > cbUnit) return false;
        const BYTE cbNeed = static_cast<BYTE>(cbUnit - c);
        if (cbNeed > L) return false;
        fill.Add(static_cast<BYTE>(j), cbNeed);
        L = static_cast<BYTE>(L - cbNeed);
        cbSeen = static_cast<BYTE>(cbSeen + c);
        ++cbWalked;
    }
    // A difference between cbSeen and d means that natural cards lie outside the walked ranks,
    // such as a 2 or a card above the k ranks.
    if (cbSeen != d || L % cbUnit != 0) return false;
    const BYTE r = static_cast<BYTE>(L / cbUnit);
    if (cbWalked + r != k || r > s) return false;
    for (BYTE q = 1; q <= r; ++q) fill.Add(static_cast<BYTE>(s - q), cbUnit);
    return WriteFill(fill, w, m_cbLaiZiIndex, cbFill);
}

// Slides a run of threes down from the A: r is its length, t its top rank and L the wild cards
// left. The cards outside the run are the singles and need no test, so jokers and 2s may be among
// them.
bool CLandLogic::IsThreeLineTakeOne(const BYTE cbIndex[RANK_COUNT], const BYTE d, const BYTE w,
                                    BYTE cbFill[]) const {
    const BYTE n = static_cast<BYTE>(d + w);
    if (cbIndex == nullptr || n % 4 != 0 || n < 8) return false;
    if (GetCardCountByIndex(cbIndex) != d) return false;
    const BYTE k = static_cast<BYTE>(n / 4);
    BYTE cbWildAt[RANK_COUNT] = {};  // wild cards completing each three of the run
    BYTE r = 0;
    int t = -1;
    BYTE L = w;
    bool bDone = false;
    int i = INDEX_ACE;
    while (i >= 0 && !bDone) {
        const BYTE c = cbIndex[i];
        if (c > 4) return false;
        if (r == 0 && c == 0) {
            --i;
            continue;
        }
        if (c + L >= 3) {
            if (r == 0) t = i;
            const BYTE cbNeed = c >= 3 ? 0 : static_cast<BYTE>(3 - c);
            cbWildAt[i] = cbNeed;
            L = static_cast<BYTE>(L - cbNeed);
            if (++r == k) bDone = true;
            --i;
            continue;
        }
        if (w == 0) {
            r = 0;
            --i;
            continue;
        }
        if (r == 0) {
            --i;
            continue;
        }
        // Here the run cannot take in rank i. If this rank has fewer natural cards than the top of
        // the run, the whole run is given up and all wild cards return.
        if (c < cbIndex[t]) {
            // Drop the run and look at this rank afresh.
            std::memset(cbWildAt, 0, sizeof(cbWildAt));
            r = 0;
            L = w;
            continue;
        }
        // Otherwise the top rank leaves the run, its wild cards return, and the same rank is tried
        // again. For KK QQ JJJ and one wild card, K gives its wild card back to Q, and the run is
        // QQQ JJJ with KK as singles.
        L = static_cast<BYTE>(L + cbWildAt[t]);
        cbWildAt[t] = 0;
        --r;
        --t;
    }
    if (r == 0) return false;
    const int cbBottom = t - r + 1;
    if (!bDone) {
        // The walk ended with a run that is too short, so each missing three must come from three
        // spare wild cards. For AAA 444 333 and three wild cards, r is 2 of 3 and the wild cards
        // become 555 above the 4.
        if (r + L / 3 < k) return false;
        // Further threes of wild cards: above the run while the A allows, else below.
        int cbTop = t;
        int cbLow = cbBottom;
        while (r < k) {
            int cbAt;
            if (cbTop < INDEX_ACE) {
                cbAt = ++cbTop;
            } else if (cbLow > 0) {
                cbAt = --cbLow;
            } else {
                return false;
            }
            cbWildAt[cbAt] = 3;
            L = static_cast<BYTE>(L - 3);
            ++r;
        }
    }
    FillList fill;
    for (int j = INDEX_ACE; j >= 0; --j) fill.Add(static_cast<BYTE>(j), cbWildAt[j]);
    return WriteFill(fill, w, m_cbLaiZiIndex, cbFill);
}

// Walks down from the A and collects k threes at consecutive ranks and k pairs, with r and p as
// their counts and L as the wild cards left. When a run breaks, the state saved at its start is
// restored and its top rank is used as pairs. A rank of four cards can serve as two pairs.
bool CLandLogic::IsThreeLineTakeTwo(const BYTE cbIndex[RANK_COUNT], const BYTE d, const BYTE w,
                                    BYTE cbFill[]) const {
    const BYTE n = static_cast<BYTE>(d + w);
    if (cbIndex == nullptr || n % 5 != 0 || n < 10 || HasJoker(cbIndex)) return false;
    if (GetCardCountByIndex(cbIndex) != d) return false;
    const BYTE k = static_cast<BYTE>(n / 5);
    FillList fill;
    BYTE r = 0;
    BYTE p = 0;
    int t = -1;
    BYTE L = w;
    BYTE p0 = 0;
    BYTE L0 = 0;
    BYTE cbFill0 = 0;
    int nForcePair = -1;
    int i = INDEX_ACE;
    while (i >= 0) {
        const BYTE c = cbIndex[i];
        if (c > 4) return false;
        const bool bRunOpen = r > 0 && r < k;
        // An empty rank may be passed over outside a run, but inside an unfinished run it is a gap
        // that must be filled or must end the run.
        if (c == 0 && !bRunOpen && nForcePair != i) {
            --i;
            continue;
        }
        BYTE q = c;  // cards of this rank that go to the pairs
        const bool bForced = nForcePair == i;
        if (bForced) nForcePair = -1;
        // A four with no wild card left stays out of the threes, since its fourth card could not
        // be paired; it goes on as two pairs.
        if (!bForced && r < k && c + L >= 3 && !(c == 4 && L == 0)) {
            if (r == 0) {
                t = i;
                p0 = p;
                L0 = L;
                cbFill0 = fill.cbUsed;
            }
            if (c < 3) {
                fill.Add(static_cast<BYTE>(i), static_cast<BYTE>(3 - c));
                L = static_cast<BYTE>(L - (3 - c));
            }
            ++r;
            if (c < 4) {
                if (r == k && p == k) return WriteFill(fill, w, m_cbLaiZiIndex, cbFill);
                --i;
                continue;
            }
            q = 1;
        } else if (!bForced && r > 0 && r < k) {
            // The run cannot go on: give back its wild cards and take its top as pairs.
            p = p0;
            L = L0;
            fill.cbUsed = cbFill0;
            r = 0;
            // KKK 555 444 and one wild card: Q breaks the run begun at K, so K is forced to the
            // pairs and takes the wild card as two pairs; then 555 444 complete the line. The flag
            // is cleared when that rank is handled, so the next run starts lower and the walk
            // ends.
            nForcePair = t;
            i = t;
            continue;
        }
        // All pairs are already found and this rank still has cards to place, so the play does not
        // fit.
        if (p == k) return false;
        if (q + L == 1) return false;
        p = static_cast<BYTE>(p + q / 2);
        // An odd count needs one wild card to finish its last pair: three cards give one pair from
        // q / 2 and a second one here.
        if (q % 2 == 1) {
            if (L == 0) return false;
            fill.Add(static_cast<BYTE>(i), 1);
            --L;
            ++p;
        }
        if (p > k) return false;
        if (r == k && p == k) return WriteFill(fill, w, m_cbLaiZiIndex, cbFill);
        --i;
    }
    return false;
}
