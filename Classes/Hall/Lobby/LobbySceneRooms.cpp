// Rooms: the room lists, room entry and quick start, the room server's answer
// with the enough-coins rule and the relief, the no-gold and too-rich
// questions, and the arena's answers.

#include <cstdio>

#include "Engine/Director.h"
#include "Game/Table/GameTableScene.h"
#include "Global/AppGlobals.h"
#include "Global/Notification.h"
#include "Global/QuestionScene.h"
#include "Global/SceneTags.h"
#include "Global/SoundMgr.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/Lobby/LobbyLayer.h"
#include "Hall/Lobby/LobbyScene.h"
#include "Hall/Web/HttpReq.h"
#include "Hall/Web/WebAnswer.h"
#include "Hall/Web/WebAnswers.h"

namespace {

void Click() {
    SoundMgr::getInstance()->doPlayEffect("System/ButtonClick");
}

// Reads the store on each call, so a caller that changes the gold must not rely on a value it took
// earlier.
int64_t Gold() {
    return HallDataManager::getInstance()->getMyTreasure().lGold;
}

}  // namespace

// Checks the player's gold against the chosen room before the service is asked for a server. A
// negative index skips these checks and leaves the choice of room to the service.
void LobbyScene::doChooseBestRoom(const int nIndex) {
    if (nIndex < 0) {
        sendQuickStartGameMsg(g_nCurrentRoomStatus == STATUS_ROOMS2 ? 1 : 0);
        return;
    }
    HallDataManager& store = *HallDataManager::getInstance();
    if (g_nCurrentRoomStatus == STATUS_ARENA) {
        const std::vector<ArenaRoomInfo>& arena = store.getArenaRoomInfo();
        // An index past the end of the arena list sends kind 0 instead of reading outside the
        // list.
        const int kind = static_cast<size_t>(nIndex) < arena.size()
                             ? arena[static_cast<size_t>(nIndex)].nKind
                             : 0;
        // The name given to the cover must be the action of the awaited answer, because the answer
        // handlers compare the two before taking the cover away.
        addWaitingCover("get_educate_ip");
        HttpReq::sendGetEducateIPRequest(this, kind);
        return;
    }
    // While a list is still being asked for, or no group is shown, there is no room to choose and
    // the tap is ignored.
    if (g_nCurrentRoomStatus != STATUS_ROOMS1 && g_nCurrentRoomStatus != STATUS_ROOMS2) return;
    const std::vector<GameRoomInfo>& rooms = store.getGameRoomInfo();
    if (static_cast<size_t>(nIndex) >= rooms.size()) return;
    const GameRoomInfo& room = rooms[static_cast<size_t>(nIndex)];
    const int64_t gold = Gold();
    // Take a room with a minimum of 1000 and a maximum of 50000. With 800 gold, index 2 brings the
    // buy question and index 0 still asks the service. With 60000 gold a VIP gets in and anyone
    // else gets the too-rich question. A maximum of 0 means no upper limit.
    if (gold < room.nMinScore) {
        if (nIndex > 0) {
            // Room types count from 1. The type is set before the question because the purchase
            // behind its OK button is chosen by the current room type.
            g_nCurrentRoomType = nIndex + 1;
            doShowNoGoldTips(NOGOLD_BUY);
            return;
        }
        // The lowest room: the service decides on the relief.
    } else if (room.nMaxScore > 0 && gold > room.nMaxScore && !store.getVipState()) {
        doShowNoGoldTips(NOGOLD_TOO_RICH);
        return;
    }
    // Recorded before the request goes out, so the chosen room is already in the store when the
    // answer arrives.
    store.setCurrentRoomInfo(room);
    addWaitingCover("get_server_ip");
    // The service counts groups from 0 and rooms from 1: the third room of the second group is
    // sent as 1 and 3.
    HttpReq::sendServerIPRequest(this, g_nCurrentRoomStatus - 1, nIndex + 1);
}

// The room status says which list the player is waiting for. A refusal puts a waiting status back
// to none, so the group can be asked for again, and leaves any other status as it is.
void LobbyScene::onServerListAnswer(const WebAnswer& answer) {
    if (isCoverAction(answer.action())) removeWaitingCover();
    if (!answer.succeeded()) {
        if (g_nCurrentRoomStatus == STATUS_ASK_ROOMS1 || g_nCurrentRoomStatus == STATUS_ASK_ROOMS2)
            g_nCurrentRoomStatus = STATUS_NONE;
        showErrorInfo(answer.info().empty() ? kNetworkFailed : answer.info(), kTipAt);
        return;
    }
    m_pLobbyLayer->setRoomInfo();
    // The rooms are shown only if the player is still waiting for them. If the status has changed
    // meanwhile, the list is loaded without switching the view.
    if (g_nCurrentRoomStatus == STATUS_ASK_ROOMS1)
        m_pLobbyLayer->doShowLobbyRooms(false, STATUS_ROOMS1);
    else if (g_nCurrentRoomStatus == STATUS_ASK_ROOMS2)
        m_pLobbyLayer->doShowLobbyRooms(false, STATUS_ROOMS2);
}

