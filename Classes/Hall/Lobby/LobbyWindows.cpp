/*
 * Keeps a process-wide table from window tag to the function that builds that screen, and supplies
 * the texts and node names that go with the tags. Screens register through setOpener; whoever
 * opens one looks it up with opener and, on null, can show notOpenText instead. The table has no
 * lock.
 */
#include "Hall/Lobby/LobbyWindows.h"

#include <map>

namespace {

// A function-local static is built on first use, so registering works even during static
// initialisation.
std::map<int, LobbyWindows::Opener>& Openers() {
    static std::map<int, LobbyWindows::Opener> openers;
    return openers;
}

const char* Title(const int nTag) {
    switch (nTag) {
        case kWindowSignIn:
            return "每日签到";
        case kWindowNotice:
            return "公告";
        case kWindowMail:
            return "邮件";
        case kWindowSubMenu:
            return "更多";
        case kWindowHelp:
            return "帮助与反馈";
        case kWindowTask:
            return "任务";
        case kWindowUserInfo:
            return "个人信息";
        case kWindowLottery:
            return "幸运转盘";
        case kWindowExchange:
            return "兑换商城";
        case kWindowBag:
            return "背包";
        case kWindowChangeAvatar:
            return "更换头像";
        case kWindowRanking:
            return "排行榜";
        case kWindowGiftBag:
            return "礼包";
        case kWindowBind:
            return "账号绑定";
        case kWindowFriend:
            return "好友";
        case kWindowSettings:
            return "游戏设置";
        case kWindowArenaEntrance:
        case kWindowArenaTips:
        case kWindowArenaRoundEnd:
            return "竞技场";
        // Tags without a title of their own, such as kWindowShop, get a neutral "this feature".
        default:
            return "该功能";
    }
}

}  // namespace

void LobbyWindows::setOpener(const int nTag, Opener opener) {
    // Empty openers are erased, not stored, so a non-null result of opener can be called.
    if (opener)
        Openers()[nTag] = std::move(opener);
    else
        Openers().erase(nTag);
}

const LobbyWindows::Opener* LobbyWindows::opener(const int nTag) {
    // The pointer leads into the map: it survives other registrations but dangles once this tag is
    // erased or the table cleared.
    const auto found = Openers().find(nTag);
    return found != Openers().end() ? &found->second : nullptr;
}

void LobbyWindows::clearOpeners() {
    Openers().clear();
}

const char* LobbyWindows::nodeName(const int nTag) {
    switch (nTag) {
        case kWindowArenaEntrance:
            return "ArenaEntranceLayer";
        case kWindowArenaTips:
            return "ArenaEnterTipsScene";
        case kWindowArenaRoundEnd:
            return "ArenaRoundEndScene";
        default:
            return "";
    }
}

std::string LobbyWindows::notOpenText(const int nTag) {
    return std::string(Title(nTag)) + "暂未开放，敬请期待！";
}
