// Comparison of plays and the search for the least play that beats a turn.
//
// Order of strength: rocket > wild bomb > hard bombs by rank > soft bombs by
// rank > ordinary plays, which beat only plays of their own type and count
// with a lower top card. The search walks candidates from the least to the
// greatest and offers the first one that VerdictOutCard accepts on the turn.

#include <algorithm>
#include <cstring>

#include "Logic/CLandLogic.h"

namespace {

struct VerdictContext {
    const CLandLogic* pLogic;
    const BYTE* pTurnCards;
    BYTE cbTurnCount;
    BYTE cbTurnType;
    tagOutCardResult* pOut;
};

}  // namespace

bool CLandLogic::CompareCard(const BYTE cbTurnCards[], const BYTE cbTurnCount,
                             const BYTE cbTurnType, const BYTE cbCards[], const BYTE cbCount,
                             const BYTE cbType) const {
    if (cbType == TYPE_INVALID || cbType >= TYPE_COUNT) return false;
    if (cbCount == 0 || !IsBoundedList(cbCards, cbCount)) return false;
    if (cbTurnCount == 0 || cbTurnType == TYPE_INVALID) return true;
    if (!IsBoundedList(cbTurnCards, cbTurnCount) || cbTurnType >= TYPE_COUNT) return false;
    const bool bHigher = GetCardLogicValue(cbCards[0]) > GetCardLogicValue(cbTurnCards[0]);
    if (IsOrdinaryType(cbTurnType)) {
        if (IsBombType(cbType)) return true;
        return cbType == cbTurnType && cbCount == cbTurnCount && bHigher;
    }
    if (!IsBombType(cbType) || cbTurnType == TYPE_ROCKET) return false;
    if (cbType == TYPE_ROCKET) return true;
    if (cbTurnType == TYPE_WILD_BOMB) return false;
    if (cbType == TYPE_WILD_BOMB) return true;
    if (cbType == TYPE_HARD_BOMB && cbTurnType == TYPE_SOFT_BOMB) return true;
    if (cbType == TYPE_SOFT_BOMB && cbTurnType == TYPE_HARD_BOMB) return false;
    return bHigher;
}

bool CLandLogic::Verdict(const BYTE cbCards[], const BYTE cbCount, const BYTE cbTurnCards[],
                         const BYTE cbTurnCount, const BYTE cbTurnType,
                         tagOutCardResult& result) const {
    if (cbCount == 0 || !IsBoundedList(cbCards, cbCount)) return false;
    SplitCards split;
    if (!SplitPlay(cbCards, cbCount, split)) return false;
    if (cbTurnCount == 0 || cbTurnType == TYPE_INVALID)
        return ReadPlay(split, result) != TYPE_INVALID;
    if (cbTurnType == TYPE_ROCKET || cbTurnType >= TYPE_COUNT) return false;
    if (!IsBoundedList(cbTurnCards, cbTurnCount)) return false;
    const BYTE cbBomb = (cbCount == 2 || cbCount == 4) ? ReadBomb(split, result) : TYPE_INVALID;
    if (cbBomb != TYPE_INVALID) {
        return CompareCard(cbTurnCards, cbTurnCount, cbTurnType, result.cbResultCard,
                           result.cbCardCount, cbBomb);
    }
    if (!IsOrdinaryType(cbTurnType) || cbCount != cbTurnCount) return false;
    if (split.cbNaturalCount == 0) {
        // Wild cards alone are cards of their own rank.
        std::memcpy(split.cbNatural, split.cbWild, split.cbWildCount);
        split.cbNaturalCount = split.cbWildCount;
        split.cbWildCount = 0;
        split.cbIndex[m_cbLaiZiIndex] = split.cbNaturalCount;
    }
    const BYTE cbTurnValue = GetCardLogicValue(cbTurnCards[0]);
    if (split.cbWildCount == 0) {
        BYTE cbWork[MAX_CARD_COUNT];
        std::memcpy(cbWork, split.cbNatural, cbCount);
        NormalizeCard(cbWork, cbCount, cbTurnType);
        if (GetCardLogicValue(cbWork[0]) <= cbTurnValue) return false;
        if (!IsCardTypeByData(cbWork, cbCount, cbTurnType)) return false;
        SetOutCardResult(result, cbTurnType, cbWork, cbCount, true);
        return true;
    }
    if (!ReadAsType(split, cbTurnType, result)) return false;
    return GetCardLogicValue(result.cbResultCard[0]) > cbTurnValue;
}

