/*
 * Asks the player whether to download new resources, shows the progress and ends in the login
 * scene. Confirming registers listeners for the updater's events and starts the update; cancelling
 * goes straight to login. Whichever way comes first, the scene change passes through
 * doReplaceWithLoginScene. The raw child pointers are cleared when their nodes are removed, so
 * null means gone.
 */
#include "Global/AssetsUpdaterLayer.h"

#include <any>

#include "Engine/Director.h"
#include "Engine/Label.h"
#include "Engine/LoadingBar.h"
#include "Engine/Menu.h"
#include "Engine/MenuItem.h"
#include "Engine/Scene.h"
#include "Engine/Sprite.h"
#include "Global/AssetsUpdater.h"
#include "Hall/LoginScene.h"

namespace {
constexpr int kFront = 10;
engine::EventDispatcher& Events() {
    return engine::Director::instance().events();
}
}  // namespace

engine::NodePtr AssetsUpdaterLayer::createScene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

std::shared_ptr<AssetsUpdaterLayer> AssetsUpdaterLayer::create() {
    return std::make_shared<AssetsUpdaterLayer>();
}

AssetsUpdaterLayer::AssetsUpdaterLayer() {
    const engine::Size visible = engine::Director::kDesignSize;
    const engine::Vec2 centre{visible.width / 2, visible.height / 2};

    auto background = engine::Sprite::create("res/public/sprBackground2.png");
    background->setPosition(centre);
    addChild(background, 0);

    auto prompt = engine::Label::create(kPrompt, kPromptSize);
    prompt->setName("prompt");
    prompt->setPosition(centre.x, centre.y + kPromptRaise);
    m_pPrompt = prompt.get();
    addChild(prompt, kFront);

    // Builds a menu with a single button and returns a bare pointer; the layer owns the menu as
    // its child.
    const auto menuWith = [this](const char* normal, const char* pressed, const engine::Vec2 at,
                                 void (AssetsUpdaterLayer::*action)(engine::Node*)) {
        auto item = engine::MenuItem::create(
            normal, pressed, "",
            [this, action](engine::MenuItem& sender) { (this->*action)(&sender); });
        item->setPosition(at);
        auto menu = engine::Menu::create();
        // With the menu at the origin, the button's position can be given in the layer's
        // coordinates.
        menu->setPosition(0, 0);
        menu->addChild(item);
        addChild(menu, kFront);
        return menu.get();
    };
    // Confirm sits right of the centre and cancel the same distance to the left.
    m_pConfirm = menuWith("res/public/menuConfirm1.png", "res/public/menuConfirm2.png",
                          {centre.x + kButtonOffset, centre.y},
                          &AssetsUpdaterLayer::startDownloadYesCallback);
    m_pConfirm->setName("confirm");
    m_pCancel = menuWith("res/public/menuCancel1.png", "res/public/menuCancel2.png",
                         {centre.x - kButtonOffset, centre.y},
                         &AssetsUpdaterLayer::startDownloadCancelCallback);
    m_pCancel->setName("cancel");

    auto track = engine::Sprite::create("Loading/sprLoadingTrack.png");
    track->setPosition(centre.x, kBarAboveBottom);
    addChild(track, kFront);
    auto bar = engine::LoadingBar::create("Loading/sprLoadingProgress.png", 0);
    bar->setName("progress");
    bar->setPosition(centre.x, kBarAboveBottom);
    m_pBar = bar.get();
    addChild(bar, kFront);
}

AssetsUpdaterLayer::~AssetsUpdaterLayer() {
    // The callbacks capture this layer, so they must be gone before it is.
    for (const int id : m_listeners) Events().removeCustomListener(id);
}

void AssetsUpdaterLayer::listen(const char* name,
                                std::function<void(const engine::CustomEvent&)> fn) {
    // The id is kept for the destructor, the one place where these listeners are removed.
    m_listeners.push_back(Events().addCustomListener(name, std::move(fn), 0, this));
}

// Taking the confirm button away prevents a second tap from registering the listeners twice. The
// cancel button stays, so the player can still leave during the download.
void AssetsUpdaterLayer::startDownloadYesCallback(engine::Node* /*sender*/) {
    if (m_pPrompt != nullptr) {
        m_pPrompt->removeFromParent();
        m_pPrompt = nullptr;
    }
    if (m_pConfirm != nullptr) {
        m_pConfirm->removeFromParent();
        m_pConfirm = nullptr;
    }
    // Nothing to download and a finished download both lead on to login.
    listen(AssetsUpdater::EVENT_UPTODATED,
           [this](const engine::CustomEvent&) { doReplaceWithLoginScene(); });
    listen(AssetsUpdater::EVENT_FINISHED,
           [this](const engine::CustomEvent&) { doReplaceWithLoginScene(); });
    listen(AssetsUpdater::EVENT_PROGRESS, [this](const engine::CustomEvent& e) {
        // The cast matches only a float, the type the updater sends; other data leaves the bar as
        // it is.
        if (const auto* percent = std::any_cast<float>(&e.data)) m_pBar->setPercent(*percent);
    });
    // Comes after the listeners, so an event sent during the call is heard. It does nothing unless
    // an earlier check loaded the manifest.
    AssetsUpdater::getInstance()->doUpdateAssets();
}

// Works both before and during a download; it leaves the screen without a call to the updater.
void AssetsUpdaterLayer::startDownloadCancelCallback(engine::Node* /*sender*/) {
    if (m_pConfirm != nullptr) {
        m_pConfirm->removeFromParent();
        m_pConfirm = nullptr;
    }
    if (m_pCancel != nullptr) {
        m_pCancel->removeFromParent();
        m_pCancel = nullptr;
    }
    doReplaceWithLoginScene();
}

void AssetsUpdaterLayer::doReplaceWithLoginScene() {
    // A finish event can follow a cancel before this layer is gone; the flag lets only the first
    // replace the scene.
    if (m_bLeaving) return;
    m_bLeaving = true;
    engine::Director::instance().replaceScene(LoginScene::scene(0));
}
