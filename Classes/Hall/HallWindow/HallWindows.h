#pragma once
// The hall's feature screens by their tags: the one place that builds each
// of them for the hall that opens it. Tags are those of the lobby's children.

#include <functional>
#include <memory>

class ArenaEnterTipsScene;
class ArenaEntranceLayer;
class HallWindow;

enum HallWindowTag : int {
    kHallWindowSignIn = 2004,
    kHallWindowNotice = 2005,  // mode 1 notices, mode 2 redeem codes
    kHallWindowMail = 2006,
    kHallWindowSubMenu = 2008,
    kHallWindowHelp = 2009,  // mode 1 help, mode 2 feedback
    kHallWindowTask = 2011,
    kHallWindowUserInfo = 2012,
    kHallWindowLottery = 2013,
    kHallWindowExchange = 2014,
    kHallWindowBag = 2015,
    kHallWindowChangeAvatar = 2016,
    kHallWindowGuide = 2019,
    kHallWindowFriend = 3006,
    kHallWindowSettings = 4000,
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
