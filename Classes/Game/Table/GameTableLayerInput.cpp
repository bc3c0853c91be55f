// The table layer's input: decision buttons, card choice, hints, pass and
// play, the client's time-outs and auto-play, trustee and the top icons.

#include <algorithm>

#include "Engine/ColorLayer.h"
#include "Engine/Label.h"
#include "Engine/MenuItem.h"
#include "Engine/Sprite.h"
#include "Game/Cards/HandCardLayer.h"
#include "Game/Cards/OutCardLayer.h"
#include "Game/Sound/TableSound.h"
#include "Game/Table/GameTableLayer.h"
#include "Game/Table/ITableSceneLink.h"
#include "Global/AppGlobals.h"
#include "Hall/HallGlobals.h"

namespace {

// Ties a panel to its run of buttons. A button's tag is firstTag plus its index in the panel, and
// its node name is the button prefix plus that same index: tag 7 falls in the run starting at 6,
// so its node is sprMenuOperateCard1.
struct DecisionPanel {
    const char* panel;
    const char* button;
    int firstTag;
    int count;
};
// The runs must stay contiguous from 0 to 9: kCaption is indexed by the same tags, and the release
// handler in bindTouches splits them at 1, 3 and 5 to pick an action.
constexpr DecisionPanel kPanels[] = {{"CallLordPanel", "sprMenuCallLord", 0, 2},
                                     {"RobLordPanel", "sprMenuRobLord", 2, 2},
                                     {"BrightCardPanel", "sprMenuBrightCard", 4, 2},
                                     {"OperateCardPanel", "sprMenuOperateCard", 6, 4}};

// Indexed by button tag and pasted into picture file names, so the order here must follow kPanels.
const char* const kCaption[] = {"NoCallLord", "CallLord", "NoRobLord", "RobLord", "NoBrightCard",
                                "BrightCard", "PassCard", "Rechoose",  "Prompt",  "OutCard"};

}  // namespace

// ---- decision buttons ----

engine::Node* GameTableLayer::decisionButton(const int nTag) const {
    for (const DecisionPanel& p : kPanels) {
        // The range is half open: for the last row, 6 to 9 match and 10 does not.
        if (nTag < p.firstTag || nTag >= p.firstTag + p.count) continue;
        return node(std::string(p.button) + std::to_string(nTag - p.firstTag));
    }
    // A tag outside 0 to 9 has no button, so callers have to test for null.
    return nullptr;
}

// Status 0 is normal, 1 is pressed (grey tint) and 2 is disabled. The status is not stored
// anywhere else: the background picture set here is what isSpriteMenuEnable later reads, so
// changing the Operate3 name means changing it there too.
void GameTableLayer::setSpriteMenuStatus(engine::Node* const pButton, const int nStatus) {
    auto* const sprite = dynamic_cast<engine::Sprite*>(pButton);
    // The tag bounds protect the kCaption lookup below.
    if (sprite == nullptr || sprite->tag() < 0 || sprite->tag() > 9) return;
    const int tag = sprite->tag();
    // The odd tags 1, 3, 5 and 9 are call, rob, show and play; they get a different background
    // from the refusals, the reselect and the hint.
    const bool bMain = tag == 1 || tag == 3 || tag == 5 || tag == 9;
    sprite->setPicture(nStatus == 2 ? "Game/menuGameOperate3.png"
                       : bMain      ? "Game/menuGameOperate2.png"
                                    : "Game/menuGameOperate1.png");
    // The caption is a child sprite made on the first call and found by name afterwards, so
    // repeated status changes do not stack captions.
    auto* caption = dynamic_cast<engine::Sprite*>(sprite->childByName("caption"));
    if (caption == nullptr) {
        auto made = engine::Sprite::create();
        made->setName("caption");
        caption = made.get();
        sprite->addChild(made);
    }
    // The suffix follows the status: tag 9 gives menuGameOutCard2.png when disabled and
    // menuGameOutCard1.png otherwise.
    caption->setPicture(std::string("Game/menuGame") + kCaption[tag] + (nStatus == 2 ? "2" : "1") +
                        ".png");
    caption->setPosition(sprite->size().width / 2, sprite->size().height / 2);
    const engine::Color3 tint =
        nStatus == 1 ? engine::Color3{126, 126, 126} : engine::colors::kWhite;
    sprite->setColor(tint);
    caption->setColor(tint);
}

