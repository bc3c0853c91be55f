// The lobby's web answers: the hall store takes what it keeps first, then the
// lobby redraws what the answer changed, and every open screen hears the
// answer too.

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Base/Clock.h"
#include "Base/Log.h"
#include "Engine/LuaStack.h"
#include "Engine/ScriptEngine.h"
#include "Global/GameConstantsData.h"
#include "Global/JUtility.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/Lobby/LobbyLayer.h"
#include "Hall/Lobby/LobbyScene.h"
#include "Hall/Shop/ShopScene.h"
#include "Hall/Web/WebAnswer.h"
#include "Hall/Web/WebAnswers.h"

namespace {

// The three ids a diamond purchase treats specially. Gold (3) and diamonds (4) are balances in the
// treasure, so they never go to the prop list, while stamina (7) is added there like other props
// and also gets its own tip.
constexpr int kPropGold = 3;
constexpr int kPropDiamond = 4;
constexpr int kPropStamina = 7;
constexpr const char* kStaminaBought = "恭喜您，成功购买10点体力！";
constexpr const char* kGiftReceived = "恭喜您获得";

// Writes the parsed answer back out as compact JSON, so the scripts and the notification config
// receive the whole document as text. The content is the same, but the spacing need not match what
// the service sent.
std::string AnswerText(const WebAnswer& answer) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    answer.root().Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// "恭喜您获得" followed by each prop's name and "×count ".
std::string PropsText(const std::vector<tagPropCell>& props) {
    const GameConstantsData& constants = *GameConstantsData::getInstance();
    // An empty list leaves just this greeting. Each cell appends its own trailing space, which
    // keeps neighbouring props apart.
    std::string text = kGiftReceived;
    for (const tagPropCell& cell : props)
        text += constants.getPropName(cell.nPropID) + "×" + std::to_string(cell.nCount) + " ";
    return text;
}

}  // namespace

void LobbyScene::onWebAnswer(const WebAnswer& answer) {
    // An action is put in this set once the player has been told it failed. Erasing it drops one
    // late answer before the store or any screen sees it, and the next answer to the same action
    // goes through normally.
    if (m_abandoned.erase(answer.action()) != 0) {
        base::Log::Info("hall: late answer to %s dropped", answer.action().c_str());
        return;
    }
    // The store must read the answer before the branches below, because the redraws and several
    // handlers take their values from the store and not from the answer.
    HallDataManager::getInstance()->readAnswer(answer);
    const std::string& action = answer.action();
    const bool ok = answer.succeeded();
    if (action == "get_selfinfo") {
        onSelfInfoAnswer(answer);
    } else if (action == "get_treasure_info") {
        onTreasureAnswer(answer);
    } else if (action == "get_vip_info") {
        if (ok) {
            m_pLobbyLayer->doUpdateVipSign();
            treasureChanged();
        }
    } else if (action == "get_sign_info") {
        if (ok) m_pLobbyLayer->doUpdateSignInfo(true);
    } else if (action == "sign_in") {
        onSignInAnswer(answer);
    } else if (action == "getnote") {
        onNoteAnswer(answer);
    } else if (action == "get_user_email" || action == "update_user_email" ||
               action == "get_email_attach") {
        // Runs for refused answers too: the mail mark is simply redrawn.
        m_pLobbyLayer->doUpdateMailState();
    } else if (action == "get_servers") {
        onServerListAnswer(answer);
    } else if (action == "get_match_list") {
        onMatchListAnswer(answer);
    } else if (action == "get_server_ip" || action == "quick_start_game" ||
               action == "continue_match") {
        onRoomServerAnswer(answer);
    } else if (action == "get_educate_ip") {
        // Nothing in it is read: it only ends the wait.
        if (isCoverAction(action)) removeWaitingCover();
        if (!ok && !answer.info().empty()) showTip(answer.info(), kTipAt);
    } else if (action == "join_match") {
        onJoinMatchAnswer(answer);
    } else if (action == "get_running_match") {
        onRunningMatchAnswer(answer);
    } else if (action == "finish_match") {
        onFinishMatchAnswer(answer);
    } else if (action == "getServerTime") {
        onServerTimeAnswer(answer);
    } else if (action == "GetNotificationClientConfig") {
        onNotificationConfigAnswer(answer);
    } else if (action == "get_task_info") {
        onTaskInfoAnswer(answer);
    } else if (action == "get_gift_bag") {
        onGiftBagAnswer(answer);
    } else if (action == "diamondbuy") {
        onDiamondBuyAnswer(answer);
    } else if (action == "change_self_info") {
        // The new values are not applied here. The profile is asked for again, and its own answer
        // redraws the player's details.
        if (ok) sendGetSelfUserInfoMsg();
    } else if (action == "change_avatar") {
        if (ok) {
            HallDataManager& store = *HallDataManager::getInstance();
            // A picked stock face replaces an uploaded picture, so the custom version is zeroed in
            // both records that hold it. All three fields are set before the head is redrawn.
            store.getMyAccountInfo().nCustomFaceVer = 0;
            store.getMyHallInfo().nCustomFaceVer = 0;
            store.getMyHallInfo().nFaceID = WebAnswers::readChangeAvatar(answer);
            m_pLobbyLayer->doUpdateUserHead();
        }
    }
    // The screens hear the answer last, when the store and the lobby are already up to date.
    // Refused answers and actions with no branch above are passed on as well, so a screen has to
    // check success itself.
    forwardAnswer(answer);
}

