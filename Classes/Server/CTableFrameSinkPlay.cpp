// The table game: play and pass, trustee, time-outs, off-line players, gifts,
// props and table tasks.
//
// A play is taken only when every card is a card the player holds (a wild card
// may come as a substitute for the rank it stands for), no card comes twice,
// and the cards are the claimed type by the wild-card rules and beat the turn.
// What goes on the table and to the players is the play as the table reads it.

#include <cstdlib>
#include <cstring>

#include "Server/CTableFrameSink.h"

namespace {

// The 30 seconds shown to clients plus half a second of slack, the same sum that GetPlayTurnElapse
// makes.
constexpr uint32_t kPassElapse = 30500;
constexpr uint8_t kPassSeconds = 30;
constexpr uint32_t kOfflineElapse = 5000;
constexpr uint8_t kMaxLaiZiCount = 4;

// Task ids of the card types 4 to 16.
constexpr uint8_t kCardTypeTask[] = {1, 1, 0, 0, 2, 3, 6, 6, 6, 4, 4, 4, 5};
// The task table starts at this type, so a card type is reduced by it before indexing.
constexpr uint8_t kFirstTaskType = TYPE_THREE_TAKE_ONE;

// A natural card of the deck: value 1-13 in colours 0-3, or a joker.
bool IsNaturalCard(const uint8_t cbCard) {
    if (cbCard == CARD_SMALL_JOKER || cbCard == CARD_BIG_JOKER) return true;
    const uint8_t cbValue = cbCard & MASK_VALUE;
    // A value of 0 is refused, so an empty hand slot or a zero byte never passes as a card.
    // VerifyOutCard relies on this when it crosses off cards with 0.
    return (cbCard & MASK_SUBSTITUTE) == 0 && (cbCard & MASK_COLOR) <= 0x30 && cbValue >= 1 &&
           cbValue <= 13;
}

}  // namespace

// Checks a play without changing the table, and fills play and cbOriginal for the caller, who uses
// them only when the result is true. Cheap range checks come first, because the later steps index
// and copy by these numbers.
bool CTableFrameSink::VerifyOutCard(const uint16_t wChairID, const uint8_t cbCardType,
                                    const uint8_t cbCardCount, const uint8_t cbCardData[],
                                    tagOutCardResult& play,
                                    uint8_t cbOriginal[MAX_CARD_COUNT]) const {
    if (!IsValidChair(wChairID) || cbCardData == nullptr) return false;
    if (cbCardType < TYPE_SINGLE || cbCardType > TYPE_ROCKET) return false;
    // All buffers here hold MAX_CARD_COUNT cards, so the count must be limited before the copies
    // below.
    if (cbCardCount == 0 || cbCardCount > MAX_CARD_COUNT) return false;
    if (cbCardCount > m_cbHandCardCount[wChairID]) return false;

    // Every byte a card, a substitute only of a wild card while one is set.
    const bool bLaiZi = m_cbLaiZiCard != 0;
    for (uint8_t i = 0; i < cbCardCount; ++i) {
        const uint8_t cbCard = cbCardData[i];
        // A substitute must still be a natural card once its mark is removed, and it is refused
        // altogether in a hand without a wild card.
        if ((cbCard & MASK_SUBSTITUTE) != 0) {
            if (!bLaiZi || !IsNaturalCard(static_cast<uint8_t>(cbCard & ~MASK_SUBSTITUTE)))
                return false;
        } else if (!IsNaturalCard(cbCard)) {
            return false;
        }
    }
    // From here on cbOriginal holds the cards as they lie in the hand, while cbCardData keeps the
    // sender's reading for the type check.
    m_GameLogic.GetOriginalCard(cbCardData, cbCardCount, cbOriginal);

    // No card twice, at most four wild cards, and each one held (card by card).
    uint8_t cbHand[MAX_CARD_COUNT];
    // A copy, so that cards can be crossed off while a refused play leaves the real hand
    // untouched.
    std::memcpy(cbHand, m_cbHandCardData[wChairID], MAX_CARD_COUNT);
    const uint8_t cbHandCount = m_cbHandCardCount[wChairID];
    uint8_t cbLaiZiCount = 0;
    for (uint8_t i = 0; i < cbCardCount; ++i) {
        // Checked again after the conversion, since these are the cards that will be matched with
        // the hand and removed from it.
        if (!IsNaturalCard(cbOriginal[i])) return false;
        if (bLaiZi && m_GameLogic.IsLaiZiCard(cbOriginal[i]) && ++cbLaiZiCount > kMaxLaiZiCount)
            return false;
        bool bHeld = false;
        for (uint8_t j = 0; j < cbHandCount; ++j) {
            if (cbHand[j] == cbOriginal[i]) {
                // Crossing off makes each card count once: if the same card is sent twice, the
                // second search finds a 0 in its place and the play is refused.
                cbHand[j] = 0;
                bHeld = true;
                break;
            }
        }
        if (!bHeld) return false;
    }

    // The play as the table puts it down (the sender's reading of the wild cards when
    // the rules take it), and it must beat the turn.
    tagOutCardResult sent{};
    sent.cbCardType = cbCardType;
    sent.cbCardCount = cbCardCount;
    std::memcpy(sent.cbResultCard, cbCardData, cbCardCount);
    if (!m_GameLogic.GetTablePlay(sent, play)) return false;
    // On an empty turn any valid play may lead. Otherwise the comparison uses the table's reading
    // of the cards, not the bytes as sent.
    return m_cbTurnCardCount == 0 ||
           m_GameLogic.CompareCard(m_cbTurnCardData, m_cbTurnCardCount, m_cbTurnCardType,
                                   play.cbResultCard, play.cbCardCount, cbCardType);
}