bool CLandLogic::VerdictOutCard(const BYTE cbCards[], const BYTE cbCount, const BYTE cbTurnCards[],
                                const BYTE cbTurnCount, const BYTE cbTurnType,
                                CardResultArray* pList) const {
    if (pList != nullptr) pList->RemoveAll();
    tagOutCardResult result;
    if (!Verdict(cbCards, cbCount, cbTurnCards, cbTurnCount, cbTurnType, result)) return false;
    if (pList != nullptr) pList->Add(result);
    return true;
}

// The verdict only filters: the play offered is the candidate as it was built,
// which the table takes as it stands (its type read from its cards, and it beats
// the turn). The verdict may read the same cards with the wild cards standing for
// other ranks, which would be another play.
bool CLandLogic::AcceptByVerdict(const void* pContext, tagOutCardResult& candidate) {
    const auto* pCtx = static_cast<const VerdictContext*>(pContext);
    const CLandLogic& logic = *pCtx->pLogic;
    const BYTE n = candidate.cbCardCount;
    // A candidate of natural cards of the turn's own type, built normalized: the
    // verdict's reading is the candidate itself and so is the table's. A four
    // of one rank (read first as a bomb) and a pair of jokers go the long way.
    if (candidate.cbCardType == pCtx->cbTurnType && IsOrdinaryType(candidate.cbCardType) &&
        n == pCtx->cbTurnCount && n != 2 && n != 4 &&
        !logic.IsHaveLaiZiCard(candidate.cbResultCard, n)) {
        bool bSubstitute = false;
        for (BYTE i = 0; i < n && !bSubstitute; ++i)
            bSubstitute = (candidate.cbResultCard[i] & MASK_SUBSTITUTE) != 0;
        if (!bSubstitute) {
            if (GetCardLogicValue(candidate.cbResultCard[0]) <=
                GetCardLogicValue(pCtx->pTurnCards[0]))
                return false;
            if (!logic.IsCardTypeByData(candidate.cbResultCard, n, candidate.cbCardType))
                return false;
            *pCtx->pOut = candidate;
            return true;
        }
    }
    // A hard bomb or the rocket of natural cards is read as itself.
    if ((candidate.cbCardType == TYPE_HARD_BOMB && n == 4) ||
        (candidate.cbCardType == TYPE_ROCKET && n == 2)) {
        if (!logic.IsCardTypeByData(candidate.cbResultCard, n, candidate.cbCardType)) return false;
        if (!logic.CompareCard(pCtx->pTurnCards, pCtx->cbTurnCount, pCtx->cbTurnType,
                               candidate.cbResultCard, n, candidate.cbCardType))
            return false;
        *pCtx->pOut = candidate;
        return true;
    }
    tagOutCardResult reading;
    if (!logic.Verdict(candidate.cbResultCard, candidate.cbCardCount, pCtx->pTurnCards,
                       pCtx->cbTurnCount, pCtx->cbTurnType, reading)) {
        return false;
    }
    if (!logic.IsTablePlay(candidate, pCtx->pTurnCards, pCtx->cbTurnCount, pCtx->cbTurnType))
        return false;
    *pCtx->pOut = candidate;
    return true;
}

bool CLandLogic::GetTablePlay(const tagOutCardResult& sent, tagOutCardResult& play) const {
    if (sent.cbCardCount == 0 || sent.cbCardCount > MAX_CARD_COUNT) return false;
    if (sent.cbCardType == TYPE_INVALID || sent.cbCardType >= TYPE_COUNT) return false;
    BYTE cbHeld[MAX_CARD_COUNT];
    GetOriginalCard(sent.cbResultCard, sent.cbCardCount, cbHeld);
    tagOutCardResult reading;
    if (!IsCardType(cbHeld, sent.cbCardCount, sent.cbCardType, &reading) ||
        reading.cbCardCount != sent.cbCardCount)
        return false;
    reading.cbCardType = sent.cbCardType;
    if (CountLaziCard(cbHeld, sent.cbCardCount) == sent.cbCardCount) {
        // No natural card: nothing for a wild card to stand for but itself.
        play = reading;
        return true;
    }
    if (!IsCardTypeByData(sent.cbResultCard, sent.cbCardCount, sent.cbCardType)) return false;
    play = sent;
    return true;
}

bool CLandLogic::IsTablePlay(const tagOutCardResult& play, const BYTE cbTurnCards[],
                             const BYTE cbTurnCount, const BYTE cbTurnType) const {
    tagOutCardResult table;
    if (!GetTablePlay(play, table) || table.cbCardCount != play.cbCardCount ||
        std::memcmp(table.cbResultCard, play.cbResultCard, play.cbCardCount) != 0)
        return false;
    if (cbTurnCount == 0 || cbTurnType == TYPE_INVALID) return true;
    return CompareCard(cbTurnCards, cbTurnCount, cbTurnType, play.cbResultCard, play.cbCardCount,
                       play.cbCardType);
}