void LobbyScene::onMatchListAnswer(const WebAnswer& answer) {
    if (isCoverAction(answer.action())) removeWaitingCover();
    if (!answer.succeeded()) {
        // Same rule as for the room lists: only a status still waiting for the arena is reset.
        if (g_nCurrentRoomStatus == STATUS_ASK_ARENA) g_nCurrentRoomStatus = STATUS_NONE;
        showErrorInfo(answer.info().empty() ? kNetworkFailed : answer.info(), kTipAt);
        return;
    }
    m_pLobbyLayer->setArenaRoomInfo();
    if (g_nCurrentRoomStatus == STATUS_ASK_ARENA)
        m_pLobbyLayer->doShowLobbyRooms(false, STATUS_ARENA);
}

void LobbyScene::onRoomServerAnswer(const WebAnswer& answer) {
    // Three different requests end here, so the cover goes whichever action it was laid for.
    removeWaitingCover();
    if (!answer.succeeded()) {
        showNetworkFailure();
        return;
    }
    // An arena match continued enters its arena room.
    enterRoomServer(WebAnswers::readServerAddress(answer), answer.action() == "continue_match");
}

// Decides between the table, the relief and a question. The minimum score and the server type come
// from globals and not from the address, so they must be set for this server before the call.
bool LobbyScene::enterRoomServer(const ServerAddressAnswer& address, const bool bTableForArena) {
    // The countdown to the next relief is started even when the player has enough gold to enter
    // now.
    if (address.nLeftTime > 0) Notification::doSetReliefTimeFinishAfter(address.nLeftTime);
    // The server type is a set of bits. A gold server always leads to a table, an arena server
    // only when the caller allows it, and other types open nothing.
    const bool tableRoom = (g_nCurrentServerType & kServerTypeGold) != 0 ||
                           (bTableForArena && (g_nCurrentServerType & kServerTypeArena) != 0);
    const int64_t gold = Gold();
    if (gold >= g_nMinEnterScore) {
        if (!tableRoom) return false;
        pushTable(0, 0, 0);
        return true;
    }
    if (!tableRoom) return false;
    // A running wait goes before a grant: if both were set, the player would be asked to wait and
    // no relief would be added.
    if (address.nLeftTime > 0) {
        doShowNoGoldTips(NOGOLD_RELIEF_WAIT, reliefWaitText(address.nLeftTime));
        return false;
    }
    if (address.nRelief > 0) {
        TreasureInfo& treasure = HallDataManager::getInstance()->getMyTreasure();
        // With a minimum of 1000, 300 gold and a relief of 2000, the store goes to 2300, the gold
        // text and the screens follow, and the table opens with the relief figures so that it can
        // show them.
        treasure.lGold = SaturatingAdd(treasure.lGold, address.nRelief);
        char text[32];
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(treasure.lGold));
        SetHallText(g_pszUserGold, text);
        treasureChanged();
        pushTable(address.nRelief, address.nReliefCount, address.nMaxReliefCount);
        return true;
    }
    doShowNoGoldTips(NOGOLD_BUY);
    return false;
}

// Opens the table on top of the hall, which stays underneath and is handed to the table.
void LobbyScene::pushTable(const int nRelief, const int nReliefCount, const int nMaxReliefCount) {
    engine::Director& director = engine::Director::instance();
    // One table at a time: a second answer before the push takes effect is not a second table.
    if (director.hasPendingSceneChange() || director.runningScene() != parent()) return;
    g_bIsOfflineMode = false;
    director.pushScene(GameTableScene::scene(nRelief, nReliefCount, nMaxReliefCount, this));
}

std::string LobbyScene::reliefWaitText(const int nSeconds) const {
    char text[256];
    // Exactly 60 seconds is still written as seconds; 61 becomes 1 minute 1 second, and 125
    // becomes 2 minutes 5 seconds.
    if (nSeconds > 60) {
        std::snprintf(text, sizeof text,
                      "亲，您还需要等待%d分钟%d秒才能领取救济金哦！马上购买金币，继续游戏？",
                      nSeconds / 60, nSeconds % 60);
    } else {
        std::snprintf(text, sizeof text,
                      "亲，您还需要等待%d秒才能领取救济金哦！马上购买金币，继续游戏？", nSeconds);
    }
    return text;
}