// A button counts as enabled unless it wears the disabled background; a null or non-sprite node
// counts as disabled.
bool GameTableLayer::isSpriteMenuEnable(const engine::Node* const pButton) const {
    const auto* const sprite = dynamic_cast<const engine::Sprite*>(pButton);
    return sprite != nullptr && sprite->pictureName() != "Game/menuGameOperate3.png";
}

// Finds the button that may be pressed at a point. Hidden panels and disabled buttons are skipped,
// so a tap on a disabled button behaves as if nothing were there.
engine::Node* GameTableLayer::decisionButtonAt(const engine::Vec2 world) const {
    for (const DecisionPanel& p : kPanels) {
        if (!isPanelVisible(p.panel)) continue;
        for (int i = 0; i < p.count; ++i) {
            engine::Node* const b = node(std::string(p.button) + std::to_string(i));
            if (b != nullptr && b->isVisibleInTree() && isSpriteMenuEnable(b) &&
                b->containsWorldPoint(world))
                return b;
        }
    }
    return nullptr;
}

// A press is carried from touch to touch in m_pPressed and m_nPressedTag: the first callback sets
// them, the second drops them when the finger leaves the button, and the third fires the action if
// they are still set.
void GameTableLayer::bindTouches() {
    auto listener = engine::TouchListener::make(
        [this](const engine::Touch& touch) {
            // Cleared before anything else, so a touch that ends up on a head or on the felt
            // cannot release a button pressed earlier.
            m_pPressed = nullptr;
            m_nPressedTag = -1;
            for (int v = 0; v < 3; ++v) {
                // Heads are tested before the buttons and win where they overlap; a seat with user
                // id 0 is empty and does not react.
                engine::Node* head = node("sprGameHead" + std::to_string(v));
                if (head != nullptr && head->isVisibleInTree() && m_nUserID[v] != 0 &&
                    head->containsWorldPoint(touch.location)) {
                    TableSound::effect("System/ButtonClick");
                    doGameUserInfoEvent(true, v);
                    return true;
                }
            }
            if (engine::Node* b = decisionButtonAt(touch.location)) {
                m_pPressed = b;
                m_nPressedTag = b->tag();
                setSpriteMenuStatus(b, 1);
                return true;
            }
            // Returning false leaves the touch unclaimed, so the hand layer can use it for
            // choosing cards.
            if (m_pHand->acceptsTouch(touch.location)) return false;
            // A touch on the felt lowers the raised cards; buttons below still get it.
            if (touch.location.y > HandCardLayer::kTouchTop && m_cbPhase >= PHASE_PLAYING &&
                m_cbPhase <= PHASE_PLAYED && m_cbTrusteeMode == TRUST_NONE) {
                // The buffer is filled just to learn whether any card is raised; its contents are
                // not used.
                uint8_t up[LAND_MAX_COUNT];
                if (m_pHand->getShootCardData(up, LAND_MAX_COUNT) > 0) m_pHand->downAllCard();
            }
            return false;
        },
        [this](const engine::Touch& touch) {
            if (m_pPressed == nullptr) return;
            engine::Node* const b = decisionButtonAt(touch.location);
            // Sliding off cancels the press for good: m_pPressed becomes null, so sliding back
            // does not press the button again before a new touch.
            if (b == nullptr || b->tag() != m_nPressedTag) {
                setSpriteMenuStatus(m_pPressed, 0);
                m_pPressed = nullptr;
                m_nPressedTag = -1;
            }
        },
        [this](const engine::Touch& touch) {
            // The press is copied and cleared before an action runs, so every return below leaves
            // no press behind.
            engine::Node* const pressed = m_pPressed;
            const int tag = m_nPressedTag;
            m_pPressed = nullptr;
            m_nPressedTag = -1;
            if (pressed == nullptr) return;
            engine::Node* const b = decisionButtonAt(touch.location);
            // A button may have been disabled while the finger was down. Setting status 0 would
            // then enable it again, so the disabled look is kept.
            if (isSpriteMenuEnable(pressed)) setSpriteMenuStatus(pressed, 0);
            // The action needs the release to land on the button where the touch began.
            if (b == nullptr || b->tag() != tag) return;
            // In the first three panels the odd tag is the yes answer, hence the comparison with
            // 1, 3 and 5. Tags 6 to 9 are passed on as they are.
            if (tag <= 1)
                doUserCallLordEvent(tag == 1);
            else if (tag <= 3)
                doUserSnagLordEvent(tag == 3);
            else if (tag <= 5)
                doUserBrightCardEvent(tag == 5);
            else
                doUserOperateCardEvent(tag);
        });
    listener->swallow = true;
    m_pTouchCatcher->addTouchListener(listener);
}