void LobbyScene::onWebFailure(const WebFailure& failure) {
    // The transfer has ended, so no late answer is left to drop. If the mark stayed, the answer to
    // the player's next try of the same action would be thrown away.
    m_abandoned.erase(failure.action);
    if (isCoverAction(failure.action)) showNetworkFailure();
    if (failure.action == "diamondbuy") {
        // An open shop gets the message itself, whether or not a cover was waiting for the
        // purchase.
        if (ShopScene* const open = shop()) open->showErrorInfo(kNetworkFailed, kShopTipAt);
    }
    forwardFailure(failure.action);
}

// An answer that can't be parsed is handled exactly like a failed transfer, so the cover ends and
// the screens are told of the failure.
void LobbyScene::onWebUnreadable(const std::string& action) {
    m_abandoned.erase(action);
    if (isCoverAction(action)) showNetworkFailure();
    if (action == "diamondbuy") {
        if (ShopScene* const open = shop()) open->showErrorInfo(kNetworkFailed, kShopTipAt);
    }
    forwardFailure(action);
}

void LobbyScene::forEachWindow(const std::function<void(ILobbyWindow&)>& fn) {
    // A screen may close itself (or open another) when it hears the news.
    std::vector<std::weak_ptr<engine::Node>> windows;
    // The children are copied to weak pointers before any callback runs, since a callback that
    // adds or removes a child would upset a loop over the live list. A screen opened during the
    // pass is not in the copy and does not hear this news.
    for (const engine::NodePtr& child : m_pLobbyLayer->children()) windows.push_back(child);
    // The settings screen hangs on the lobby itself and not on the LobbyLayer, so the loop above
    // does not find it.
    if (engine::Node* settings = childByTag(kWindowSettings)) windows.push_back(settings->shared());
    for (const auto& weak : windows) {
        // Locking keeps the node alive while its callback runs, even if the callback closes it. A
        // node already gone yields null, the cast then gives null too, and it is skipped like any
        // child that is not an ILobbyWindow.
        const engine::NodePtr node = weak.lock();
        if (auto* window = dynamic_cast<ILobbyWindow*>(node.get())) fn(*window);
    }
}

void LobbyScene::forwardAnswer(const WebAnswer& answer) {
    forEachWindow([&answer](ILobbyWindow& window) { window.onLobbyAnswer(answer); });
}

void LobbyScene::forwardFailure(const std::string& action) {
    forEachWindow([&action](ILobbyWindow& window) { window.onLobbyWebFailure(action); });
}

