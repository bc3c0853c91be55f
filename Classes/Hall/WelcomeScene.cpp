/*
 * Runs the start sequence as a chain of callbacks: each splash ends by calling the next step, then
 * come the resource check, the network check and the client update request, whose answer arrives
 * in onWebAnswer or onWebFailure. Dialog answers either repeat the request or lead to the offline
 * room choice. The ways out to another screen share m_bLeaving, which is set just before the scene
 * is replaced, so that a late event, answer or dialog cannot replace it a second time.
 */
#include "Hall/WelcomeScene.h"

#include <rapidjson/document.h>

#include <any>

#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Engine/Actions.h"
#include "Engine/AssetsManager.h"
#include "Engine/Director.h"
#include "Engine/Scene.h"
#include "Engine/Sprite.h"
#include "Global/AssetsUpdater.h"
#include "Global/AssetsUpdaterLayer.h"
#include "Global/IHostApplication.h"
#include "Global/JUtility.h"
#include "Global/QuestionScene.h"
#include "Global/SceneTags.h"
#include "Global/SoundMgr.h"
#include "Global/UrlPolicy.h"
#include "Hall/LoginScene.h"
#include "Hall/SingleScene.h"
#include "Hall/Web/HttpReq.h"
#include "Hall/Web/WebAnswer.h"

namespace {

constexpr size_t kMaxLogoConfigBytes = 64 * 1024;

void Replace(const engine::NodePtr& scene) {
    engine::Director::instance().replaceScene(scene);
}

}  // namespace

engine::NodePtr WelcomeScene::scene() {
    auto scene = engine::Scene::create();
    scene->setTag(kTagWelcomeScene);
    scene->addChild(create(), 0, kTagWelcomeScene);
    return scene;
}

std::shared_ptr<WelcomeScene> WelcomeScene::create() {
    return std::make_shared<WelcomeScene>();
}

std::string WelcomeScene::readPartnerLogo() {
    std::string text;
    if (!base::FileUtils::ReadText(kLogoConfig, text, kMaxLogoConfigBytes)) return {};
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    // The order matters: doc[0] may be read only once the document is known to be a non-empty
    // array, and FindMember below needs an object. Entries after the first are ignored.
    if (doc.HasParseError() || !doc.IsArray() || doc.Empty() || !doc[0].IsObject()) return {};
    const rapidjson::Value& first = doc[0];
    const auto sw = first.FindMember("Switch");
    // Only the integer 1 switches the logo on; true or "1" counts as off, without a warning.
    if (sw == first.MemberEnd() || !sw->value.IsInt() || sw->value.GetInt() != 1) return {};
    const auto logo = first.FindMember("LogoRes");
    if (logo == first.MemberEnd() || !logo->value.IsString() ||
        base::FileUtils::IsUnsafeName(logo->value.GetString())) {
        base::Log::Warn("welcome: %s: the partner logo is switched on but names no picture",
                        kLogoConfig);
        return {};
    }
    return logo->value.GetString();
}

// The chain starts at construction. Each picture takes kFadeIn + kHold = 3 seconds, so afterSplash
// runs after about 3 seconds, or about 6 with a partner logo.
WelcomeScene::WelcomeScene() : m_strPartnerLogo(readPartnerLogo()) {
    if (m_strPartnerLogo.empty()) {
        showSplash(kSplash, [this] { afterSplash(); });
    } else {
        showSplash(m_strPartnerLogo, [this] { showSplash(kSplash, [this] { afterSplash(); }); });
    }
}

// Both listeners capture this, so they must not outlive the layer.
WelcomeScene::~WelcomeScene() {
    removeAssetsListeners();
}

void WelcomeScene::onEnter() {
    engine::Layer::onEnter();
    SoundMgr::getInstance()->preloadBackgroundMusic();
}

void WelcomeScene::showSplash(const std::string& picture, std::function<void()> then) {
    auto sprite = engine::Sprite::create(picture);
    sprite->setName(picture == kSplash ? "splash" : "partnerLogo");
    const engine::Size design = engine::Director::kDesignSize;
    sprite->setPosition(design.width / 2, design.height / 2);
    const engine::Size size = sprite->size();
    // Width and height are scaled separately, so the picture fills the design area even if its
    // proportions change. A picture without a size is left unscaled, which avoids dividing by
    // zero.
    if (size.width > 0 && size.height > 0)
        sprite->setScale(design.width / size.width, design.height / size.height);
    sprite->setOpacity(0);
    addChild(sprite);
    // The picture is hidden before the callback runs, so the next splash does not fade in over it.
    sprite->runAction(
        engine::act::sequence({engine::act::fadeIn(kFadeIn), engine::act::delay(kHold),
                               engine::act::hide(), engine::act::call(std::move(then))}));
}

void WelcomeScene::afterSplash() {
    if (!doCheckAssetsUpdate()) doNetworkCheck();
}

