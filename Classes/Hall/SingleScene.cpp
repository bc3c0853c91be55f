/*
 * Runs the offline room choice, from the stored player data to the start of a table. build
 * registers the layout's callbacks, loads the layout, sets the controls from the saved settings
 * and then adds the touch and key handling. enterRoom hands the choice to the table through global
 * variables and replaces the scene. m_bMenuOpen is the state shared by the menu button, the
 * outside-touch listener and the back key, while the two panels are tracked only by their
 * visibility.
 */
#include "Hall/SingleScene.h"

#include <cstdio>

#include "Base/Clock.h"
#include "Base/Log.h"
#include "Base/SettingsStore.h"
#include "Engine/Actions.h"
#include "Engine/CallbackRegistry.h"
#include "Engine/CheckBox.h"
#include "Engine/Director.h"
#include "Engine/Label.h"
#include "Engine/LayoutLoader.h"
#include "Engine/Scene.h"
#include "Engine/Sprite.h"
#include "Game/Table/GameTableScene.h"
#include "Game/Table/TablePictures.h"
#include "Global/AppGlobals.h"
#include "Global/SceneTags.h"
#include "Global/SoundMgr.h"
#include "Hall/HallGlobals.h"
#include "Server/CAndroidUserItemSink.h"

engine::NodePtr SingleScene::scene() {
    auto container = engine::Scene::create();
    container->setTag(kTagSingleScene);
    // The layer carries the same tag as its container, so a search by tag finds it inside the
    // scene.
    container->addChild(create(true), 0, kTagSingleScene);
    return container;
}

std::shared_ptr<SingleScene> SingleScene::create(const bool bWholeScene) {
    auto layer = std::make_shared<SingleScene>();
    // Set before build and read later by onBackKey, which ends the application for a whole scene
    // but only hides an embedded layer.
    layer->m_bWholeScene = bWholeScene;
    layer->build();
    return layer;
}

