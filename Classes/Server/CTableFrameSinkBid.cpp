// The table game: the deal, calling and snagging the landlord, showing cards.
//
// Calling opens 3 s after the deal at a random chair and goes round once: the
// first call wins, and when all three pass the opener is landlord. The two
// other players may then snag in turn (each snag doubles the stake); the
// calling winner answers only when somebody snagged. The landlord takes the
// bottom cards and decides whether to show his hand (doubling again).

#include <cstdlib>
#include <cstring>

#include "Base/Clock.h"
#include "Server/CTableFrameSink.h"

namespace {

// Turn and start delays below are in milliseconds. The first mover of a phase gets a window of its
// own, separate from the one used for the turns that follow.
constexpr uint32_t kStartCallElapse = 3000;
constexpr uint32_t kCallOpenElapse = 10500;
constexpr uint32_t kCallElapse = 11000;
constexpr uint32_t kSnagOpenElapse = 11000;
constexpr uint32_t kSnagElapse = 10500;
constexpr uint32_t kBrightElapse = 10000;
// Time for the landlord's first play; later turns are timed by GetPlayTurnElapse or kPassElapse.
constexpr uint32_t kPlayOpenElapse = 35500;
constexpr uint32_t kTrusteeElapse = 1500;
constexpr uint32_t kLaiZiExtraElapse = 3000;

// Turn order wraps by modulo: after chair 0 comes 1, then 2, then 0 again.
uint16_t NextChair(const uint16_t wChairID) {
    return static_cast<uint16_t>((wChairID + 1) % LAND_PLAYER_COUNT);
}

}  // namespace