// ---- bids ----

void GameTableLayer::doUserCallLordEvent(const bool bCall) {
    // The clock, panel and timer are shut down whether or not the answer is sent, so a stale panel
    // goes away too.
    if (engine::Node* clock = node("sprGameUserClock1")) clock->setVisible(false);
    showPanel("CallLordPanel", false);
    stopTimer("callTimer");
    // Turn and phase are checked at sending time: a tap or time-out that comes after the table has
    // moved on closes the panel without sending a bid.
    if (m_wCurrentUser == m_nOwnChair && m_cbPhase == PHASE_CALL_LORD && m_pScene != nullptr)
        m_pScene->sendCallLordMsg(bCall ? 1 : 0);
}

// Works like doUserCallLordEvent, but an answer goes out just in the rob phase.
void GameTableLayer::doUserSnagLordEvent(const bool bRob) {
    if (engine::Node* clock = node("sprGameUserClock1")) clock->setVisible(false);
    showPanel("RobLordPanel", false);
    stopTimer("robTimer");
    if (m_wCurrentUser == m_nOwnChair && m_cbPhase == PHASE_ROB_LORD && m_pScene != nullptr)
        m_pScene->sendSnagLordMsg(bRob ? 1 : 0);
}

// Third of the same pattern: close the controls first, then send if it is still the player's turn
// in the show-cards phase.
void GameTableLayer::doUserBrightCardEvent(const bool bShow) {
    if (engine::Node* clock = node("sprGameUserClock1")) clock->setVisible(false);
    showPanel("BrightCardPanel", false);
    stopTimer("brightTimer");
    if (m_wCurrentUser == m_nOwnChair && m_cbPhase == PHASE_BRIGHT_CARD && m_pScene != nullptr)
        m_pScene->sendBrightCardMsg(bShow ? 1 : 0);
}

// Running out of time counts as a refusal and takes the same path as the button, so the turn and
// phase checks apply here as well.
void GameTableLayer::onCallLordTimeOutCallback() {
    doUserCallLordEvent(false);
}
void GameTableLayer::onSnagLordTimeOutCallback() {
    doUserSnagLordEvent(false);
}
void GameTableLayer::onBrightCardTimeOutCallback() {
    doUserBrightCardEvent(false);
}

// ---- pass, reselect, hint, play ----

void GameTableLayer::sendPass() {
    // PHASE_PLAYED has to be accepted as well as PHASE_PLAYING, because the pass button moves the
    // phase on before calling this. Under the server's trustee nothing is sent; under the client's
    // own trustee the pass still goes out.
    if (m_wCurrentUser == m_nOwnChair && m_cbTrusteeMode != TRUST_SERVER &&
        (m_cbPhase == PHASE_PLAYING || m_cbPhase == PHASE_PLAYED) && m_pScene != nullptr)
        m_pScene->sendPassCardMsg();
}