// Carries out one play: verify, take the cards, update the turn and the counters, tell everyone,
// then end the hand or start the next turn. A refused play returns false and leaves the turn as it
// was.
bool CTableFrameSink::OnSubUserOutCard(const uint16_t wChairID, const uint8_t cbCardType,
                                       const uint8_t cbCardCount, const uint8_t cbCardData[]) {
    if (!IsValidChair(wChairID)) return false;
    if (m_pITableFrame->GetGameStatus() != GAME_STATUS_PLAY || wChairID != m_wCurrentUser)
        return false;
    tagOutCardResult play{};
    uint8_t cbOriginal[MAX_CARD_COUNT] = {};
    if (!VerifyOutCard(wChairID, cbCardType, cbCardCount, cbCardData, play, cbOriginal))
        return false;

    // Take the cards from the hand (all are held, checked above; the order is kept).
    if (!m_GameLogic.SafeRemoveCard(cbOriginal, cbCardCount, m_cbHandCardData[wChairID],
                                    m_cbHandCardCount[wChairID]))
        return false;
    // The hand now ends at cbLeft; OnGameEndNormal recognises the landlord's win by this count
    // being 0.
    const uint8_t cbLeft = static_cast<uint8_t>(m_cbHandCardCount[wChairID] - cbCardCount);
    m_cbHandCardCount[wChairID] = cbLeft;
    // Stopped only once the play is accepted, so a refused attempt gains the player no extra time.
    m_pITableFrame->KillGameTimer(TIMER_TURN);

    // Must run before the turn is overwritten below, as it needs to know whose cards have just
    // been beaten.
    if (m_cbTurnCardCount != 0 && IsValidChair(m_wTurnWiner) && wChairID != m_wLandUser)
        RandSendFlower(m_wTurnWiner, wChairID);

    // The play becomes the turn.
    m_cbTurnCardType = cbCardType;
    m_cbTurnCardCount = play.cbCardCount;
    CopyCardArray(m_cbTurnCardData, play.cbResultCard, play.cbCardCount);
    m_wTurnWiner = wChairID;
    // OnGameEndNormal reads this count to detect spring, and IsUsePropEnable to refuse a times
    // card after the first play. It stops at 255 instead of wrapping to 0, which would look like a
    // chair that never played.
    if (m_cbOutCardTimes[wChairID] < 0xFF) ++m_cbOutCardTimes[wChairID];
    for (uint8_t i = 0; i < cbCardCount; ++i) {
        if (m_cbPlayedCount[wChairID] < LAND_MAX_COUNT)
            m_cbPlayedCard[wChairID][m_cbPlayedCount[wChairID]++] = cbOriginal[i];
        // Wild cards are counted under an index of their own, not under their natural rank. This
        // table is what the card counter prop later shows.
        const uint8_t cbIndex = m_GameLogic.IsLaiZiCard(cbOriginal[i])
                                    ? m_GameLogic.GetLaiZiIndex()
                                    : CLandLogic::GetCardIndex(cbOriginal[i]);
        if (cbIndex < LAND_RANK_COUNT && m_cbOutCardsInfo[cbIndex] < 0xFF)
            ++m_cbOutCardsInfo[cbIndex];
    }
    // These counters feed GetTotalMultiple, so they must be raised before the records below are
    // filled: the message about a bomb already carries its doubling.
    switch (cbCardType) {
        case TYPE_HARD_BOMB:
            ++m_cbHardBombCount;
            break;
        case TYPE_SOFT_BOMB:
            ++m_cbSoftBombCount;
            break;
        case TYPE_ROCKET:
            m_bRocketOut = true;
            break;
        case TYPE_WILD_BOMB:
            m_bLaiZiBombOut = true;
            break;
        default:
            break;
    }

    uint8_t cbSeconds = 0;
    if (cbLeft > 0) {
        m_wCurrentUser = static_cast<uint16_t>((wChairID + 1) % LAND_PLAYER_COUNT);
        cbSeconds = GetOutCardTime(cbCardType);
    } else {
        // With the hand empty nobody is next, which tells clients that the play ended the hand and
        // blocks further plays.
        m_wCurrentUser = INVALID_CHAIR;
    }
    for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i) {
        CMD_S_OutCard record{};
        record.cbTimeLeft = cbSeconds;
        record.cbCardType = cbCardType;
        record.wOutCardUser = wChairID;
        record.wNextUser = m_wCurrentUser;
        record.dwTotalMultiple = GetTotalMultiple(i);
        // The message is only as long as the helper reports, which is why the size is not
        // sizeof(record).
        const uint16_t wSize = SetOutCardData(record, play.cbResultCard, play.cbCardCount);
        SendToChair(i, SUB_S_OUT_CARD, &record, wSize);
    }
    UpdateCardTask(wChairID, cbCardType);

    if (cbLeft == 0) {
        // Return straight after this call: settling may already have begun a new hand, and
        // starting a turn timer here would disturb it.
        OnEventGameEnd(wChairID, nullptr, GER_NORMAL);
        return true;
    }
    SetTurnTimer(m_wCurrentUser, GetPlayTurnElapse(m_wCurrentUser, cbSeconds));
    return true;
}

