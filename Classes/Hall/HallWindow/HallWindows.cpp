/*
 * Turns a window tag into a newly built screen and hands it over as a shared pointer to the common
 * base. No host is set here; the caller must supply one before the screen can send requests, as
 * Hosted does in LobbyHallHost.cpp. The two arena screens have functions of their own because they
 * need a match id or a callback instead of a mode.
 */
#include "Hall/HallWindow/HallWindows.h"

#include "Hall/Arena/ArenaEnterTipsScene.h"
#include "Hall/Arena/ArenaEntranceLayer.h"
#include "Hall/Bag/BagScene.h"
#include "Hall/Exchange/ExchangeShopScene.h"
#include "Hall/Friends/FriendLayer.h"
#include "Hall/Guide/GuideLayer.h"
#include "Hall/Help/HelpLayer.h"
#include "Hall/Info/ChangeAvatarLayer.h"
#include "Hall/Info/UserInfoLayer.h"
#include "Hall/Lottery/LotteryScene.h"
#include "Hall/Mail/MailScene.h"
#include "Hall/Menu/SubMenuLayer.h"
#include "Hall/Notice/NoticeScene.h"
#include "Hall/Settings/GameSettingsLayer.h"
#include "Hall/Sign/SignInLayer.h"
#include "Hall/Task/TaskScene.h"

// Only the exchange shop, the notices and the help screen read nMode; the other screens ignore it.
// A new tag needs a case here and an entry in the list of LobbyHallHost::installOpeners.
std::shared_ptr<HallWindow> HallWindows::create(const int nTag, const int nMode) {
    switch (nTag) {
        case kHallWindowSignIn:
            return SignInLayer::create();
        case kHallWindowMail:
            return MailScene::create();
        case kHallWindowLottery:
            return LotteryScene::create();
        case kHallWindowBag:
            return BagScene::create();
        case kHallWindowExchange: {
            auto shop = ExchangeShopScene::create();
            // The shop's create() takes no mode, so the show type is set before the caller
            // receives the screen.
            shop->setShowType(nMode);
            return shop;
        }
        case kHallWindowTask:
            return TaskScene::create();
        case kHallWindowUserInfo:
            return UserInfoLayer::create();
        case kHallWindowChangeAvatar:
            return ChangeAvatarLayer::create();
        case kHallWindowFriend:
            return FriendLayer::create();
        case kHallWindowNotice:
            return NoticeScene::create(nMode);
        case kHallWindowHelp:
            return HelpLayer::create(nMode);
        case kHallWindowGuide:
            return GuideLayer::create();
        case kHallWindowSubMenu:
            return SubMenuLayer::create();
        case kHallWindowSettings:
            return GameSettingsLayer::create();
        default:
            // Callers have to expect null for an unknown tag.
            return nullptr;
    }
}

std::shared_ptr<ArenaEntranceLayer> HallWindows::createArenaEntrance(const int nMatchID) {
    return ArenaEntranceLayer::createLayer(nMatchID);
}

std::shared_ptr<ArenaEnterTipsScene> HallWindows::createArenaTips(std::function<void(int)> choice) {
    auto tip = ArenaEnterTipsScene::create();
    // Set before the tip is handed out, so no choice can be made without a receiver.
    tip->setCallback(std::move(choice));
    return tip;
}
