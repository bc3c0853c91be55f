// The quick game the strong robot plays out in each sampled deal: every chair
// follows the same short policy on the card rules until a hand is empty.
//
// The policy: lead the least play (the whole hand when it is one play), but no
// low single while an opponent holds one card; let a partner's
// play stand unless the hand goes out on it; beat an opponent with the least
// beating play, keeping bombs for an opponent close to going out or for the
// last cards of the hand.

#include "Server/CStrongPlayout.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kBombKeepOpponent = 5;  // a bomb answers an opponent holding at most this
constexpr int kBombKeepOwn = 4;       // or when the bomb leaves the hand this small

}  // namespace

void CStrongPlayout::Start(const int nCurrent) {
    m_nCurrent = nCurrent;
    m_nBombs = 0;
    m_nWinner = -1;
}

bool CStrongPlayout::IsPartner(const int a, const int b) const {
    return a != m_nLand && b != m_nLand;
}

void CStrongPlayout::Apply(const int nChair, const tagOutCardResult* pPlay) {
    if (pPlay != nullptr && pPlay->cbCardCount > 0) {
        BYTE& cbCount = m_cbCount[nChair];
        m_Logic.RemoveCard(pPlay->cbResultCard, pPlay->cbCardCount, m_cbHand[nChair], cbCount);
        cbCount = static_cast<BYTE>(cbCount - std::min(cbCount, pPlay->cbCardCount));
        if (IsBombType(pPlay->cbCardType)) ++m_nBombs;
        if (m_cbTimes[nChair] < 255) ++m_cbTimes[nChair];
        m_Turn = *pPlay;
        m_nOwner = nChair;
        if (cbCount == 0) m_nWinner = nChair;
    }
    m_nCurrent = (nChair + 1) % LAND_PLAYER_COUNT;
    if (m_nCurrent == m_nOwner) {
        m_Turn.cbCardCount = 0;
        m_Turn.cbCardType = TYPE_INVALID;
        m_nOwner = -1;
    }
}

bool CStrongPlayout::Lead(const int nChair, tagOutCardResult& play) const {
    const BYTE* const pHand = m_cbHand[nChair];
    const BYTE cbCount = m_cbCount[nChair];
    if (!m_Logic.SearchOutCard(pHand, cbCount, nullptr, &play)) return false;
    if (play.cbCardType != TYPE_SINGLE) return true;
    bool bOpponentOnOne = false;
    for (int c = 0; c < LAND_PLAYER_COUNT; ++c) {
        if (c != nChair && !IsPartner(nChair, c) && m_cbCount[c] == 1) bOpponentOnOne = true;
    }
    if (!bOpponentOnOne) return true;
    // An opponent holds one card: a pair if the hand has one, else the highest
    // single.
    BYTE cbCounts[RANK_COUNT] = {};
    for (BYTE i = 0; i < cbCount; ++i) {
        const BYTE r = CLandLogic::GetCardIndex(m_Logic.GetOriginalCard(pHand[i]));
        if (r < RANK_COUNT && !m_Logic.IsLaiZiCard(pHand[i])) ++cbCounts[r];
    }
    for (BYTE r = 0; r <= INDEX_TWO; ++r) {
        if (cbCounts[r] < 2) continue;
        BYTE cbPair[2];
        BYTE n = 0;
        for (BYTE i = 0; i < cbCount && n < 2; ++i) {
            if (!m_Logic.IsLaiZiCard(pHand[i]) && CLandLogic::GetCardIndex(pHand[i]) == r)
                cbPair[n++] = pHand[i];
        }
        if (cbPair[0] < cbPair[1]) std::swap(cbPair[0], cbPair[1]);
        m_Logic.SetOutCardResult(play, TYPE_PAIR, cbPair, 2, true);
        return true;
    }
    BYTE cbHigh = pHand[0];
    for (BYTE i = 1; i < cbCount; ++i) {
        if (CLandLogic::GetCardLogicValue(pHand[i]) > CLandLogic::GetCardLogicValue(cbHigh))
            cbHigh = pHand[i];
    }
    m_Logic.SetOutCardResult(play, TYPE_SINGLE, &cbHigh, 1, true);
    return true;
}

bool CStrongPlayout::Answer(const int nChair, tagOutCardResult& play) const {
    const BYTE cbCount = m_cbCount[nChair];
    if (!m_Logic.SearchOutCard(m_cbHand[nChair], cbCount, &m_Turn, &play)) return false;
    if (play.cbCardCount == cbCount) return true;  // out
    if (IsPartner(nChair, m_nOwner)) return false;
    if (IsBombType(play.cbCardType)) {
        return m_cbCount[m_nOwner] <= kBombKeepOpponent ||
               cbCount - play.cbCardCount <= kBombKeepOwn;
    }
    return true;
}

int CStrongPlayout::Finish(const int nMaxSteps) {
    tagOutCardResult play;
    for (int nStep = 0; nStep < nMaxSteps && m_nWinner < 0; ++nStep) {
        const int nChair = m_nCurrent;
        const bool bLead = m_Turn.cbCardCount == 0;
        const bool bPlay = bLead ? Lead(nChair, play) : Answer(nChair, play);
        Apply(nChair, bPlay ? &play : nullptr);
    }
    return m_nWinner;
}

double CStrongPlayout::Value(const int nMe) const {
    if (m_nWinner < 0) return 0.0;
    const bool bLandWins = m_nWinner == m_nLand;
    int nDoubles = m_nBombs;
    if (bLandWins) {
        bool bSpring = true;
        for (int c = 0; c < LAND_PLAYER_COUNT; ++c) {
            if (c != m_nLand && m_cbTimes[c] != 0) bSpring = false;
        }
        if (bSpring) ++nDoubles;
    } else if (m_cbTimes[m_nLand] == 1) {
        ++nDoubles;
    }
    const double fStake = static_cast<double>(1u << std::min(nDoubles, 20));
    if (nMe == m_nLand) return bLandWins ? 2.0 * fStake : -2.0 * fStake;
    return bLandWins ? -fStake : fStake;
}