// Passing out of turn or with nothing on the table is ignored, so a player who has the lead must
// play a card.
bool CTableFrameSink::OnSubUserPassCard(const uint16_t wChairID) {
    if (m_pITableFrame->GetGameStatus() != GAME_STATUS_PLAY) return true;
    if (wChairID != m_wCurrentUser || m_cbTurnCardCount == 0) return true;
    m_pITableFrame->KillGameTimer(TIMER_TURN);
    m_wCurrentUser = static_cast<uint16_t>((wChairID + 1) % LAND_PLAYER_COUNT);
    // If chair 1 played and chairs 2 and 0 pass, the turn is back at chair 1. Nobody beat him, so
    // the table is cleared and he may lead with any type.
    if (m_wCurrentUser == m_wTurnWiner) {
        m_cbTurnCardType = 0;
        m_cbTurnCardCount = 0;
        std::memset(m_cbTurnCardData, 0, sizeof(m_cbTurnCardData));
    }
    CMD_S_PassCard record{};
    record.wPassUser = wChairID;
    record.wNextUser = m_wCurrentUser;
    record.cbNewTurn = m_cbTurnCardCount == 0 ? 1 : 0;
    record.cbTimeLeft = kPassSeconds;
    SendToAll(SUB_S_PASS_CARD, &record, sizeof(record));
    // A chair in the table's trustee gets 1500 ms, any other the full 30500 ms.
    SetTurnTimer(m_wCurrentUser, m_cbTrustee[m_wCurrentUser] == TRUST_SERVER
                                     ? GetPlayTurnElapse(m_wCurrentUser, kPassSeconds)
                                     : kPassElapse);
    return true;
}

// Changes the trustee state and tells everyone. bByTable is true when a time-out handler calls;
// that handler makes the move itself, so acting here too would play twice.
bool CTableFrameSink::OnSubUserTrustee(const uint16_t wChairID, const uint8_t cbTrustee,
                                       const bool bByTable) {
    if (!IsValidChair(wChairID) || cbTrustee > TRUST_SERVER) return false;
    // Repeating the present state sends no message and triggers no move.
    if (m_cbTrustee[wChairID] == cbTrustee) return true;
    m_cbTrustee[wChairID] = cbTrustee;
    CMD_S_UserTrustee record{};
    record.wChairID = wChairID;
    record.cbTrustee = cbTrustee;
    SendToAll(SUB_S_USER_TRUSTEE, &record, sizeof(record));

    if (bByTable || cbTrustee != TRUST_SERVER || wChairID != m_wCurrentUser) return true;
    // The player handed his turn to the table: answered at once, as his time-out
    // would be, but not counted as one.
    ActForChair(wChairID);
    return true;
}

