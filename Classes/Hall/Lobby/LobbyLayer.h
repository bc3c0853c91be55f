#pragma once
// What the player sees of the hall: the head, nickname, gold and VIP sign,
// the buttons of the hall's screens, the scrolling banner and three panels:
// the room groups (with quick start), the rooms of one group and the arena.
// It keeps nothing of its own that the hall store does not say: every
// indicator is redrawn from the store. Every button plays the click sound
// first. The layer swallows touches and hears the back key.

#include <memory>
#include <string>

#include "Engine/Layer.h"

namespace engine {
class Button;
class Node;
class Sprite;
class Text;
class ImageView;
}  // namespace engine
class LobbyScene;
class ScrollString;

class LobbyLayer : public engine::Layer {
public:
    static constexpr const char* kLayout = "layout/MainScene.json";
    static constexpr int kRoomPlaces = 4;
    static constexpr float kDropFrom = -1180;
    static constexpr float kDropSeconds = 1.2f;
    static constexpr engine::Vec2 kBannerAt{17, 649};
    static constexpr float kHeadWidth = 75;
    static constexpr size_t kNicknameWidth = 16;  // narrow characters the strip shows
    static constexpr float kVipColourSeconds = 0.5f;
    static constexpr float kQuickStartFrame = 0.1f;
    static constexpr float kQuickStartPause = 5;
    static constexpr const char* kTitleGroups = "res/Hall/Hall/sprHallTitle1.png";
    static constexpr const char* kTitleRooms1 = "res/Hall/Hall/sprHallTitle2.png";
    static constexpr const char* kTitleRooms2 = "res/Hall/Hall/sprHallTitle3.png";
    static constexpr const char* kTitleArena = "res/Hall/Hall/sprHallTitle4.png";
    static constexpr const char* kVipIcon = "res/Hall/vip/vipIcon.png";
    static constexpr const char* kBuyVipIcon = "res/Hall/vip/menuBuyVip2.png";
    static constexpr const char* kEggTitle = "彩蛋说明";
    static constexpr const char* kEggText1 =
        "彩蛋可以在兑换礼品界面兑换丰富的道具哦！更有话费，手机等礼品。";
    static constexpr const char* kEggText2 =
        "在中级场以上场次中赢牌就有机会获得彩蛋，底注越高的场次获得彩蛋的机会更大！";

    static std::shared_ptr<LobbyLayer> create(LobbyScene* pScene);
    LobbyLayer() = default;
    const char* kind() const override { return "LobbyLayer"; }

    // ---- panels
    // The group panel, or (showGroups false) the panel of the status: 1 or 2
    // the rooms of that group, 3 the arena.
    void doShowLobbyRooms(bool bShowGroups, int nStatus);
    void setRoomInfo();
    void setArenaRoomInfo();
    // The no-gold questions (the scene shows them over the hall).
    void doShowNoGoldTips(int nKind, const std::string& text);

    // ---- indicators, from the hall store
    void doUptadeUserInfo();
    void doUpdateUserHead();
    void doUpdateUserGold();
    void doUpdateUserNickName();
    void doUpdateVipSign();
    void doUpdateMailState();
    // With bMayOpen the sign-in screen opens by itself when today is unsigned.
    void doUpdateSignInfo(bool bMayOpen = false);
    void doUpdateTaskState(bool bPrize);
    void doUpdateSpinTicket();
    void startRollTipsText();

    // ---- the hall's buttons
    void clickHead();
    void clickRecharge();
    void clickVip();
    void clickLottery();
    void clickRank();
    void clickTask();
    void clickShop();
    void clickMenu();
    void clickSign();
    void clickMail();
    void clickSetting();
    void clickBack();
    void clickActivity();
    void clickExchange();
    void clickRoomGroup(int nGroup);  // 1, 2, 3
    void clickFastStart();
    void clickRoom(int nIndex);       // 0 to 3
    void clickEgg(int nIndex);        // 2 to 4
    void clickArenaRoom(int nIndex);  // 0 to 3
    void clickFriends();
    void clickHelp(int nMode);  // 1 help, 2 feedback
    void clickNotice();

    // ---- what tests and the scene look at
    engine::Node* root() const { return m_pRoot; }
    engine::Node* widget(const std::string& name) const;
    bool isGroupPanelShown() const;
    // Hides the sub-menu; false when it was not open.
    bool closeSubMenu();
    ScrollString* banner() const { return m_pBanner; }
    const std::string& titlePicture() const { return m_strTitle; }
    // The nickname's colour turns while the player is a VIP.
    bool isNicknameCycling() const;

private:
    bool build(LobbyScene* pScene);
    void bindButtons();
    void dropIn(engine::Node* panel);
    void setTitle(const std::string& picture);
    void playQuickStart();
    void cycleNickname();
    void setText(const std::string& name, const std::string& text);

    LobbyScene* m_pScene = nullptr;
    engine::Node* m_pRoot = nullptr;
    engine::Node* m_pGroupPanel = nullptr;
    engine::Node* m_pRoomPanel = nullptr;
    engine::Node* m_pArenaPanel = nullptr;
    ScrollString* m_pBanner = nullptr;
    std::string m_strTitle;
    int m_nNicknameColour = 0;
};
