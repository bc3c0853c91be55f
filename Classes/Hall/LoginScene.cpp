// The login screen's build: the button configuration and row, the about
// panel, the looping picture, the back key and the host's pages.

#include "Hall/LoginScene.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <vector>

#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Engine/Actions.h"
#include "Engine/Button.h"
#include "Engine/Director.h"
#include "Engine/FrameCache.h"
#include "Engine/LayoutLoader.h"
#include "Engine/Scene.h"
#include "Engine/Sprite.h"
#include "Engine/Text.h"
#include "Global/AppGlobals.h"
#include "Global/IHostApplication.h"
#include "Global/JUtility.h"
#include "Global/NoTouchLayerColor.h"
#include "Global/SceneTags.h"
#include "Global/SoundMgr.h"
#include "Hall/HallGlobals.h"
#include "Hall/Lobby/LobbyScene.h"
#include "Hall/NoticeLayer.h"
#include "Hall/SingleScene.h"

namespace {

constexpr size_t kMaxConfigBytes = 64 * 1024;
constexpr const char* kReplayTimer = "login.replay";
constexpr int kTagAboutPanel = 9101;
constexpr int kTagNotice = 9102;

// The order must match the Switch enum: readButtonConfig stores a value under the index of the
// name found here, while the rest of the class reads it by enum value.
const char* const kSwitchNames[LoginScene::kSwitchCount] = {
    "QuickLogin", "MoreGame",   "Authentication", "SwitchAccount",
    "SingleGame", "AboutPanel", "AboutButton"};

// The optional row, in its order, with the switch that shows each button.
const std::pair<const char*, LoginScene::Switch> kRow[] = {
    {"btnAbout", LoginScene::AboutButton}, {"btnCertification", LoginScene::Authentication},
    {"btnMore", LoginScene::MoreGame},     {"btnSwitch", LoginScene::SwitchAccount},
    {"btnSignal", LoginScene::SingleGame},
};

// Empty until setHallFactory is called; goToHall then falls back to the lobby scene.
LoginScene::HallFactory& Hall() {
    static LoginScene::HallFactory factory;
    return factory;
}

}  // namespace

void LoginScene::setHallFactory(HallFactory factory) {
    Hall() = std::move(factory);
}

// Scene and layer carry the same tag. Mode 1 opens the offline game at once, on top of the login
// screen, through the same path as its button.
engine::NodePtr LoginScene::scene(const int nMode) {
    auto scene = engine::Scene::create();
    scene->setTag(kTagLoginScene);
    auto layer = create();
    scene->addChild(layer, 0, kTagLoginScene);
    if (nMode == 1) layer->doOfflineGame();
    return scene;
}

std::shared_ptr<LoginScene> LoginScene::create() {
    return std::make_shared<LoginScene>();
}

LoginScene::LoginScene() {
    g_isOpenNetwork = true;
    // Must run before bindLayout, which decides from the switches which buttons are shown.
    readButtonConfig();
    engine::CallbackRegistry callbacks;
    m_pRoot = engine::LayoutLoader::loadOrEmpty(kLayout, callbacks);
    addChild(m_pRoot);
    bindLayout();
    setKeyHandler([this](const engine::Key key) {
        if (key != engine::Key::Back && key != engine::Key::Delete) return false;
        // While the single-player screen is open, the key is still consumed but does not quit the
        // game.
        if (childByTag(kTagSingleScene) == nullptr) doGameQuitEvent();
        return true;
    });
}

// A file that cannot be read, or that is not a JSON array, leaves all switches at their initial
// values.
void LoginScene::readButtonConfig() {
    std::string text;
    if (!base::FileUtils::ReadText(kButtonConfig, text, kMaxConfigBytes)) return;
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsArray()) {
        base::Log::Warn("login: %s is not a JSON array", kButtonConfig);
        return;
    }
    for (const auto& entry : doc.GetArray()) {
        // Unknown names are ignored, and with duplicates the last entry wins. A known name without
        // a "Switch" value is set to 0, so it does not keep its initial value.
        const std::string name = JUtility::getStringFromJson(entry, "Name", "");
        for (int i = 0; i < kSwitchCount; ++i)
            if (name == kSwitchNames[i])
                m_nSwitch[i] = JUtility::getIntFromJson(entry, "Switch", 0);
    }
}

void LoginScene::bindLayout() {
    // A button missing from the layout is skipped, so a layout may leave out any of them.
    const auto bindClick = [this](const char* name, void (LoginScene::*action)()) {
        if (auto* const button = m_pRoot->findDeep<engine::Button>(name))
            button->setClickHandler([this, action](engine::Widget&) { (this->*action)(); });
    };
    bindClick("btnFastLogin", &LoginScene::doQuickLoginIn);
    bindClick("btnCertification", &LoginScene::doNameCertification);
    bindClick("btnMore", &LoginScene::doGetMoreGameInfo);
    bindClick("btnSwitch", &LoginScene::doSwitchAccount);
    bindClick("btnSignal", &LoginScene::doOfflineGame);
    bindClick("btnAboutPanel", &LoginScene::openAboutPanel);
    // Bound by hand because openNotice takes an argument, which bindClick's member pointer type
    // does not allow.
    if (auto* const about = m_pRoot->findDeep<engine::Button>("btnAbout"))
        about->setClickHandler([this](engine::Widget&) { openNotice(true); });

    if (engine::Node* const fast = m_pRoot->findDeep("btnFastLogin"))
        fast->setVisible(m_nSwitch[QuickLogin] == 1);
    placeRow();

    if (engine::Node* const panel = m_pRoot->findDeep("AboutPanel")) {
        // The shared pointer is taken before the panel leaves the tree; without it, removal could
        // drop the last reference. From here on the panel is reached through m_pAboutPanel, not by
        // searching the root.
        m_pAboutPanel = panel->shared();
        panel->setVisible(false);
        panel->removeFromParent(false);
        for (const char* name : {"btnAboutClose", "btnAboutConfirm"})
            if (auto* const button = panel->findDeep<engine::Button>(name))
                button->setClickHandler([this](engine::Widget&) { closeAboutPanel(); });
    }
    // Any positive value shows this button, whereas the quick login and the row need exactly 1.
    if (engine::Node* const open = m_pRoot->findDeep("btnAboutPanel"))
        open->setVisible(m_nSwitch[AboutPanel] > 0);

    // May be null when the layout has no such sprite; playLoginPicture checks for that.
    m_pLoginPicture = m_pRoot->findDeep<engine::Sprite>("loading");
    if (auto* const version = m_pRoot->findDeep<engine::Text>("txtVersion"))
        version->setText("version:" + JUtility::getVersionName());
}

