/*
 * Runs the engine's asset manager in two steps, a version check and then the update itself, and
 * passes on the results as its own custom events. doCheckNewAssetsVersion has to come first, since
 * it loads the manifest that doUpdateAssets relies on. One listener slot serves both steps, so
 * starting one step ends listening for the other.
 */
#include "Global/AssetsUpdater.h"

#include <any>

#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Base/SettingsStore.h"
#include "Engine/Director.h"
#include "Global/BundleConstants.h"

using engine::AssetsEvent;
using Code = AssetsEvent::Code;

namespace {

// Kept outside the class so that the count outlives destoryInstance.
int g_nRetryCount = 0;

std::shared_ptr<AssetsUpdater>& Instance() {
    static std::shared_ptr<AssetsUpdater> instance;
    return instance;
}

engine::EventDispatcher& Events() {
    return engine::Director::instance().events();
}

}  // namespace

AssetsUpdater* AssetsUpdater::getInstance() {
    if (!Instance()) Instance() = std::make_shared<AssetsUpdater>();
    return Instance().get();
}

void AssetsUpdater::destoryInstance() {
    Instance().reset();
}

// The listener's closure holds this object's address, so it must not outlive it.
AssetsUpdater::~AssetsUpdater() {
    removeListener();
}

int AssetsUpdater::retryCount() {
    return g_nRetryCount;
}

void AssetsUpdater::resetRetryCount() {
    g_nRetryCount = 0;
}

void AssetsUpdater::doLoadAssetsManifest() {
    const std::string manifest = base::FileUtils::FullPath(_UPDATE_ASSETS_MANIFEST);
    if (manifest.empty()) return;
    const std::string storage = base::FileUtils::WritablePath() + _UPDATE_ASSETS_DIRECTORY;
    engine::AssetsManager::Options options;
    options.publicKeyHex =
        base::SettingsStore::Shared().GetString(kSettingAssetsPublicKey, kDefaultAssetsPublicKey);
    // Without a key no manager is made, and the check and update calls then return early unless an
    // earlier load succeeded.
    if (options.publicKeyHex.empty()) {
        base::Log::Once("assets.nokey", base::LogLevel::Warn,
                        "resource updates are off: no public key is configured");
        return;
    }
    // Lets go of the listener bound to the old manager's event name before that manager is
    // replaced.
    removeListener();
    m_pManager = std::make_shared<engine::AssetsManager>(manifest, storage, options);
    if (m_pManager->isLocalManifestLoaded()) m_bLoaded = true;
}

void AssetsUpdater::removeListener() {
    if (m_nListener != 0) Events().removeCustomListener(m_nListener);
    m_nListener = 0;
}

// Needs a manager, which both callers check for. An event whose data is not an AssetsEvent is
// ignored.
void AssetsUpdater::replaceListener(void (AssetsUpdater::*handler)(const AssetsEvent&)) {
    removeListener();
    m_nListener = Events().addCustomListener(
        m_pManager->eventName(),
        [this, handler](const engine::CustomEvent& e) {
            if (const auto* event = std::any_cast<AssetsEvent>(&e.data)) (this->*handler)(*event);
        },
        kListenerPriority);
}

void AssetsUpdater::doCheckNewAssetsVersion() {
    doLoadAssetsManifest();
    if (!m_bLoaded || !m_pManager) return;
    // Listening starts before the check, so an event sent during checkUpdate is not missed.
    replaceListener(&AssetsUpdater::onCheckEvent);
    m_pManager->checkUpdate();
}

void AssetsUpdater::onCheckEvent(const AssetsEvent& event) {
    // Other outcomes of the check are not passed on.
    if (event.code == Code::NewVersionFound) Events().dispatchCustom(EVENT_ASSETS_NEW_VERSION);
}

void AssetsUpdater::doUpdateAssets() {
    if (!m_bLoaded || !m_pManager) return;
    replaceListener(&AssetsUpdater::onUpdateEvent);
    m_pManager->update();
}

void AssetsUpdater::onUpdateEvent(const AssetsEvent& event) {
    switch (event.code) {
        case Code::AlreadyUpToDate:
            Events().dispatchCustom(EVENT_UPTODATED);
            break;
        case Code::UpdateProgression:
            // Progress of the version and manifest files is held back, so the screen's bar follows
            // the assets alone.
            if (event.assetId == engine::AssetsManager::kVersionId ||
                event.assetId == engine::AssetsManager::kManifestId)
                break;
            Events().dispatchCustom(EVENT_PROGRESS, event.percent);
            break;
        case Code::UpdateFinished:
            g_nRetryCount = 0;
            Events().dispatchCustom(EVENT_FINISHED);
            break;
        case Code::UpdateFailed:
            // Failures 1 to 4 each fetch the failed assets again; the fifth starts nothing and
            // sets the count back to 0.
            if (++g_nRetryCount <= kMaxRetries) {
                m_pManager->downloadFailedAssets();
            } else {
                g_nRetryCount = 0;
            }
            break;
        default:
            break;
    }
}