// Gives the default answer for the present phase: no call, no snag, hand not shown, or a move by
// OnSystemOutCard. It goes through the same methods as a player's own answer, so their checks of
// turn and status apply here too.
void CTableFrameSink::ActForChair(const uint16_t wChairID) {
    switch (m_pITableFrame->GetGameStatus()) {
        case GAME_STATUS_CALL:
            OnSubUserCallLord(wChairID, false);
            break;
        case GAME_STATUS_SNAG:
            OnSubUserSnagLord(wChairID, false);
            break;
        case GAME_STATUS_BRIGHT:
            OnSubLordBrightCard(wChairID, false);
            break;
        case GAME_STATUS_PLAY:
            OnSystemOutCard(wChairID);
            break;
        default:
            break;
    }
}

// Passes whenever there is something to beat and otherwise leads a single card, so the chair never
// stalls the table.
void CTableFrameSink::OnSystemOutCard(const uint16_t wChairID) {
    if (!IsValidChair(wChairID) || wChairID != m_wCurrentUser) return;
    if (m_cbTurnCardCount != 0) {
        OnSubUserPassCard(wChairID);
        return;
    }
    const uint8_t cbCount = m_cbHandCardCount[wChairID];
    if (cbCount == 0) return;
    // Takes the last card of the sorted hand. It is copied to a local because OnSubUserOutCard
    // changes the hand while still reading the cards passed in.
    const uint8_t cbCard = m_cbHandCardData[wChairID][cbCount - 1];
    OnSubUserOutCard(wChairID, TYPE_SINGLE, 1, &cbCard);
}

// The turn must still belong to the chair, so a timer that fires after the turn has moved on has
// no effect.
void CTableFrameSink::OnSystemTimeOut(const uint16_t wChairID) {
    if (!IsValidChair(wChairID) || wChairID != m_wCurrentUser) return;
    // A play time-out is counted and puts the chair into the table's trustee.
    if (m_pITableFrame->GetGameStatus() == GAME_STATUS_PLAY &&
        m_cbTrustee[wChairID] != TRUST_SERVER) {
        // Counted only on entering the trustee; the quick turns that follow add nothing to the
        // count.
        if (m_cbTimeOutCount[wChairID] < 0xFF) ++m_cbTimeOutCount[wChairID];
        OnSubUserTrustee(wChairID, TRUST_SERVER, true);
    }
    ActForChair(wChairID);
}

// Gives a player who drops out during play five seconds to return before the table takes over. In
// other phases nothing is started, and the ordinary turn timer answers for him.
bool CTableFrameSink::OnActionUserOffLine(const uint16_t wChairID, IServerUserItem*) {
    if (m_pITableFrame == nullptr || !IsValidChair(wChairID)) return false;
    if (m_pITableFrame->GetGameStatus() != GAME_STATUS_PLAY) return true;
    // A second report while the timer runs must not restart the five seconds.
    if (m_cbTrustee[wChairID] == TRUST_SERVER || m_bOffLine[wChairID]) return true;
    m_bOffLine[wChairID] = true;
    // Each chair has its own timer id, so several players can be off-line at the same time.
    m_pITableFrame->SetGameTimer(TIMER_OFFLINE + wChairID, kOfflineElapse, 1, wChairID);
    return true;
}

// Stops the pending takeover only. A trustee state already set is left alone and has to be ended
// through OnSubUserTrustee.
bool CTableFrameSink::OnActionUserReConnect(const uint16_t wChairID, IServerUserItem*) {
    if (m_pITableFrame == nullptr || !IsValidChair(wChairID)) return false;
    m_bOffLine[wChairID] = false;
    m_pITableFrame->KillGameTimer(TIMER_OFFLINE + wChairID);
    return true;
}

// Runs when the five seconds are over and checks everything again, because the player may have
// returned or the hand may have ended meanwhile.
void CTableFrameSink::OnUserOffline(const uint16_t wChairID) {
    if (!IsValidChair(wChairID)) return;
    m_pITableFrame->KillGameTimer(TIMER_OFFLINE + wChairID);
    if (!m_bOffLine[wChairID] || m_cbTrustee[wChairID] == TRUST_SERVER ||
        m_pITableFrame->GetGameStatus() != GAME_STATUS_PLAY)
        return;
    if (m_cbTimeOutCount[wChairID] < 0xFF) ++m_cbTimeOutCount[wChairID];
    OnSubUserTrustee(wChairID, TRUST_SERVER, true);
    // The table moves at once only if it is his turn; otherwise the trustee state shortens his
    // next turn.
    if (wChairID == m_wCurrentUser) OnSystemOutCard(wChairID);
}

