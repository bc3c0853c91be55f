/*
 * Binds the menu's buttons to hall windows through a table of button, window tag and mode. A
 * choice passes through choose(), which hides the menu and then asks the host to open the window;
 * switching the account first goes through a question dialog. Touches outside the panel hide the
 * menu too.
 */
#include "Hall/Menu/SubMenuLayer.h"

#include "Global/QuestionScene.h"
#include "Global/SceneTags.h"
#include "Hall/HallWindow/HallWindows.h"
#include "Hall/HallWindow/IHallWindowHost.h"

std::shared_ptr<SubMenuLayer> SubMenuLayer::create() {
    auto layer = std::make_shared<SubMenuLayer>();
    layer->doShowCurrentLayerAction();
    return layer;
}

SubMenuLayer::SubMenuLayer() {
    m_pRoot = loadLayout(kLayout);
    struct Entry {
        const char* button;
        int tag;
        int mode;
    };
    // The mode tells apart two buttons that share a window: notice and redeem use the same tag
    // with modes 1 and 2, as do help and feedback.
    static constexpr Entry kEntries[] = {
        {"btnSetting", kHallWindowSettings, 0}, {"btnNotice", kHallWindowNotice, 1},
        {"btnRedeem", kHallWindowNotice, 2},    {"btnHelp", kHallWindowHelp, 1},
        {"btnFeedback", kHallWindowHelp, 2},    {"btnFriend", kHallWindowFriend, 0},
        {"btnGuide", kHallWindowGuide, 0},
    };
    for (const Entry& entry : kEntries)
        bindClick(m_pRoot, entry.button, [this, entry] { choose(entry.tag, entry.mode); });
    bindClick(m_pRoot, "btnSwitch", [this] { askSwitchAccount(); });
    // A touch that ends outside the panel closes the menu.
    setBlockedTouchHandler([this](const engine::Touch& touch) {
        engine::Node* const panel = m_pRoot->findDeep("menuPanel");
        // While the question dialog is up, an outside touch must not close the menu beneath it.
        if (panel != nullptr && !panel->containsWorldPoint(touch.location) &&
            childByTag(kTagQuestionDialog) == nullptr)
            doHideCurrentLayerAction();
    });
}

void SubMenuLayer::choose(const int nTag, const int nMode) {
    // A second tap during the hiding would otherwise open another window.
    if (isHiding()) return;
    IHallWindowHost* const hall = host();
    doHideCurrentLayerAction();
    if (hall != nullptr) hall->openHallWindow(nTag, nMode);
}

void SubMenuLayer::askSwitchAccount() {
    QuestionScene::show(
        this, kSwitchTitle, kSwitchText,
        [this](QuestionScene&, const int nAnswer) {
            // Any other answer leaves the menu open.
            if (nAnswer != QuestionScene::ANSWER_OK) return;
            doHideCurrentLayerAction();
            if (host() != nullptr) host()->doGoBackToLoginScene();
        },
        0);
}
