#pragma once
// The lobby's sub-screens: their tags, and the openers that build them.
//
// The lobby opens every hall screen (mail, tasks, sign-in, lottery, exchange,
// bag, notices, help, settings, friends, gift bag, the arena screens) as a
// child under its tag. A screen's module hands the lobby its opener with
// setOpener (once, at start-up, before the hall is shown); until a screen has
// an opener, its button tells the player plainly that it is not open yet.
//
// An opened screen that implements ILobbyWindow hears the lobby's web answers
// (after the hall store has taken what it keeps), the failures of its
// requests and the lobby's changes of treasure; it sends its requests through
// the lobby's senders.

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Node;
}
class LobbyScene;
class WebAnswer;

enum LobbyWindowTag : int {
    kWindowBuyVip = 2001,
    kWindowSignIn = 2004,
    kWindowNotice = 2005,  // mode 1 notices, mode 2 the redeem-code page
    kWindowMail = 2006,
    kWindowSubMenu = 2008,
    kWindowHelp = 2009,  // mode 1 help, mode 2 feedback
    kWindowShop = 2010,
    kWindowTask = 2011,
    kWindowUserInfo = 2012,
    kWindowLottery = 2013,
    kWindowExchange = 2014,
    kWindowBag = 2015,
    kWindowChangeAvatar = 2016,  // a script screen
    kWindowRanking = 2017,
    kWindowGiftBag = 2018,
    kWindowBind = 2021,  // a script screen
    kWindowFriend = 3006,
    kWindowSettings = 4000,  // a child of the scene, not of the lobby layer
    kWindowConfirmBuy = 4002,
    // The arena screens, found by their names.
    kWindowArenaEntrance = 5001,
    kWindowArenaTips = 5002,
    kWindowArenaRoundEnd = 5003,
};

struct LobbyWindowArgs {
    int nMode = 0;     // which page a screen opens at (help 1 / feedback 2, ...)
    int nMatchID = 0;  // the arena screens' match
};

class ILobbyWindow {
public:
    virtual ~ILobbyWindow() = default;
    // A web answer (success or refusal); true when the screen used it.
    virtual bool onLobbyAnswer(const WebAnswer& /*answer*/) { return false; }
    // A request of the action failed in transfer or answered something unreadable.
    virtual void onLobbyWebFailure(const std::string& /*action*/) {}
    // The treasure (gold, diamonds, tickets) or the VIP state changed.
    virtual void onLobbyTreasureChanged() {}
    // Once a second while the lobby counts the arena time down.
    virtual void onLobbyArenaTick() {}
    // Another user's avatar picture arrived (the friend details).
    virtual void onLobbyAvatar(int /*nUserId*/, const unsigned char* /*pBytes*/, long /*nLength*/) {
    }
};

class LobbyWindows {
public:
    using Opener =
        std::function<std::shared_ptr<engine::Node>(LobbyScene& lobby, const LobbyWindowArgs&)>;

    // An empty opener takes a screen's opener away again.
    static void setOpener(int nTag, Opener opener);
    static const Opener* opener(int nTag);
    static void clearOpeners();

    // The node name a screen is found by ("ArenaEntranceLayer", ...); "" for
    // the screens found by tag.
    static const char* nodeName(int nTag);
    // What the player reads for a screen that is not open yet.
    static std::string notOpenText(int nTag);
};