// ---- SearchOutCard --------------------------------------------------------------------

// Could these cards be one play at all? A cheap test on the counts that never
// refuses a play: beyond five cards a play is a line (every rank held as often),
// a four with wings, or a plane with enough threes. Wild cards fill any gap.
bool CLandLogic::MayBeOnePlay(const SplitCards& split) const {
    const BYTE n = static_cast<BYTE>(split.cbNaturalCount + split.cbWildCount);
    if (n <= 5 || split.cbWildCount > 0) return true;
    BYTE cbRanks = 0;
    BYTE cbMax = 0;
    BYTE cbMin = 255;
    BYTE cbThrees = 0;
    for (const BYTE c : split.cbIndex) {
        if (c == 0) continue;
        ++cbRanks;
        if (c > cbMax) cbMax = c;
        if (c < cbMin) cbMin = c;
        if (c >= 3) ++cbThrees;
    }
    if (cbMax == cbMin) return true;                    // a line
    if (cbMax == 4 && (n == 6 || n == 8)) return true;  // a four with wings
    const BYTE cbPlane = n % 5 == 0 ? n / 5 : n % 4 == 0 ? n / 4 : 0;
    return cbPlane >= 2 && cbThrees >= cbPlane;
}

// The lead: the whole hand when it is one play; else the group of the lowest
// rank (the end of the hand as the player holds it, wild cards first), and a
// four with more cards in front of it gives way to the next lowest group,
// whatever its size.
bool CLandLogic::SearchLead(const SplitCards& split, tagOutCardResult& result) const {
    if (MayBeOnePlay(split) && ReadPlay(split, result) != TYPE_INVALID) return true;
    const BYTE cbTotal = static_cast<BYTE>(split.cbNaturalCount + split.cbWildCount);
    // Groups from the lowest: natural ranks upward, then the wild cards.
    int nRank = -1;
    BYTE cbSize = 0;
    int nFrom = 0;
    for (int nPass = 0; nPass < 2; ++nPass) {
        int r = nFrom;
        while (r < RANK_COUNT && split.cbIndex[r] == 0) ++r;
        if (r < RANK_COUNT) {
            nRank = r;
            cbSize = split.cbIndex[r];
        } else {
            nRank = RANK_COUNT;  // the wild cards
            cbSize = split.cbWildCount;
        }
        if (cbSize < 4 || cbSize == cbTotal || nRank == RANK_COUNT) break;
        nFrom = r + 1;
    }
    BYTE cbGroup[MAX_CARD_COUNT];
    BYTE cbGot = 0;
    if (nRank < RANK_COUNT) {
        for (BYTE i = 0; i < split.cbNaturalCount; ++i) {
            if (GetCardIndex(split.cbNatural[i]) == nRank) cbGroup[cbGot++] = split.cbNatural[i];
        }
    } else {
        for (; cbGot < split.cbWildCount; ++cbGot) cbGroup[cbGot] = split.cbWild[cbGot];
    }
    if (cbGot == 0) return false;
    SplitCards group;
    if (SplitPlay(cbGroup, cbGot, group) && ReadPlay(group, result) != TYPE_INVALID) return true;
    // No play (more cards of a rank than a deck holds): the last card of the hand
    // as it is held alone, the lowest natural card (the lowest wild card without one).
    BYTE cbLowest = 0xFF;
    int r0 = 0;
    while (r0 < RANK_COUNT && split.cbIndex[r0] == 0) ++r0;
    if (r0 < RANK_COUNT) {
        for (BYTE i = 0; i < split.cbNaturalCount; ++i) {
            if (GetCardIndex(split.cbNatural[i]) == r0)
                cbLowest = std::min(cbLowest, split.cbNatural[i]);
        }
    } else {
        for (BYTE i = 0; i < split.cbWildCount; ++i) cbLowest = std::min(cbLowest, split.cbWild[i]);
    }
    SetOutCardResult(result, TYPE_SINGLE, &cbLowest, 1, true);
    return true;
}