// Tells the LobbyLayer and every open screen that the balances moved. No amount is passed along,
// so callers change the store first and call this afterwards.
void LobbyScene::treasureChanged() {
    m_pLobbyLayer->doUpdateUserGold();
    m_pLobbyLayer->doUpdateSpinTicket();
    forEachWindow([](ILobbyWindow& window) { window.onLobbyTreasureChanged(); });
}

// Calls a global script function with the answer's JSON as its only argument. Without a script
// stack the call is skipped and the C++ side carries on.
void LobbyScene::callScriptWithAnswer(const char* const pszGlobal, const WebAnswer& answer) {
    engine::LuaStack* const stack = engine::ScriptEngine::stack();
    if (stack == nullptr) return;
    stack->callGlobal(pszGlobal, {AnswerText(answer)});
}

void LobbyScene::onSelfInfoAnswer(const WebAnswer& answer) {
    if (!answer.succeeded()) return;
    m_pLobbyLayer->doUptadeUserInfo();
    callScriptWithAnswer("setSelfUserInfo", answer);
}

void LobbyScene::onTreasureAnswer(const WebAnswer& answer) {
    if (!answer.succeeded()) return;
    treasureChanged();
    callScriptWithAnswer("setUserTreasure", answer);
}

void LobbyScene::onSignInAnswer(const WebAnswer& answer) {
    // The mark follows the service: only a signed-in answer clears it.
    if (!answer.succeeded()) return;
    m_pLobbyLayer->doUpdateSignInfo(false);
    treasureChanged();
}

// Shows each note as a tip and works out which balances the notes have made stale. The flags
// gather over the whole list, so ten payment notes still cause one treasure request and at most
// one VIP request.
void LobbyScene::onNoteAnswer(const WebAnswer& answer) {
    if (!answer.succeeded()) return;
    const NoteAnswer note = WebAnswers::readNote(answer);
    bool askTreasure = false;
    bool askVip = false;
    for (const NoteEntry& entry : note.notes) {
        showTip(entry.strDate + "    " + entry.strNote, kTipAt, kTipSeconds);
        ++m_nNotesShown;
        // Notes of other types are shown and counted but never cause a refresh, whatever their
        // parameter.
        if (entry.nType < 1 || entry.nType > 3) continue;
        // For example, type 1 with parameter 4 asks for the treasure, type 3 asks for it with any
        // parameter, and type 2 with parameter 101 asks for both the treasure and the VIP data.
        if (entry.nParam1 == 3 || entry.nParam1 == 4 || entry.nType == 3) askTreasure = true;
        if (entry.nParam1 >= 100 && entry.nParam1 <= 103) {
            askTreasure = true;
            askVip = true;
        }
    }
    if (askTreasure) sendGetTreasureMsg();
    if (askVip) sendGetVipInfoRequest();
    // The rolling text is started only when the answer carries something for it, so an empty poll
    // leaves the current text alone.
    if (!note.broadcasts.empty() || !note.myBroadcasts.empty() || !note.notices.empty())
        m_pLobbyLayer->startRollTipsText();
}

void LobbyScene::onServerTimeAnswer(const WebAnswer& answer) {
    if (!answer.succeeded()) return;
    const ServerTimeAnswer time = WebAnswers::readServerTime(answer);
    const ServerClockTime clock{time.nYear, time.nMonth,  time.nDay,
                                time.nHour, time.nMinute, time.nSecond};
    // The local clock is read as the answer is handled, so the service's time is paired with the
    // matching local moment.
    GameConstantsData::getInstance()->doApplyServerTime(clock, base::Clock::UnixTime());
}

void LobbyScene::onNotificationConfigAnswer(const WebAnswer& answer) {
    if (!answer.succeeded()) return;
    // The config is handed over as JSON text, not as the parsed answer.
    GameConstantsData::getInstance()->doApplyNotificationConfigAnswer(AnswerText(answer));
}