bool SingleScene::build() {
    setName("SingleScene");
    setBlocksTouches(true);
    const auto click = [] { SoundMgr::getInstance()->doPlayEffect("System/ButtonClick"); };
    engine::CallbackRegistry callbacks;
    // The callbacks are collected first because the loader takes them together with the layout.
    // The room number is the tag of the clicked node.
    callbacks.onClick("onSingleRoom", [this](engine::Node& n) { enterRoom(n.tag()); })
        .onClick("onSingleMenu",
                 [this, click](engine::Node&) {
                     click();
                     if (m_bMenuOpen)
                         closeMenu();
                     else
                         openMenu();
                 })
        .onClick("onSingleSetting",
                 [this, click](engine::Node&) {
                     click();
                     closeMenu();
                     if (engine::Node* p = m_pRoot->findDeep("SettingPanel")) p->setVisible(true);
                 })
        .onClick("onSingleHelp",
                 [this, click](engine::Node& n) {
                     click();
                     closeMenu();
                     if (engine::Node* p = m_pRoot->findDeep("HelpPanel")) p->setVisible(true);
                     // One panel serves two menu entries: tag 2 shows the feedback text and title,
                     // any other tag the help rules.
                     if (auto* t = m_pRoot->findDeep<engine::Label>("ttfHelpTitle"))
                         t->setText(n.tag() == 2 ? "意见反馈" : "游戏帮助");
                     if (engine::Node* a = m_pRoot->findDeep("ttfHelpRules"))
                         a->setVisible(n.tag() != 2);
                     if (engine::Node* b = m_pRoot->findDeep("ttfHelpFeedback"))
                         b->setVisible(n.tag() == 2);
                 })
        .onClick("onSingleClosePanel",
                 [this, click](engine::Node&) {
                     click();
                     for (const char* p : {"SettingPanel", "HelpPanel"})
                         if (engine::Node* panel = m_pRoot->findDeep(p)) panel->setVisible(false);
                 })
        .onClick("onSingleQuickStart", [](engine::Node&) {})
        .onEvent("onSingleMute",
                 [](engine::Node&, engine::WidgetEvent e) {
                     SoundMgr::getInstance()->SetMuteMode(e == engine::WidgetEvent::CheckSelected);
                 })
        .onEvent(
            "onSingleVibrate",
            [](engine::Node&, engine::WidgetEvent e) {
                SoundMgr::getInstance()->SetVibrateMode(e == engine::WidgetEvent::CheckSelected);
            })
        .onEvent("onSingleStrongRobots", [](engine::Node&, engine::WidgetEvent e) {
            setStrongRobots(e == engine::WidgetEvent::CheckSelected);
        });
    std::string error;
    engine::NodePtr root = engine::LayoutLoader::loadOrEmpty(kLayout, callbacks, &error);
    // A layout error is only logged, and building goes on; that is why the lookups below check for
    // missing nodes.
    if (!error.empty()) base::Log::Warn("room choice layout: %s", error.c_str());
    m_pRoot = root.get();
    addChild(root);
    if (engine::Node* menu = m_pRoot->findDeep("SingleMenu")) menu->setVisible(false);
    for (const char* p : {"SettingPanel", "HelpPanel"})
        if (engine::Node* panel = m_pRoot->findDeep(p)) panel->setVisible(false);
    // The check boxes are set from the stored values here, so that the panel shows the real
    // settings when it is first opened.
    if (auto* mute = m_pRoot->findDeep<engine::CheckBox>("chkMute"))
        mute->setSelected(SoundMgr::getInstance()->GetMuteMode());
    if (auto* vib = m_pRoot->findDeep<engine::CheckBox>("chkVibrate"))
        vib->setSelected(SoundMgr::getInstance()->GetVibrateMode());
    if (auto* strong = m_pRoot->findDeep<engine::CheckBox>("chkStrongRobots"))
        strong->setSelected(isStrongRobots());
    if (auto* phone = m_pRoot->findDeep<engine::Label>("ttfHotLine"))
        phone->setText(std::string("客服热线：") + g_szServicePhone);
    readPlayer();
    // Played once at once; the schedule then repeats it.
    playQuickStart();
    schedule("quickStart", 5, [this](float) { playQuickStart(); });
    // A touch anywhere closes an open menu first.
    auto closer = engine::TouchListener::make([this](const engine::Touch& touch) {
        engine::Node* menu = m_pRoot->findDeep("SingleMenu");
        engine::Node* button = m_pRoot->findDeep("btnSingleMenu");
        // Each path returns false, so the touch is not claimed and the control under it can still
        // react.
        if (!m_bMenuOpen || menu == nullptr) return false;
        if (menu->containsWorldPoint(touch.location)) return false;
        // The menu button is left out because its own click toggles the menu: closing here first
        // would make that click open it again.
        if (button != nullptr && button->containsWorldPoint(touch.location)) return false;
        closeMenu();
        return false;
    });
    auto catcher = engine::Node::create();
    catcher->setSize({1280, 800});
    catcher->addTouchListener(closer);
    // The order 100 puts the catcher above the layout, and its size covers the whole 1280 x 800
    // area, so touches outside the menu reach the listener.
    addChild(catcher, 100);
    setKeyHandler(
        [this](const engine::Key key) { return key == engine::Key::Back && onBackKey(); });
    return true;
}

// Fills the player's labels and picture from the settings store, repairing an empty name or score
// on the way.
void SingleScene::readPlayer() {
    base::SettingsStore& store = base::SettingsStore::Shared();
    std::string name = store.GetString(kKeyName, g_pszUserAccount);
    // Reached when the stored name is empty, or when none is stored and the account name is empty.
    // The made name, such as kx1700000000, is saved so that the player keeps it at the next start.
    if (name.empty()) {
        char made[32];
        std::snprintf(made, sizeof made, "kx%ld", static_cast<long>(base::Clock::UnixTime()));
        name = made;
        store.SetString(kKeyName, name);
    }
    std::string score = store.GetString(kKeyScore, "0");
    // A missing score already reads as "0"; this handles one stored as an empty string and writes
    // the repaired value back.
    if (score.empty()) {
        score = "0";
        store.SetString(kKeyScore, score);
    }
    const int64_t gender = store.GetInt(kKeyGender, 0);
    const int64_t face = store.GetInt(kKeyAvatar, 0);
    store.Flush();
    if (auto* l = m_pRoot->findDeep<engine::Label>("ttfSingleName")) l->setText(name);
    if (auto* l = m_pRoot->findDeep<engine::Label>("ttfSingleScore")) l->setText(score);
    if (auto* head = m_pRoot->findDeep<engine::Sprite>("sprSingleHead")) {
        // A face outside 0 to 8 falls back to 0, so a stored 12 shows avatar 0. A gender of 1
        // passes 1, any other value 2.
        head->setPicture(TablePictures::avatar(
            face >= 0 && face <= 8 ? static_cast<uint32_t>(face) : 0, gender == 1 ? 1 : 2));
    }
}

