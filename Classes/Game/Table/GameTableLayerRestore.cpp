// Restoring a table from its scene record after entering or reconnecting.

#include <algorithm>

#include "Engine/MenuItem.h"
#include "Engine/Sprite.h"
#include "Game/Cards/BackCardLayer.h"
#include "Game/Cards/HandCardLayer.h"
#include "Game/Cards/OutCardLayer.h"
#include "Game/Panels/GameRecordLayer.h"
#include "Game/Table/GameTableLayer.h"
#include "Game/Table/ITableSceneLink.h"
#include "Game/Table/TablePictures.h"

namespace {
template <typename T>
bool Read(const void* const pData, const uint16_t wSize, T& out) {
    return ReadGameRecord(pData, wSize, out);
}
}  // namespace

bool GameTableLayer::onSubGameStatus(const uint8_t cbStatus, const void* const pData,
                                     const uint16_t wDataSize) {
    // A free table takes this early path and returns before the round reset and the second switch,
    // so it needs neither a valid own chair nor a hand.
    if (cbStatus == GAME_STATUS_FREE) {
        CMD_S_StatusFree rec{};
        if (!Read(pData, wDataSize, rec)) return false;
        doSetGameTableTip(true, 1200);
        for (int v = 0; v < 3; ++v)
            if (engine::Node* pile = node("sprDealingCard" + std::to_string(v)))
                pile->setVisible(false);
        setBaseLabel(rec.lCellScore);
        setMultipleLabel(rec.dwTotalMultiple);
        return true;
    }
    // All four records live at function scope because hand and counts point into the one that was
    // read, and the second switch reads more of its fields. Moving a record into its case would
    // leave those pointers dangling.
    CMD_S_StatusSend send{};
    CMD_S_StatusCall call{};
    CMD_S_StatusBright bright{};
    CMD_S_StatusPlay play{};
    const uint8_t* hand = nullptr;
    const uint8_t* counts = nullptr;
    uint8_t times = 0;
    uint32_t multiple = 1;
    int32_t cell = 1;
    // This first switch reads and validates. A failed read or an unknown status returns false
    // while the table still stands as it was; members change from the reset below onward.
    switch (cbStatus) {
        case GAME_STATUS_SEND:
            if (!Read(pData, wDataSize, send)) return false;
            hand = send.cbHandCard, times = send.cbTimesValue, multiple = send.dwTotalMultiple,
            cell = send.lCellScore;
            break;
        case GAME_STATUS_CALL:
        case GAME_STATUS_SNAG:
            if (!Read(pData, wDataSize, call)) return false;
            hand = call.cbHandCard, counts = call.cbHandCardCount, times = call.cbTimesValue,
            multiple = call.dwTotalMultiple, cell = call.lCellScore;
            break;
        case GAME_STATUS_BRIGHT:
            if (!Read(pData, wDataSize, bright)) return false;
            hand = bright.cbHandCard, counts = bright.cbHandCardCount, times = bright.cbTimesValue,
            multiple = bright.dwTotalMultiple, cell = bright.lCellScore;
            break;
        case GAME_STATUS_PLAY:
            if (!Read(pData, wDataSize, play)) return false;
            hand = play.cbHandCard, counts = play.cbHandCardCount, times = play.cbTimesValue,
            multiple = play.dwTotalMultiple, cell = play.lCellScore;
            break;
        default:
            return false;
    }
    // The own chair indexes m_cbHandCounts and the record's trustee array further down, so a chair
    // out of range must stop here, before anything is reset.
    if (m_nOwnChair >= LAND_PLAYER_COUNT) return false;

    // The reset has to come before the record's values are stored, or it would wipe them.
    resetAllData(false);
    resetInterface();
    stopDealing();
    stopDecisionTimers();
    doSetGameTableTip(true, 1204, 0xFFFF, true);
    m_nTimesCard = times;
    setBaseLabel(cell);
    setMultipleLabel(multiple);
    // Dealing has no counts in its branch, so counts is null and each chair gets
    // LAND_NORMAL_COUNT. Counts from a record are capped at LAND_MAX_COUNT.
    for (int c = 0; c < LAND_PLAYER_COUNT; ++c)
        m_cbHandCounts[c] =
            counts != nullptr ? std::min<uint8_t>(counts[c], LAND_MAX_COUNT) : LAND_NORMAL_COUNT;
    std::copy(hand, hand + LAND_MAX_COUNT, m_cbOwnHand);
    // The own count is what the record's own hand holds.
    uint8_t own = 0;
    while (own < LAND_MAX_COUNT && m_cbOwnHand[own] != 0) ++own;
    // Cards sit at the front of the hand and a zero ends them: three cards followed by zeros give
    // own = 3, and a full hand stops at LAND_MAX_COUNT. This value replaces the count stored for
    // the own chair, and must do so before the surplus counters are refreshed.
    m_cbHandCounts[m_nOwnChair] = own;
    for (int c = 0; c < LAND_PLAYER_COUNT; ++c) doSetUserSurplusCard(c);
    const uint8_t backs[3] = {0, 0, 0};

    // Reads m_nLordChair at the moment of the call, so a branch has to set the lord first. With
    // 0xFFFF, meaning no valid lord, the three badges are hidden.
    const auto badges = [this] {
        for (int v = 0; v < 3; ++v) {
            if (auto* badge =
                    dynamic_cast<engine::Sprite*>(node("sprGameIdentity" + std::to_string(v)))) {
                badge->setPicture(TablePictures::identity(chairOf(v) == m_nLordChair));
                badge->setVisible(m_nLordChair != 0xFFFF);
            }
        }
    };
    switch (cbStatus) {
        case GAME_STATUS_SEND:
            m_cbPhase = PHASE_DEALING;
            drawOwnHand(false);
            m_pBack->pushBackCard(backs, 3, 0, true, false);
            break;
        case GAME_STATUS_CALL:
        // Calling and robbing share one record and one flow; bCall picks the phase, the panel,
        // buttons 0 and 1 or 2 and 3, the timeout callback and the tip. The panel and its
        // ten-second timer open if the turn is the own chair's; another valid chair gets a tip
        // instead.
        case GAME_STATUS_SNAG: {
            const bool bCall = cbStatus == GAME_STATUS_CALL;
            m_cbPhase = bCall ? PHASE_CALL_LORD : PHASE_ROB_LORD;
            drawOwnHand(false);
            m_pBack->pushBackCard(backs, 3, 0, false, false);
            m_wCurrentUser = call.wCurrentUser;
            if (m_wCurrentUser == m_nOwnChair) {
                showPanel(bCall ? "CallLordPanel" : "RobLordPanel", true);
                setSpriteMenuStatus(decisionButton(bCall ? 0 : 2), 0);
                setSpriteMenuStatus(decisionButton(bCall ? 1 : 3), 0);
                if (bCall)
                    startTimer("callTimer", 10, &GameTableLayer::onCallLordTimeOutCallback);
                else
                    startTimer("robTimer", 10, &GameTableLayer::onSnagLordTimeOutCallback);
            } else if (m_wCurrentUser < LAND_PLAYER_COUNT) {
                doSetGameTableTip(true, bCall ? 1201 : 1202, m_wCurrentUser);
            }
            showClock(viewOf(m_wCurrentUser), 10);
            break;
        }
        case GAME_STATUS_BRIGHT:
            m_cbPhase = PHASE_BRIGHT_CARD;
            // A lord chair outside the table becomes 0xFFFF. The own chair has passed the range
            // check above, so the two cannot match and the decision panel stays closed when there
            // is no lord.
            m_nLordChair = bright.wLandUser < LAND_PLAYER_COUNT ? bright.wLandUser : 0xFFFF;
            m_wCurrentUser = static_cast<uint16_t>(m_nLordChair);
            badges();
            drawOwnHand(false);
            std::copy(std::begin(bright.cbBackCard), std::end(bright.cbBackCard), m_cbBottomCards);
            m_pBack->pushBackCard(m_cbBottomCards, 3, 0, false, false);
            if (m_nLordChair == m_nOwnChair) {
                showPanel("BrightCardPanel", true);
                setSpriteMenuStatus(decisionButton(4), 0);
                setSpriteMenuStatus(decisionButton(5), 0);
                startTimer("brightTimer", 5, &GameTableLayer::onBrightCardTimeOutCallback);
            } else if (m_nLordChair != 0xFFFF) {
                doSetGameTableTip(true, 1203, m_nLordChair);
            }
            showClock(viewOf(m_nLordChair), 5);
            break;
        case GAME_STATUS_PLAY: {
            // The wild card goes in before the sort, the bottom cards and the last play, since
            // each of these uses it. Zero or an invalid card leaves it as the reset left it.
            if (play.cbLaiZiCard != 0 && CLandLogic::IsValidCard(play.cbLaiZiCard)) {
                m_cbWildCard = play.cbLaiZiCard;
                m_Logic.SetLaiZi(m_cbWildCard);
            }
            m_nLordChair = play.wLandUser < LAND_PLAYER_COUNT ? play.wLandUser : 0xFFFF;
            badges();
            const bool bLord = m_nLordChair == m_nOwnChair;
            // A hand below its starting size means this player has already played. A lord one card
            // short of LAND_MAX_COUNT gets PHASE_PLAYED, while another player still holding
            // LAND_NORMAL_COUNT cards gets PHASE_PLAYING.
            m_cbPhase =
                own < (bLord ? LAND_MAX_COUNT : LAND_NORMAL_COUNT) ? PHASE_PLAYED : PHASE_PLAYING;
            m_Logic.SortCardList(m_cbOwnHand, own, SORT_BY_VALUE_WILD_FIRST);
            std::copy(std::begin(play.cbBackCard), std::end(play.cbBackCard), m_cbBottomCards);
            m_pBack->pushBackCard(m_cbBottomCards, 3, m_cbWildCard, false, false);
            // A zero first card means there are no shown cards, and the viewer button is left
            // alone. Otherwise they are counted up to the first zero, as with the own hand.
            if (play.cbLandCard[0] != 0 && m_nLordChair != 0xFFFF) {
                std::copy(std::begin(play.cbLandCard), std::end(play.cbLandCard),
                          m_cbLordShownCards);
                m_cbLordShownCount = 0;
                while (m_cbLordShownCount < LAND_MAX_COUNT &&
                       m_cbLordShownCards[m_cbLordShownCount] != 0)
                    ++m_cbLordShownCount;
                if (auto* viewer = dynamic_cast<engine::MenuItem*>(node("menuLordBrightCard"))) {
                    viewer->setVisible(true);
                    viewer->setEnabled(true);
                }
                if (isPanelVisible("LordHandCardPanel")) drawLordViewer();
            }
            m_cbTrusteeMode =
                play.cbTrustee[m_nOwnChair] == TRUST_SERVER ? TRUST_SERVER : TRUST_NONE;
            auto* stop = dynamic_cast<engine::MenuItem*>(node("menuGameStopTrust"));
            auto* icon = dynamic_cast<engine::MenuItem*>(node("menuGameTopIcon1"));
            if (stop != nullptr) {
                stop->setVisible(m_cbTrusteeMode == TRUST_SERVER);
                stop->setEnabled(m_cbTrusteeMode == TRUST_SERVER);
            }
            if (icon != nullptr) icon->setEnabled(m_cbTrusteeMode != TRUST_SERVER);
            drawOwnHand(false);
            // Graying follows drawOwnHand so that it applies to the cards just drawn.
            if (m_cbTrusteeMode == TRUST_SERVER) m_pHand->grayAllCard();
            m_cbTurnCount = std::min<uint8_t>(play.cbTurnCardCount, LAND_MAX_COUNT);
            m_cbTurnType = play.cbTurnCardType;
            std::copy(play.cbTurnCardData, play.cbTurnCardData + m_cbTurnCount, m_cbTurnCards);
            // No cards in the turn means a fresh lead: the type is cleared too, and the tip goes
            // to the turn's winner if that chair is valid.
            if (m_cbTurnCount == 0) {
                m_cbTurnType = 0;
                if (play.wTurnWiner < LAND_PLAYER_COUNT)
                    doSetGameUserTips(true, 1106, play.wTurnWiner, false);
            } else {
                m_nLastOutUser = play.wTurnWiner;
                const int tv = viewOf(play.wTurnWiner);
                if (tv >= 0)
                    m_pOut[static_cast<size_t>(tv)]->pushOutCard(
                        m_cbTurnCards, m_cbTurnCount, m_cbWildCard, play.wTurnWiner == m_nLordChair,
                        m_cbTurnType);
            }
            m_wCurrentUser = play.wCurrentUser;
            const int cv = viewOf(m_wCurrentUser);
            // Runs after the push above, so if the player to move also made the last play, those
            // cards are cleared as well.
            if (cv >= 0) m_pOut[static_cast<size_t>(cv)]->resetInterface();
            if (m_wCurrentUser == m_nOwnChair) {
                // With m_cbTurnCount 0 the player leads and the panel gets (true, false); with 3
                // cards to beat it gets (false, true). The search comes last, once the turn's
                // cards, count and type are in place.
                const bool bLead = m_cbTurnCount == 0;
                showOperatePanel(bLead, !bLead, play.cbTimeOut);
                if (bLead) setSpriteMenuStatus(decisionButton(8), 2);
                searchAgainstTurn();
            }
            showClock(cv, play.cbTimeOut);
            if (recordLayer() != nullptr && recordLayer()->isRecordLayerOpened() &&
                m_pScene != nullptr)
                m_pScene->sendUseGameReocrdMsg();
            break;
        }
        default:
            break;
    }
    refreshRecord();
    return true;
}