// nAction is the button tag: 6 pass, 7 reselect, 8 hint, 9 play. The play time-out also enters
// here with 6.
void GameTableLayer::doUserOperateCardEvent(const int nAction) {
    TableSound::effect("System/ButtonClick");
    switch (nAction) {
        case 6: {
            const bool bWasPlaying = m_cbPhase == PHASE_PLAYING || m_cbPhase == PHASE_PLAYED;
            // The phase moves on from the two play phases alone; called at another time, the pass
            // must not disturb it.
            if (bWasPlaying) m_cbPhase = PHASE_PLAYED;
            // Forgetting the hint makes the next hint search start from the table's cards again.
            m_LastHint = tagOutCardResult{};
            showPanel("sprNoLargerCard", false);
            showPanel("OperateCardPanel", false);
            stopTimer("playTimer");
            showHandAfterAction();
            sendPass();
            break;
        }
        case 7:
            m_pHand->downAllCard();
            m_LastHint = tagOutCardResult{};
            break;
        case 8: {
            tagOutCardResult found{};
            bool bFound = false;
            const uint8_t n = getOwnHandCount();
            // With a hint remembered, its cards take the place of the table's cards in the search,
            // so pressing again asks for the next answer above the last one.
            if (m_LastHint.cbCardCount > 0)
                bFound =
                    m_Logic.SearchOutCard(m_cbOwnHand, n, m_LastHint.cbResultCard,
                                          m_LastHint.cbCardCount, m_LastHint.cbCardType, &found);
            // Either there was no earlier hint or nothing follows it, so the search starts over
            // from the table's cards and the hints go round.
            if (!bFound)
                bFound = m_Logic.SearchOutCard(m_cbOwnHand, n, m_cbTurnCards, m_cbTurnCount,
                                               m_cbTurnType, &found);
            // Nothing in the hand answers the table, so the hint button acts as a pass.
            if (!bFound) {
                sendPass();
                m_LastHint = tagOutCardResult{};
                showPanel("sprNoLargerCard", false);
                showPanel("OperateCardPanel", false);
                stopTimer("playTimer");
                break;
            }
            m_LastHint = found;
            uint8_t held[LAND_MAX_COUNT];
            // The found cards go through GetOriginalCard before being raised, while m_LastHint
            // keeps the result form that the next SearchOutCard call takes.
            m_Logic.GetOriginalCard(found.cbResultCard, found.cbCardCount, held);
            m_pHand->shootCardData(held, found.cbCardCount, true);
            break;
        }
        case 9: {
            uint8_t raised[LAND_MAX_COUNT];
            const uint8_t n = m_pHand->getShootCardData(raised, LAND_MAX_COUNT);
            CardResultArray readings;
            // With no card raised, VerdictOutCard is not called and the play is refused.
            const bool bMay =
                n > 0 && m_Logic.VerdictOutCard(raised, n, m_cbTurnCards, m_cbTurnCount,
                                                m_cbTurnType, &readings);
            m_LastHint = tagOutCardResult{};
            // A refused play leaves the panel and the timer alone, so the player can choose again
            // in the time left.
            if (!bMay || readings.GetCount() == 0) break;
            // Whether the turn is the player's is judged before the phase moves on.
            const bool bMine = m_wCurrentUser == m_nOwnChair && m_cbTrusteeMode == TRUST_NONE &&
                               (m_cbPhase == PHASE_PLAYING || m_cbPhase == PHASE_PLAYED);
            m_cbPhase = PHASE_PLAYED;
            showPanel("OperateCardPanel", false);
            stopTimer("playTimer");
            // When the raised cards can be read in more than one way, the first reading is the one
            // sent, with its own cards and type.
            const tagOutCardResult reading = readings[0];
            if (bMine && m_pScene != nullptr)
                m_pScene->sendOutCardMsg(reading.cbResultCard, reading.cbCardCount,
                                         reading.cbCardType);
            showHandAfterAction();
            break;
        }
        default:
            break;
    }
}