void SingleScene::playQuickStart() {
    auto* figure = m_pRoot->findDeep<engine::Sprite>("sprQuickStartAni");
    if (figure == nullptr) return;
    std::vector<std::string> frames;
    for (int i = 1; i <= 6; ++i)
        frames.push_back("res/Hall/Hall/Ani-QuickStart/" + std::to_string(i) + ".png");
    figure->runAction(engine::act::animate(frames, 0.1f, 1, true));
}

void SingleScene::enterRoom(const int nRoom) {
    SoundMgr::getInstance()->doPlayEffect("System/ButtonClick");
    if (m_bMenuOpen) closeMenu();
    // The globals are set before GameTableScene::scene() runs, so the new table is created with
    // the chosen mode and game kind already in place.
    g_bIsOfflineMode = true;
    // Any room number other than 1 starts kind 0.
    g_nCurrentGameKind = nRoom == 1 ? 1 : 0;
    g_nCurrentServerType = kServerTypeOffline;
    engine::Director::instance().replaceScene(GameTableScene::scene());
}

void SingleScene::openMenu() {
    engine::Node* menu = m_pRoot->findDeep("SingleMenu");
    if (menu == nullptr) return;
    m_bMenuOpen = true;
    // A closing animation may still be running, and its final hide would make the reopened menu
    // vanish.
    menu->stopAllActions();
    menu->setVisible(true);
    // Starts small, overshoots to 1.2 and settles at 1, half a second in all.
    menu->setScale(0.1f);
    menu->runAction(
        engine::act::sequence({engine::act::scaleTo(0.25f, 1.2f), engine::act::scaleTo(0.25f, 1)}));
}

void SingleScene::closeMenu() {
    engine::Node* menu = m_pRoot->findDeep("SingleMenu");
    if (menu == nullptr) return;
    // The flag drops at once while the menu takes half a second to shrink, so a tap on the button
    // during that time opens it again.
    m_bMenuOpen = false;
    menu->stopAllActions();
    menu->runAction(engine::act::sequence(
        {engine::act::scaleTo(0.25f, 1.2f), engine::act::scaleTo(0.25f, 0), engine::act::hide()}));
}

// Works from the top down: a visible panel takes the key and stays, an open menu closes, and only
// then is the screen left. It always returns true, so the key goes no further.
bool SingleScene::onBackKey() {
    for (const char* p : {"SettingPanel", "HelpPanel"})
        if (engine::Node* panel = m_pRoot->findDeep(p); panel != nullptr && panel->isVisible())
            return true;
    if (m_bMenuOpen) {
        closeMenu();
        return true;
    }
    if (m_bWholeScene)
        engine::Director::instance().end();
    else
        setVisible(false);
    return true;
}

bool SingleScene::isStrongRobots() {
    // Any stored level other than the strong one counts as standard.
    return GetStoredRobotLevel() == ROBOT_LEVEL_STRONG;
}

void SingleScene::setStrongRobots(const bool bStrong) {
    std::string error;
    // A failed save is logged and not reported to the caller.
    if (!StoreRobotLevel(bStrong ? ROBOT_LEVEL_STRONG : ROBOT_LEVEL_STANDARD, &error))
        base::Log::Warn("robot level not saved: %s", error.c_str());
}