// Packs the visible buttons from the left in kRow's order. With only AboutButton and SwitchAccount
// at 1, btnAbout stands at kRowFirstX and btnSwitch at kRowFirstX + kRowStep; hidden or missing
// buttons take no slot. Only x changes, y stays as the layout set it.
void LoginScene::placeRow() {
    int visible = 0;
    for (const auto& [name, sw] : kRow) {
        engine::Node* const button = m_pRoot->findDeep(name);
        if (button == nullptr) continue;
        if (m_nSwitch[sw] == 1) {
            button->setPosition(kRowFirstX + kRowStep * static_cast<float>(visible),
                                button->position().y);
            button->setVisible(true);
            ++visible;
        } else {
            button->setVisible(false);
        }
    }
}

void LoginScene::onEnter() {
    engine::Layer::onEnter();
    g_nCurrentRoomStatus = -1;
    playLoginPicture();
    // The interval adds the animation's own length to the pause, so kLoginReplay is counted from
    // the end of one run to the start of the next.
    schedule(kReplayTimer, kLoginReplay + kLoginFrames * kLoginFrameTime,
             [this](float) { playLoginPicture(); });
}

void LoginScene::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    // The screen is up: pictures and frames no screen uses any more can go.
    engine::PurgeUnusedPictures();
}

void LoginScene::playLoginPicture() {
    if (m_pLoginPicture == nullptr) return;
    std::vector<std::string> frames;
    // Frame numbers start at 1, and kLoginFrame is the printf pattern that takes the number.
    for (int i = 1; i <= kLoginFrames; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, kLoginFrame, i);
        frames.emplace_back(name);
    }
    // Stops what is left of an earlier run, whose closing hide would otherwise blank the new one.
    m_pLoginPicture->stopAllActions();
    m_pLoginPicture->setVisible(true);
    m_pLoginPicture->runAction(engine::act::sequence(
        {engine::act::animate(frames, kLoginFrameTime, 1), engine::act::hide()}));
}

void LoginScene::clickSound() {
    SoundMgr::getInstance()->doPlayEffect("System/ButtonClick");
}

void LoginScene::doOfflineGame() {
    clickSound();
    // Set before SingleScene is created, so the flag already holds while that screen is being
    // built.
    g_bIsOfflineMode = true;
    // Replaces an open one, so no second copy is stacked under the tag.
    removeChildByTag(kTagSingleScene);
    addChild(SingleScene::create(false), 50, kTagSingleScene);
}

void LoginScene::doSwitchAccount() {
    clickSound();
    HostApplication::get().SDKSwitchAccounts();
}

void LoginScene::doGetMoreGameInfo() {
    clickSound();
    HostApplication::get().moreButtonClicked();
}

void LoginScene::doNameCertification() {
    clickSound();
    HostApplication::get().SDKRealNameReg();
}

void LoginScene::doGameQuitEvent() {
    JUtility::doGameQuitEvent();
}

void LoginScene::openAboutPanel() {
    // Having a parent is what counts as open. The check ignores a second click, which would
    // otherwise add a second cover and add the panel twice.
    if (!m_pAboutPanel || m_pAboutPanel->parent() != nullptr) return;
    clickSound();
    // The cover at 60 blocks the login buttons, and the panel at 61 stays usable above it. A
    // notice, at 70, lies over both.
    addChild(NoTouchLayerColor::create(engine::colors::kBlack, kCoverAlpha), 60, kTagModalCover);
    addChild(m_pAboutPanel, 61, kTagAboutPanel);
    m_pAboutPanel->setVisible(true);
}

void LoginScene::closeAboutPanel() {
    if (!m_pAboutPanel || m_pAboutPanel->parent() == nullptr) return;
    removeChildByTag(kTagModalCover);
    m_pAboutPanel->setVisible(false);
    // Only detached: m_pAboutPanel still owns the panel, so it can be opened again with its
    // handlers.
    m_pAboutPanel->removeFromParent(false);
}

void LoginScene::openNotice(const bool bAbout) {
    clickSound();
    removeChildByTag(kTagNotice);
    addChild(NoticeLayer::create(bAbout), 70, kTagNotice);
}

void LoginScene::goToHall(const int nLoginFlag) {
    // The first call wins. The flag is not reset here, so a repeated login result cannot replace
    // the scene twice.
    if (m_bLeaving) return;
    m_bLeaving = true;
    // The registered factory has priority over the lobby. If the chosen one returns null, the
    // single-player scene is used, so replaceScene is not handed that null.
    engine::NodePtr next = Hall() ? Hall()(nLoginFlag) : LobbyScene::scene(nLoginFlag);
    if (!next) next = SingleScene::scene();
    engine::Director::instance().replaceScene(next);
}
