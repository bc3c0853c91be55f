#pragma once
// The offline room choice: the player's offline name, avatar and coins, two
// rooms (wild-card and classic) that start a table against the robots, a menu
// with settings and help, and the hot-line number.

#include <memory>

#include "Engine/Layer.h"

class SingleScene : public engine::Layer {
public:
    static constexpr const char* kLayout = "layout/SingleScene.json";
    static constexpr const char* kKeyName = "UserNickname";
    static constexpr const char* kKeyScore = "UserScore";
    static constexpr const char* kKeyGender = "UserGender";
    static constexpr const char* kKeyAvatar = "UserAvatarID";

    // A whole scene (tag 10002) holding the room choice.
    static engine::NodePtr scene();
    static std::shared_ptr<SingleScene> create(bool bWholeScene);
    const char* kind() const override { return "SingleScene"; }

    // Room 0 is the wild-card room, room 1 the classic one.
    void enterRoom(int nRoom);
    void openMenu();
    void closeMenu();
    bool isMenuOpen() const { return m_bMenuOpen; }
    bool onBackKey();

    // The robots' level of both offline rooms, a setting the player changes in
    // the settings panel (RobotLevel: the strong robots or the standard ones).
    static bool isStrongRobots();
    static void setStrongRobots(bool bStrong);

private:
    bool build();
    void readPlayer();
    void playQuickStart();

    bool m_bWholeScene = true;
    bool m_bMenuOpen = false;
    engine::Node* m_pRoot = nullptr;
};