// Gives the same verdict as the play button, but passes nullptr for the readings since a yes or no
// is enough here.
bool GameTableLayer::isChooseCardCanOut() const {
    if (!isPanelVisible("OperateCardPanel")) return false;
    uint8_t raised[LAND_MAX_COUNT];
    const uint8_t n = m_pHand->getShootCardData(raised, LAND_MAX_COUNT);
    return n > 0 &&
           m_Logic.VerdictOutCard(raised, n, m_cbTurnCards, m_cbTurnCount, m_cbTurnType, nullptr);
}

void GameTableLayer::doUserChooseCard() {
    // Status 2 also blocks the tap, because decisionButtonAt ignores disabled buttons.
    if (engine::Node* const play = decisionButton(9))
        setSpriteMenuStatus(play, isChooseCardCanOut() ? 0 : 2);
}

// Called with the chosen cards, it tries to trim them to a straight. A straight needs at least
// five cards, so a smaller choice just refreshes the play button.
void GameTableLayer::doChooseCardEnd(const uint8_t cbCards[], const uint8_t cbCount) {
    if (cbCards == nullptr || cbCount < 5) {
        doUserChooseCard();
        return;
    }
    const BYTE type = m_Logic.GetCardType(cbCards, cbCount, nullptr);
    // Cards that already form another valid shape are left as chosen; trimming is for an invalid
    // mix or a straight.
    if (type != TYPE_INVALID && type != TYPE_SINGLE_LINE) {
        doUserChooseCard();
        return;
    }
    tagPromCardResult swept{};
    m_Logic.GetMaxLenSingleLineCard(swept, cbCards, cbCount);
    if (swept.cbCardCount < 5) {
        doUserChooseCard();
        return;
    }
    uint8_t raised[LAND_MAX_COUNT];
    const uint8_t n = m_pHand->getShootCardData(raised, LAND_MAX_COUNT);
    tagPromCardResult now{};
    m_Logic.GetMaxLenSingleLineCard(now, raised, n);
    // The raised cards may hold a longer straight than the sweep: 7 raised against 5 swept picks
    // the 7. On a tie the sweep wins.
    const tagPromCardResult& pick = now.cbCardCount > swept.cbCardCount ? now : swept;
    m_pHand->shootCardData(pick.cbHandCardData, pick.cbCardCount, true);
}

// ---- the client's time-outs and trustee ----

void GameTableLayer::leadSmallest() {
    showPanel("OperateCardPanel", false);
    stopTimer("playTimer");
    const uint8_t n = getOwnHandCount();
    // An empty hand must stop here, or the index n - 1 below would fall outside the array.
    if (n == 0 || m_pScene == nullptr) return;
    // The hand is sorted big to small: the last card is the smallest.
    uint8_t card = m_cbOwnHand[n - 1];
    if (m_cbWildCard != 0) {
        // Wild cards sort first; lead the smallest natural card when there is one.
        uint8_t sorted[LAND_MAX_COUNT];
        // Sorting works on a copy so that m_cbOwnHand keeps its order.
        std::copy(m_cbOwnHand, m_cbOwnHand + n, sorted);
        m_Logic.SortCardList(sorted, n, SORT_BY_VALUE);
        card = sorted[n - 1];
    }
    m_cbPhase = PHASE_PLAYED;
    m_pScene->sendOutCardMsg(&card, 1, TYPE_SINGLE);
}

void GameTableLayer::onOperateCardTimeOutCallback() {
    // On an empty table the player has to lead and cannot pass, so the time-out plays a card. In
    // other cases it acts as the pass button, where sendPass checks the turn once more.
    if (m_cbTurnCount == 0 && m_wCurrentUser == m_nOwnChair && isPanelVisible("OperateCardPanel") &&
        (m_cbPhase == PHASE_PLAYING || m_cbPhase == PHASE_PLAYED) &&
        m_cbTrusteeMode != TRUST_SERVER) {
        leadSmallest();
        return;
    }
    doUserOperateCardEvent(6);
}