bool WelcomeScene::doCheckAssetsUpdate() {
    removeAssetsListeners();
    engine::EventDispatcher& events = engine::Director::instance().events();
    // Registered before the check is started, so that an event raised during the call itself is
    // not missed.
    m_nNewVersionListener = events.addCustomListener(
        AssetsUpdater::EVENT_ASSETS_NEW_VERSION,
        [this](const engine::CustomEvent&) {
            if (m_bLeaving) return;
            m_bLeaving = true;
            Replace(AssetsUpdaterLayer::createScene());
        },
        0, this);
    AssetsUpdater* const updater = AssetsUpdater::getInstance();
    updater->doCheckNewAssetsVersion();
    engine::AssetsManager* const manager = updater->manager();
    // With no check to follow, false makes afterSplash go straight to the network check. The null
    // test also guards manager->eventName() below.
    if (!updater->isLoaded() || manager == nullptr || !updater->hasListener()) {
        removeAssetsListeners();
        return false;
    }
    // Whatever else the check ends with, the start goes on.
    m_nCheckEndListener = events.addCustomListener(
        manager->eventName(),
        [this](const engine::CustomEvent& e) {
            // The pointer form of any_cast gives null for another payload type instead of
            // throwing.
            const auto* event = std::any_cast<engine::AssetsEvent>(&e.data);
            if (event == nullptr || m_bLeaving) return;
            using Code = engine::AssetsEvent::Code;
            // Only these codes end the wait. Any other code leaves both listeners in place, and a
            // new version is handled by the first listener.
            if (event->code == Code::AlreadyUpToDate ||
                event->code == Code::ErrorDownloadManifest ||
                event->code == Code::ErrorParseManifest ||
                event->code == Code::ErrorNoLocalManifest) {
                removeAssetsListeners();
                doNetworkCheck();
            }
        },
        2, this);
    return true;
}

void WelcomeScene::removeAssetsListeners() {
    engine::EventDispatcher& events = engine::Director::instance().events();
    if (m_nNewVersionListener != 0) events.removeCustomListener(m_nNewVersionListener);
    if (m_nCheckEndListener != 0) events.removeCustomListener(m_nCheckEndListener);
    // Zero means no listener, so calling this again, as the destructor does after a finished
    // check, removes nothing twice.
    m_nNewVersionListener = m_nCheckEndListener = 0;
}

void WelcomeScene::doNetworkCheck() {
    if (!HostApplication::get().isOpenNetwork()) {
        ask(kNoNetwork);
        return;
    }
    doCheckUpdate();
}

void WelcomeScene::ask(const char* text) {
    QuestionScene::show(
        this, kTitle, text,
        [this](QuestionScene& dialog, const int answer) { onQuestion(&dialog, answer); },
        QuestionScene::TYPE_OFFLINE_CHOICE);
}

// OK goes on to the update request without testing the network again; if that fails, the dialog
// returns, so the player can retry as often as wanted. Any other answer opens the offline room
// choice.
void WelcomeScene::onQuestion(QuestionScene* /*dialog*/, const int answer) {
    if (m_bLeaving) return;
    if (answer == QuestionScene::ANSWER_OK) {
        doCheckUpdate();
        return;
    }
    m_bLeaving = true;
    Replace(SingleScene::scene());
}

void WelcomeScene::doCheckUpdate() {
    if (m_bLeaving) return;
    // A return of 0 is handled like a failed request, so the player gets the dialog at once rather
    // than waiting for an answer.
    if (HttpReq::sendCheckUpdateRequest(this) == 0) ask(kCheckFailed);
}

void WelcomeScene::onWebFailure(const WebFailure& failure) {
    if (failure.action == "check_update") ask(kCheckFailed);
}

void WelcomeScene::onWebAnswer(const WebAnswer& answer) {
    if (answer.action() != "check_update") return;
    // A missing "result" reads as 0, no update, and leads to login. Otherwise the sign decides the
    // flag: -1 gives true (forced), 1 gives false.
    const int result = JUtility::getIntFromJson(answer.root(), "result", 0);
    if (result == 0) {
        doCancelUpdate();
        return;
    }
    const std::string url = JUtility::getStringFromJson(answer.root(), "url", "");
    doConfirmUpdate(url.c_str(), result < 0);
}

void WelcomeScene::doConfirmUpdate(const char* url, const bool flag) {
    // A std::string must not be built from a null pointer, so null becomes an empty text first.
    const std::string text = url != nullptr ? url : "";
    if (!UrlPolicy::isTrusted(text)) {
        // A page the service names on a host it does not own is never opened.
        base::Log::Warn(
            "welcome: the update page's address is refused (not http(s) on a "
            "trusted host); going on to login");
        doCancelUpdate();
        return;
    }
    // The screen stays and m_bLeaving remains false, so a later doCancelUpdate can still go on to
    // login.
    HostApplication::get().ShowUpdateDlg(text, flag);
}

void WelcomeScene::doCancelUpdate() {
    if (m_bLeaving) return;
    m_bLeaving = true;
    Replace(LoginScene::scene(0));
}