// Prepares one hand and sends it out, then leaves a timer to open the calling. Landlord and
// current player stay invalid until OnStartCallLord.
bool CTableFrameSink::OnEventGameStart() {
    if (m_pITableFrame == nullptr) return false;
    ResetAllData(false);
    KillAllTimers();
    // FinishGame compares this serial before and after concluding, so it must change with every
    // hand that starts.
    ++m_dwHandSerial;

    // The seed comes from the clock, so that a table under manual time deals the
    // same hands on every run. The table's number is spread over the seed's bits, so that
    // tables dealing in the same (or a nearby) millisecond deal different hands.
    const int64_t lSeconds = base::Clock::UnixTime();
    // Only the part below a second is taken here, because the seconds are added separately as
    // milliseconds.
    const uint64_t lMillis = base::Clock::NowMs() % 1000;
    // This seeds the process-wide generator; the bomb count, the wild card and the opening chair
    // are drawn from it afterwards, so changing the order of draws changes the hand a given seed
    // yields.
    srand48(static_cast<long>(lMillis + static_cast<uint64_t>(lSeconds) * 1000 +
                              uint64_t{m_pITableFrame->GetTableID()} * 2654435761u));

    // The two limits may be configured in either order; sorting them keeps the modulus below at 1
    // or more.
    const uint8_t cbLow = m_RoomConfig[0] < m_RoomConfig[1] ? m_RoomConfig[0] : m_RoomConfig[1];
    const uint8_t cbHigh = m_RoomConfig[0] < m_RoomConfig[1] ? m_RoomConfig[1] : m_RoomConfig[0];
    // Both limits are included: with 2 and 5 the draw is 2 + (r % 4), which gives 2 to 5. The cap
    // on the next line then applies.
    unsigned nBombCount = cbLow + static_cast<unsigned>(lrand48() % (cbHigh - cbLow + 1));
    if (nBombCount > CServerLogic::kMaxDealBombCount) nBombCount = CServerLogic::kMaxDealBombCount;
    m_GameLogic.DealCard(m_cbHandCardData, m_cbHandCardCount, m_cbBackCard, m_pITableFrame,
                         m_cbUsePaiKuProbability, static_cast<uint8_t>(nBombCount));

    m_lCellScore = m_pITableFrame->GetCellScore();
    m_wLandUser = INVALID_CHAIR;
    m_wCurrentUser = INVALID_CHAIR;
    // Worked out now but not sent: the bottom cards go to all players only when the snagging ends,
    // and the type may be reset to plain there.
    m_cbBackCardType = m_GameLogic.GetBackCardType(m_cbBackCard);

    const tagGameServiceOption* const pOption = m_pGameServiceOption;
    // Only the classic room plays without a wild card; a missing service option counts as a room
    // with one. Zero is the mark for no wild card throughout.
    if (pOption != nullptr && pOption->wRoomNumber == ROOM_NUMBER_CLASSIC) {
        m_cbLaiZiCard = 0;
    } else {
        m_cbLaiZiCard = CLandLogic::m_cbCardData[lrand48() % NORMAL_CARD_COUNT];
    }
    // Passed on even when it is zero, so that the rules object and m_cbLaiZiCard agree on whether
    // this hand has a wild card.
    m_GameLogic.SetLaiZi(m_cbLaiZiCard);
    m_cbBackCardMultiple = 1;
    m_cbLaiZiMultiple = 1;

    // Robots see every hand and the bottom cards; a player only his own hand.
    for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i) {
        // The record starts zeroed, so whatever a player is not entitled to see, the other hands
        // and the bottom cards, reaches him as zeros.
        CMD_S_SendCard record{};
        record.lCellScore = m_lCellScore;
        IServerUserItem* const pUser = m_pITableFrame->GetServerUserItem(i);
        if (pUser != nullptr && pUser->IsAndroidUser()) {
            std::memcpy(record.cbBackCard, m_cbBackCard, sizeof(record.cbBackCard));
            for (uint16_t j = 0; j < LAND_PLAYER_COUNT; ++j)
                CopyCardArray(record.cbHandCard[j], m_cbHandCardData[j], m_cbHandCardCount[j]);
        } else {
            CopyCardArray(record.cbHandCard[i], m_cbHandCardData[i], m_cbHandCardCount[i]);
        }
        record.dwTotalMultiple = GetTotalMultiple(i);
        SendToChair(i, SUB_S_SEND_CARD, &record, sizeof(record));
    }

    // Sorting comes after sending, so clients receive the cards in dealt order while the table
    // keeps sorted hands.
    for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i)
        m_GameLogic.SortCardList(m_cbHandCardData[i], m_cbHandCardCount[i], SORT_BY_VALUE);
    m_pITableFrame->SetGameStatus(GAME_STATUS_SEND);
    m_pITableFrame->SetGameTimer(TIMER_START_CALL, kStartCallElapse, 1, 0);
    return true;
}

// Sent chair by chair because the total multiple can differ between chairs. Callers update
// m_wLandUser first, since GetTotalMultiple depends on it. An invalid wCallUser marks the opening
// message, and an invalid wNextUser says that calling is over.
void CTableFrameSink::SendCallLord(const uint8_t cbCall, const uint16_t wCallUser,
                                   const uint16_t wNextUser) {
    for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i) {
        CMD_S_CallLord record{};
        record.cbCallLord = cbCall;
        record.wCallUser = wCallUser;
        record.wNextUser = wNextUser;
        record.dwTotalMultiple = GetTotalMultiple(i);
        SendToChair(i, SUB_S_CALL_LORD, &record, sizeof(record));
    }
}

void CTableFrameSink::SendSnagLord(const uint8_t cbSnag, const uint16_t wSnagUser,
                                   const uint16_t wNextUser) {
    for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i) {
        CMD_S_SnagLord record{};
        record.cbSnagLord = cbSnag;
        record.wSnagUser = wSnagUser;
        record.wNextUser = wNextUser;
        record.dwTotalMultiple = GetTotalMultiple(i);
        SendToChair(i, SUB_S_SNAG_LORD, &record, sizeof(record));
    }
}

// Remembers the opener in m_wFirstUser, because OnSubUserCallLord detects a full round by coming
// back to that chair.
void CTableFrameSink::OnStartCallLord() {
    m_pITableFrame->SetGameStatus(GAME_STATUS_CALL);
    m_wFirstUser = static_cast<uint16_t>(lrand48() % LAND_PLAYER_COUNT);
    m_wCurrentUser = m_wFirstUser;
    SendCallLord(0, INVALID_CHAIR, m_wFirstUser);
    SetTurnTimer(m_wCurrentUser, kCallOpenElapse);
}