// Undoes what the trustee icon set up on the controls; restoring the hand's look is left to the
// caller.
void GameTableLayer::endTrustee() {
    m_cbTrusteeMode = TRUST_NONE;
    showPanel("menuGameStopTrust", false);
    if (auto* icon = dynamic_cast<engine::MenuItem*>(node("menuGameTopIcon1")))
        icon->setEnabled(true);
}

void GameTableLayer::onMenuGameStopTrust() {
    if (m_cbPhase < PHASE_DEALING || m_cbPhase > PHASE_PLAYED) return;
    // Under the server's trustee this just asks for the end and leaves m_cbTrusteeMode alone. The
    // client's trustee is local, so it ends at once and the grey is taken off the cards.
    if (m_cbTrusteeMode == TRUST_SERVER) {
        if (m_pScene != nullptr) m_pScene->sendUserTrustMsg(false);
    } else if (m_cbTrusteeMode == TRUST_CLIENT) {
        endTrustee();
        m_pHand->downAllCard();
        m_pHand->normalAllCard();
    }
}

void GameTableLayer::onMenuGameTopIcon(const int nTag) {
    TableSound::effect("System/ButtonClick");
    switch (nTag) {
        case 0:
            doGameChatEvent(true);
            break;
        case 1: {
            // Trustee can start just in the play phases and when none is active, so a second press
            // changes nothing.
            if ((m_cbPhase != PHASE_PLAYING && m_cbPhase != PHASE_PLAYED) ||
                m_cbTrusteeMode != TRUST_NONE)
                return;
            m_cbTrusteeMode = TRUST_CLIENT;
            if (auto* stop = dynamic_cast<engine::MenuItem*>(node("menuGameStopTrust"))) {
                stop->setVisible(true);
                stop->setEnabled(true);
            }
            if (auto* icon = dynamic_cast<engine::MenuItem*>(node("menuGameTopIcon1")))
                icon->setEnabled(false);
            m_pHand->downAllCard();
            m_pHand->grayAllCard();
            // An open panel means the player is already being waited for, so the automatic move is
            // made now instead of at the time-out.
            if (isPanelVisible("OperateCardPanel")) onOperateCardTimeOutCallback();
            break;
        }
        case 2:
            showPanel("GameSettingPanel", !isPanelVisible("GameSettingPanel"));
            break;
        case 3: {
            const bool bRunning = m_cbPhase >= PHASE_DEALING && m_cbPhase <= PHASE_PLAYED;
            // Leaving a running online hand asks first; offline, or between hands, the table is
            // left at once.
            if (!g_bIsOfflineMode && bRunning) {
                // The dark cover with tag -5000 is shared with other panels of this layer, so it
                // is added only if absent.
                if (childByTag(-5000) == nullptr)
                    addChild(engine::ColorLayer::create({0, 0, 0}, 100), 49, -5000);
                showPanel("QuitGamePanel", true);
                // Bit 8 of the server type selects the wording about training vouchers instead of
                // gold.
                if (auto* tips = dynamic_cast<engine::Label*>(node("ttfGameTableQuitTips")))
                    tips->setText((g_nCurrentServerType & 8) != 0
                                      ? "    "
                                        "成功离开后AI将替您打完本局,"
                                        "对局结束后将按照本局实际输赢结算返还训练券,您确定离开吗？"
                                      : "    "
                                        "成功离开后AI将替您打完本局,"
                                        "对局结束后将按照本局实际输赢结算返还金币,您确定离开吗？");
            } else if (m_pScene != nullptr) {
                m_pScene->doGoBackToLobbyScene(2000);
            }
            break;
        }
        default:
            break;
    }
}

// Either answer closes the question and its cover; 1 also leaves the table.
void GameTableLayer::onMenuGameQuitGame(const int nTag) {
    showPanel("QuitGamePanel", false);
    removeChildByTag(-5000);
    if (nTag == 1 && m_pScene != nullptr) m_pScene->doGoBackToLobbyScene(2000);
}