bool CLandLogic::SearchOutCard(const BYTE cbHand[], const BYTE cbHandCount,
                               const tagOutCardResult* pTurn, tagOutCardResult* pResult) const {
    if (pTurn == nullptr)
        return SearchOutCard(cbHand, cbHandCount, nullptr, 0, TYPE_INVALID, pResult);
    const BYTE cbCount = pTurn->cbCardCount > MAX_CARD_COUNT ? 0 : pTurn->cbCardCount;
    if (pTurn->cbCardCount > MAX_CARD_COUNT) {
        if (pResult != nullptr) std::memset(pResult, 0, sizeof(*pResult));
        return false;
    }
    return SearchOutCard(cbHand, cbHandCount, pTurn->cbResultCard, cbCount, pTurn->cbCardType,
                         pResult);
}

bool CLandLogic::SearchOutCard(const BYTE cbHand[], const BYTE cbHandCount,
                               const BYTE cbTurnCards[], const BYTE cbTurnCount,
                               const BYTE cbTurnType, tagOutCardResult* pResult) const {
    tagOutCardResult scratch;
    tagOutCardResult& result = pResult != nullptr ? *pResult : scratch;
    std::memset(&result, 0, sizeof(result));
    const bool bLead = cbTurnCount == 0 || cbTurnType == TYPE_INVALID;
    if (cbHandCount == 0 || !IsBoundedList(cbHand, cbHandCount)) return false;
    if (!bLead && (cbTurnType == TYPE_ROCKET || cbTurnType >= TYPE_COUNT ||
                   !IsBoundedList(cbTurnCards, cbTurnCount))) {
        return false;
    }
    SplitCards split;
    if (!SplitPlay(cbHand, cbHandCount, split)) return false;

    if (bLead) return SearchLead(split, result);

    const BYTE cbTurnIndex = GetCardIndex(cbTurnCards[0]);
    if (cbTurnIndex == INVALID_INDEX) return false;
    const VerdictContext context{this, cbTurnCards, cbTurnCount, cbTurnType, &result};
    const CandidateSink sink{&AcceptByVerdict, &context};

    if ((cbHandCount >= cbTurnCount || cbHandCount > 3) && cbTurnType != TYPE_WILD_BOMB) {
        SplitCards search = split;
        if (search.cbNaturalCount == 0) {
            std::memcpy(search.cbNatural, search.cbWild, search.cbWildCount);
            search.cbNaturalCount = search.cbWildCount;
            search.cbWildCount = 0;
            search.cbIndex[m_cbLaiZiIndex] = search.cbNaturalCount;
        }
        BYTE cbHighest = 0;
        for (BYTE i = 0; i < search.cbNaturalCount; ++i) {
            const BYTE v = GetCardLogicValue(search.cbNatural[i]);
            if (v > cbHighest) cbHighest = v;
        }
        const bool bLineAtAce = cbTurnType >= TYPE_SINGLE_LINE && cbTurnType <= TYPE_THREE_LINE &&
                                cbTurnIndex >= INDEX_ACE;
        const bool bOrdinary =
            cbHandCount >= cbTurnCount && IsOrdinaryType(cbTurnType) && !bLineAtAce &&
            (search.cbWildCount > 0 || cbHighest > GetCardLogicValue(cbTurnCards[0]));
        if (bOrdinary) {
            const BYTE cbLowest = static_cast<BYTE>(cbTurnIndex + 1);
            bool bFound = false;
            switch (cbTurnType) {
                case TYPE_SINGLE:
                case TYPE_PAIR:
                case TYPE_THREE:
                    bFound = EnumSameCards(search, cbTurnCount, cbTurnIndex, sink);
                    break;
                case TYPE_SINGLE_LINE:
                case TYPE_DOUBLE_LINE:
                case TYPE_THREE_LINE:
                    bFound = EnumLineCards(search, cbTurnType, cbTurnCount, cbLowest, sink);
                    break;
                case TYPE_THREE_LINE_TAKE_ONE:
                case TYPE_THREE_LINE_TAKE_TWO:
                    bFound = EnumPlaneCards(search, cbTurnType, cbTurnCount, cbLowest, sink);
                    break;
                default:
                    bFound = EnumTakeCards(search, cbTurnType, cbTurnCount, cbLowest, sink);
                    break;
            }
            if (bFound) return true;
        }
        if (EnumBombCards(split, cbTurnType, cbTurnIndex, sink)) return true;
    }
    if (split.cbIndex[INDEX_SMALL_JOKER] > 0 && split.cbIndex[INDEX_BIG_JOKER] > 0) {
        const BYTE cbRocket[2] = {CARD_BIG_JOKER, CARD_SMALL_JOKER};
        tagOutCardResult candidate;
        SetOutCardResult(candidate, TYPE_ROCKET, cbRocket, 2, true);
        if (sink(candidate)) return true;
    }
    std::memset(&result, 0, sizeof(result));
    return false;
}
