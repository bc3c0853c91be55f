#pragma once
// The hall's sub-menu: a small panel under the menu button with the hall's
// less used screens (settings, notices, redeem codes, help, feedback,
// friends, the guide) and switching the account. Choosing one closes the
// menu and asks the hall to open it; a touch outside the panel closes it.

#include <memory>

#include "Hall/HallWindow/HallWindow.h"

class QuestionScene;

class SubMenuLayer : public HallWindow {
public:
    static constexpr const char* kLayout = "layout/SubMenuLayer.json";
    static constexpr const char* kSwitchTitle = "切换账号";
    static constexpr const char* kSwitchText = "确定要退出当前账号，返回登录界面吗？";

    static std::shared_ptr<SubMenuLayer> create();
    SubMenuLayer();
    const char* kind() const override { return "SubMenuLayer"; }

    // Closes the menu, then opens the screen.
    void choose(int nTag, int nMode);
    void askSwitchAccount();
    engine::Node* root() const { return m_pRoot; }

private:
    engine::Node* m_pRoot = nullptr;
};