// Shows one question at a time: the new dialog replaces the one under the same tag, so repeated
// taps do not stack them. The text argument counts only for the relief wait; the other kinds have
// fixed wording.
void LobbyScene::doShowNoGoldTips(const int nKind, const std::string& text) {
    if (nKind == NOGOLD_TOO_RICH) {
        auto dialog =
            QuestionScene::create(kQuestionTitle, kTooRichText, this, &LobbyScene::onTooRichAnswer,
                                  QuestionScene::TYPE_ROOM_UPGRADE);
        removeChildByTag(kTagQuestionDialog);
        addChild(dialog, QuestionScene::kZOrder, kTagQuestionDialog);
        return;
    }
    const std::string shown = nKind == NOGOLD_RELIEF_WAIT ? text : std::string(kNoGoldText);
    auto dialog =
        QuestionScene::create(kQuestionTitle, shown, this, &LobbyScene::onNoGoldAnswer, 0);
    removeChildByTag(kTagQuestionDialog);
    addChild(dialog, QuestionScene::kZOrder, kTagQuestionDialog);
}

// Serves both the plain no-gold question and the relief wait, so OK leads to the gold purchase in
// either case.
void LobbyScene::onNoGoldAnswer(QuestionScene*, const int nAnswer) {
    Click();
    if (nAnswer == QuestionScene::ANSWER_OK) doBuyGoldForRoom();
}

void LobbyScene::onTooRichAnswer(QuestionScene*, const int nAnswer) {
    Click();
    if (nAnswer == QuestionScene::ANSWER_OK) {
        const std::vector<GameRoomInfo>& rooms = HallDataManager::getInstance()->getGameRoomInfo();
        const int64_t gold = Gold();
        for (size_t i = 0; i < rooms.size(); ++i) {
            // Takes the first room in list order whose maximum admits the gold. With 60000 gold
            // and maximums of 5000, 50000 and 0, that is the third. The choice then goes through
            // doChooseBestRoom, so the room's minimum is still checked.
            if (rooms[i].nMaxScore <= 0 || rooms[i].nMaxScore >= gold) {
                doChooseBestRoom(static_cast<int>(i));
                return;
            }
        }
    } else if (nAnswer == QuestionScene::ANSWER_SECOND) {
        // The second button offers VIP instead, since a VIP is not held to a room's maximum.
        doBuyPropByMoneyEvent("LobbyBuy", "LobbyBuy-Vip", 0);
    }
}

// ---- arena

void LobbyScene::onJoinMatchAnswer(const WebAnswer& answer) {
    if (isCoverAction(answer.action())) removeWaitingCover();
    const JoinMatchAnswer join = WebAnswers::readJoinMatch(answer);
    // The text inside the join data wins over the general one of the answer.
    const std::string info = join.strInfo.empty() ? answer.info() : join.strInfo;
    // The order of these tests matters. Codes 1 and 2 and the dialog flag are looked at before
    // success, so a refusal that carries them gets its own tip or box and not the general error.
    if (join.nErrorCode == 1 || join.nErrorCode == 2) {
        showTip(info, kTipAt);
        return;
    }
    if (join.bDialog) {
        QuestionScene::show(this, kQuestionTitle, info, {}, QuestionScene::TYPE_OK_ONLY);
        return;
    }
    if (!answer.succeeded()) {
        showErrorInfo(info.empty() ? kNetworkFailed : info, kTipAt);
        return;
    }
    // Joining passes the same gold and relief rules as an ordinary room; the flag lets an arena
    // server open a table.
    enterRoomServer(join.address, true);
}

void LobbyScene::onRunningMatchAnswer(const WebAnswer& answer) {
    if (isCoverAction(answer.action())) removeWaitingCover();
    if (!answer.succeeded()) {
        // A refusal without text stays silent, as there is then nothing to tell the player.
        if (!answer.info().empty()) showTip(answer.info(), kTipAt);
        return;
    }
    // The match id comes from the store, which read this answer before the handler ran.
    openWindow(kWindowArenaTips, {0, HallDataManager::getInstance()->getArenaState().nMatchID});
}

void LobbyScene::onFinishMatchAnswer(const WebAnswer& answer) {
    if (isCoverAction(answer.action())) removeWaitingCover();
    if (!answer.succeeded()) {
        // The arena tip stays open after a refusal, so the player can choose again.
        showErrorInfo(answer.info().empty() ? kNetworkFailed : answer.info(), kTipAt);
        return;
    }
    // The tip about the running match is closed before the round-end screen opens, because its
    // choices no longer apply to a finished match.
    if (engine::Node* tips = findWindow(kWindowArenaTips)) tips->removeFromParent();
    openWindow(kWindowArenaRoundEnd,
               {0, HallDataManager::getInstance()->getArenaResult().nMatchID});
}
