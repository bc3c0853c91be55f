#pragma once
// The hall's feature screens by their tags (the lobby's, and the guide's):
// the one place that builds each of them for the hall that opens it.

#include <functional>
#include <memory>

#include "Hall/Lobby/LobbyWindows.h"

class ArenaEnterTipsScene;
class ArenaEntranceLayer;
class HallWindow;

enum HallWindowTag : int {
    kHallWindowSignIn = kWindowSignIn,
    kHallWindowNotice = kWindowNotice,  // mode 1 notices, mode 2 redeem codes
    kHallWindowMail = kWindowMail,
    kHallWindowSubMenu = kWindowSubMenu,
    kHallWindowHelp = kWindowHelp,  // mode 1 help, mode 2 feedback
    kHallWindowTask = kWindowTask,
    kHallWindowUserInfo = kWindowUserInfo,
    kHallWindowLottery = kWindowLottery,
    kHallWindowExchange = kWindowExchange,  // mode: the show type
    kHallWindowBag = kWindowBag,
    kHallWindowChangeAvatar = kWindowChangeAvatar,
    kHallWindowGuide = 2019,
    kHallWindowFriend = kWindowFriend,
    kHallWindowSettings = kWindowSettings,
};

// The arena screens are found by name.
constexpr const char* kArenaEntranceName = "ArenaEntranceLayer";
constexpr const char* kArenaPrizeRecordName = "ArenaPrizeRecordScene";
constexpr const char* kArenaEnterTipsName = "ArenaEnterTipsScene";

class HallWindows {
public:
    // A new screen for the tag (shown sliding in), or null for a tag that is
    // not one of these screens. Mode chooses the page of the screens that
    // have two.
    static std::shared_ptr<HallWindow> create(int nTag, int nMode = 0);
    // The arena entrance of a match (named kArenaEntranceName); null when it
    // cannot be built.
    static std::shared_ptr<ArenaEntranceLayer> createArenaEntrance(int nMatchID);
    // The running-match tip (named kArenaEnterTipsName); the choice (1 give
    // up, 2 continue) goes to the callback.
    static std::shared_ptr<ArenaEnterTipsScene> createArenaTips(std::function<void(int)> choice);
};