// Lets robots of chance comment on a farmer's play: the gift depends on whether he beat the
// landlord or his own partner. A play by the landlord brings none.
void CTableFrameSink::RandSendFlower(const uint16_t wBeatenUser, const uint16_t wChairID) {
    if (!IsValidChair(m_wLandUser) || wChairID == m_wLandUser || !IsValidChair(wBeatenUser)) return;
    // The three chair numbers add up to 3, so with landlord 0 and chair 2 the partner is 3 - 0 - 2
    // = 1.
    const uint16_t wPartner = static_cast<uint16_t>(3 - m_wLandUser - wChairID);
    if (wBeatenUser == m_wLandUser) {
        // The remainders 0 to 29 out of 100 pass, a chance of about 30 percent.
        if (lrand48() % 100 <= 29)
            m_pITableFrame->SendFlower(wPartner, wChairID, GIFT_FLOWER, 1, true);
    } else if (wBeatenUser == wPartner) {
        // Beating one's partner may bring an egg from him and a flower from the landlord. The two
        // draws are separate, so both, one or neither may be sent.
        if (lrand48() % 100 <= 29)
            m_pITableFrame->SendFlower(wPartner, wChairID, GIFT_EGG, 1, true);
        if (lrand48() % 100 <= 29)
            m_pITableFrame->SendFlower(m_wLandUser, wChairID, GIFT_FLOWER, 1, true);
    }
}

// Types below the first table entry have no task, and an entry of 0 means the same for a type
// within the table.
void CTableFrameSink::UpdateCardTask(const uint16_t wChairID, const uint8_t cbCardType) {
    if (cbCardType < kFirstTaskType || cbCardType > TYPE_ROCKET) return;
    const uint8_t cbTask = kCardTypeTask[cbCardType - kFirstTaskType];
    if (cbTask != 0) m_pITableFrame->UpdateGameTask(wChairID, TASK_KIND_GAME, cbTask);
}

// ---- Props ----

bool CTableFrameSink::IsUsePropEnable(IServerUserItem* const pIServerUserItem,
                                      const uint32_t dwPropID, uint32_t, IServerUserItem*) const {
    if (m_pITableFrame == nullptr || pIServerUserItem == nullptr) return false;
    if (dwPropID != PROP_TIMES_CARD_2 && dwPropID != PROP_TIMES_CARD_4 &&
        dwPropID != PROP_TIMES_CARD_8 && dwPropID != PROP_CARD_COUNTER)
        return false;
    // The user must be the one this table has in that chair and must be playing, so a prop cannot
    // be used on behalf of another seat.
    const uint16_t wChairID = pIServerUserItem->GetChairID();
    if (!IsValidChair(wChairID) || !pIServerUserItem->IsPlaying() ||
        m_pITableFrame->GetServerUserItem(wChairID) != pIServerUserItem)
        return false;
    const uint8_t cbStatus = m_pITableFrame->GetGameStatus();
    if (dwPropID == PROP_CARD_COUNTER) return cbStatus == GAME_STATUS_PLAY;
    // A times card may be used once per hand, and only before the chair's own first play. Until
    // then the stake can still be raised, even if others have already played.
    return cbStatus != GAME_STATUS_FREE && m_cbOutCardTimes[wChairID] == 0 &&
           m_cbTimesValue[wChairID] == 0;
}

bool CTableFrameSink::OnEventUsePropSuccessed(IServerUserItem* const pIServerUserItem,
                                              const uint32_t dwPropID, const uint32_t dwCount,
                                              IServerUserItem* const pITargetUserItem) {
    // The conditions are checked again, since the table may have moved on between the request and
    // its success.
    if (!IsUsePropEnable(pIServerUserItem, dwPropID, dwCount, pITargetUserItem)) return false;
    const uint16_t wChairID = pIServerUserItem->GetChairID();
    if (dwPropID == PROP_CARD_COUNTER) {
        CMD_S_OutCardsInfo record{};
        std::memcpy(record.cbOutCardCount, m_cbOutCardsInfo, sizeof(record.cbOutCardCount));
        SendToChair(wChairID, SUB_S_OUT_CARDS_INFO, &record, sizeof(record));
        return true;
    }
    m_cbTimesValue[wChairID] =
        dwPropID == PROP_TIMES_CARD_2 ? 2 : (dwPropID == PROP_TIMES_CARD_4 ? 4 : 8);
    // Every chair is told its own new total: a landlord's card raises all three, while a farmer's
    // raises his own and the landlord's sum once the landlord is known.
    for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i) {
        CMD_S_TimesCard record{};
        record.cbTimes = m_cbTimesValue[wChairID];
        record.wChairID = wChairID;
        record.dwTotalMultiple = GetTotalMultiple(i);
        SendToChair(i, SUB_S_TIMES_CARD, &record, sizeof(record));
    }
    return true;
}