// One answer in the calling round, from the player or from ActForChair on his behalf. Answers that
// are late or out of turn are ignored and still return true.
bool CTableFrameSink::OnSubUserCallLord(const uint16_t wChairID, const bool bCall) {
    if (m_pITableFrame->GetGameStatus() != GAME_STATUS_CALL) return true;
    if (m_wLandUser != INVALID_CHAIR || wChairID != m_wCurrentUser) return true;
    m_pITableFrame->KillGameTimer(TIMER_TURN);

    const uint16_t wNext = NextChair(wChairID);
    if (bCall) {
        // The first call settles it at once; the remaining chairs are not asked.
        m_wLandUser = wChairID;
    } else if (wNext == m_wFirstUser) {
        m_wLandUser = m_wFirstUser;  // everybody passed
    }
    // While the landlord is open the turn moves on. With opener 2 the order is 2, 0, 1; if chair 1
    // passes, the next chair is 2 again, so chair 2 has just become landlord and nobody is next.
    m_wCurrentUser = m_wLandUser == INVALID_CHAIR ? wNext : INVALID_CHAIR;
    SendCallLord(bCall ? 1 : 0, wChairID, m_wCurrentUser);

    if (m_wLandUser == INVALID_CHAIR) {
        SetTurnTimer(m_wCurrentUser, kCallElapse);
        return true;
    }
    m_pITableFrame->SetGameStatus(GAME_STATUS_SNAG);
    // From here on m_wFirstUser means the winner of the calling, no longer the opener; the end
    // test in OnSubUserSnagLord relies on it.
    m_wFirstUser = m_wLandUser;
    m_wCurrentUser = NextChair(m_wLandUser);
    SendSnagLord(0, INVALID_CHAIR, m_wCurrentUser);
    SetTurnTimer(m_wCurrentUser, kSnagOpenElapse);
    return true;
}

// Handles one snag answer and, on the last one, moves the hand on to the showing phase.
bool CTableFrameSink::OnSubUserSnagLord(const uint16_t wChairID, const bool bSnag) {
    if (m_pITableFrame->GetGameStatus() != GAME_STATUS_SNAG) return true;
    if (m_wLandUser == INVALID_CHAIR || m_wFirstUser == INVALID_CHAIR || wChairID != m_wCurrentUser)
        return true;
    m_pITableFrame->KillGameTimer(TIMER_TURN);
    if (bSnag) {
        // Three chairs can snag at most once each, so this grows by a factor of eight at most. The
        // latest snagger is the landlord for now.
        m_cbSnagMultiple = static_cast<uint8_t>(m_cbSnagMultiple * 2);
        m_wLandUser = wChairID;
    }
    const uint16_t wNext = NextChair(wChairID);
    // Suppose chair 0 won the calling. If 1 and 2 both pass, the round ends after 2, as 0 is still
    // landlord. If 1 or 2 snags, chair 0 is asked once more and his answer ends it.
    const bool bEnded =
        wChairID == m_wFirstUser || (m_wLandUser == m_wFirstUser && wNext == m_wFirstUser);
    m_wCurrentUser = bEnded ? INVALID_CHAIR : wNext;
    SendSnagLord(bSnag ? 1 : 0, wChairID, m_wCurrentUser);
    if (!bEnded) {
        SetTurnTimer(m_wCurrentUser, kSnagElapse);
        return true;
    }

    // The landlord takes the bottom cards.
    std::memcpy(m_cbHandCardData[m_wLandUser] + LAND_NORMAL_COUNT, m_cbBackCard, LAND_BACK_COUNT);
    // Nothing has been played yet, so the hand held LAND_NORMAL_COUNT cards and the bottom cards
    // fill the slots right behind them.
    m_cbHandCardCount[m_wLandUser] = LAND_MAX_COUNT;
    m_GameLogic.SortCardList(m_cbHandCardData[m_wLandUser], LAND_MAX_COUNT, SORT_BY_VALUE);
    // OnSubLordBrightCard accepts an answer only from a chair that is both landlord and current
    // player.
    m_wCurrentUser = m_wLandUser;
    m_pITableFrame->SetGameStatus(GAME_STATUS_BRIGHT);
    // A room multiple below 2 turns off the bonuses of the bottom cards, and clients then see a
    // plain type whatever the cards are.
    if (m_RoomConfig[2] < 2) {
        m_cbBackCardType = BACK_PLAIN;
        m_cbBackCardMultiple = 1;
        m_cbLaiZiMultiple = 1;
    } else {
        m_cbBackCardMultiple = CServerLogic::GetBackCardMulitple(m_cbBackCardType);
        // Several wild cards among the bottom cards count no more than one: the factor is 2 or 1.
        m_cbLaiZiMultiple = m_GameLogic.CountLaziCard(m_cbBackCard, LAND_BACK_COUNT) > 0 ? 2 : 1;
    }
    for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i) {
        CMD_S_BrightCardStart record{};
        record.cbBackCardType = m_cbBackCardType;
        record.cbBackCardMultiple = m_cbBackCardMultiple;
        std::memcpy(record.cbBackCard, m_cbBackCard, sizeof(record.cbBackCard));
        record.wLandUser = m_wLandUser;
        record.dwTotalMultiple = GetTotalMultiple(i);
        SendToChair(i, SUB_S_BRIGHT_START, &record, sizeof(record));
    }
    SetTurnTimer(m_wLandUser, kBrightElapse);
    return true;
}