// Lights the prize mark when at least one task has reached its target: 5 of 5 counts, 4 of 5 does
// not. A target of 0 is ignored, since 0 of 0 would otherwise count as done. With no finished task
// the mark is cleared.
void LobbyScene::onTaskInfoAnswer(const WebAnswer& answer) {
    if (!answer.succeeded()) return;
    bool prize = false;
    for (const TaskItemInfo& task : WebAnswers::readTasks(answer))
        if (task.nTarget > 0 && task.nProgress >= task.nTarget) prize = true;
    m_pLobbyLayer->doUpdateTaskState(prize);
}

void LobbyScene::onGiftBagAnswer(const WebAnswer& answer) {
    if (isCoverAction(answer.action())) removeWaitingCover();
    // The result is told only while the gift bag screen is open. The refresh requests below go out
    // either way.
    const bool giftBagOpen = findWindow(kWindowGiftBag) != nullptr;
    if (!answer.succeeded()) {
        if (giftBagOpen) showTip(answer.info(), kShopTipAt);
        return;
    }
    const std::vector<tagPropCell> props = WebAnswers::readPropObject(answer);
    // The balances are not changed here: the treasure is asked for again, and so is the state of
    // the gift bag, which this grant may have changed.
    sendGetTreasureMsg();
    sendCheckGiftBagRequest();
    if (giftBagOpen) showTip(PropsText(props), kShopTipAt);
}

// Applies a diamond purchase to the local balances and tells whichever screen started it. The
// store changes come first, then the redraw, then the requests for the service's figures, then the
// messages.
void LobbyScene::onDiamondBuyAnswer(const WebAnswer& answer) {
    if (isCoverAction(answer.action())) removeWaitingCover();
    ShopScene* const open = shop();
    const bool giftBagOpen = findWindow(kWindowGiftBag) != nullptr;
    if (!answer.succeeded()) {
        // A refusal without a reason falls back to the network message, so the player never gets
        // an empty tip.
        const std::string text = answer.info().empty() ? kNetworkFailed : answer.info();
        if (open != nullptr) open->showErrorInfo(text, kShopTipAt);
        // A purchase from the payment tip has no shop to tell it: the lobby does.
        if (giftBagOpen || open == nullptr) showTip(text, kShopTipAt);
        return;
    }
    const DiamondBuyAnswer bought = WebAnswers::readDiamondBuy(answer);
    // What the answer says shows at once; the treasure answer asked for below
    // then gives the service's own numbers.
    TreasureInfo& treasure = HallDataManager::getInstance()->getMyTreasure();
    // The price comes off first and the result is held at zero: 100 diamonds less a price of 30
    // leaves 70, and a price of 150 leaves 0. Diamonds that were themselves bought are added after
    // that.
    treasure.lDiamond = std::max<int64_t>(0, SaturatingAdd(treasure.lDiamond, -bought.lPrice));
    if (bought.nPropID == kPropGold) treasure.lGold = SaturatingAdd(treasure.lGold, bought.nCount);
    if (bought.nPropID == kPropDiamond)
        treasure.lDiamond = SaturatingAdd(treasure.lDiamond, bought.nCount);
    // The gold is also kept as text in a global, which has to follow each change of lGold or the
    // two would disagree.
    SetHallText(g_pszUserGold, std::to_string(treasure.lGold).c_str());
    // Anything that is neither gold nor diamonds is added to the player's props. An id of 0 or
    // less names no prop and adds nothing.
    if (bought.nPropID != kPropGold && bought.nPropID != kPropDiamond && bought.nPropID > 0)
        HallDataManager::getInstance()->addOneProp(bought.nPropID, bought.nCount);
    treasureChanged();
    sendGetTreasureMsg();
    sendGetPropRequest();
    // The shop is told after the store has changed, so whatever it reads there already includes
    // the purchase.
    if (open != nullptr) open->buyResult(bought.nPropID, bought.nCount);
    if (bought.nPropID == kPropStamina) showTip(kStaminaBought, kShopTipAt);
    // A purchase may also bring a bag of props, which is listed only on the open gift bag screen.
    if (!bought.bag.empty() && giftBagOpen) showTip(PropsText(bought.bag), kShopTipAt);
}