// Ends the bidding: the landlord's answer opens the play, with him to lead.
bool CTableFrameSink::OnSubLordBrightCard(const uint16_t wChairID, const bool bShow) {
    if (m_pITableFrame->GetGameStatus() != GAME_STATUS_BRIGHT) return true;
    if (wChairID != m_wLandUser || wChairID != m_wCurrentUser) return true;
    m_pITableFrame->KillGameTimer(TIMER_TURN);
    // Set before the loop so that the multiples sent below already contain the doubling.
    if (bShow) m_cbBrightMultiple = 2;
    for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i) {
        CMD_S_LordBrightCard record{};
        record.cbLaiZiCard = m_cbLaiZiCard;
        record.cbLaiZiMultiple = m_cbLaiZiMultiple;
        record.dwTotalMultiple = GetTotalMultiple(i);
        // The helper fills in the hand and returns the number of bytes to send, which is used
        // instead of sizeof(record).
        const uint16_t wSize = SetLordBrightHand(record, bShow, m_cbHandCardData[m_wLandUser],
                                                 m_cbHandCardCount[m_wLandUser]);
        SendToChair(i, SUB_S_LORD_BRIGHT_CARD, &record, wSize);
    }
    m_wCurrentUser = m_wLandUser;
    m_pITableFrame->SetGameStatus(GAME_STATUS_PLAY);
    // A landlord already in the table's trustee gets 1500 ms, any other 35500 ms; with a wild card
    // in the hand these become 4500 and 38500.
    uint32_t dwElapse = m_cbTrustee[m_wLandUser] == TRUST_SERVER ? kTrusteeElapse : kPlayOpenElapse;
    if (m_cbLaiZiCard != 0) dwElapse += kLaiZiExtraElapse;
    SetTurnTimer(m_wLandUser, dwElapse);
    return true;
}

// Turns the seconds shown to clients into a timer with half a second of slack: 30 gives 30500 ms.
// A chair in the table's trustee gets 1500 ms whatever was shown.
uint32_t CTableFrameSink::GetPlayTurnElapse(const uint16_t wChairID,
                                            const uint8_t cbSeconds) const {
    if (IsValidChair(wChairID) && m_cbTrustee[wChairID] == TRUST_SERVER) return kTrusteeElapse;
    return static_cast<uint32_t>(cbSeconds) * 1000 + 500;
}
