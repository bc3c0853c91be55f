#pragma once
// Drives the engine's asset manager for the resource updater and turns its
// events into four events of its own, which the updater screen listens for.
// One instance (a node), made on first use.

#include <memory>

#include "Engine/AssetsManager.h"
#include "Engine/Node.h"

class AssetsUpdater : public engine::Node {
public:
    static constexpr const char* EVENT_ASSETS_NEW_VERSION = "_AE_NEWVERSION";
    static constexpr const char* EVENT_UPTODATED = "_AE_UPTODATED";
    static constexpr const char* EVENT_PROGRESS = "_AE_PROGRESS";  // data: float percent
    static constexpr const char* EVENT_FINISHED = "_AE_FINISHED";
    static constexpr int kListenerPriority = 1;
    static constexpr int kMaxRetries = 4;

    static AssetsUpdater* getInstance();
    static void destoryInstance();

    AssetsUpdater() = default;
    ~AssetsUpdater() override;
    const char* kind() const override { return "AssetsUpdater"; }

    // Makes a new asset manager when the local manifest exists (and a public
    // key is configured); sets the loaded flag when it read the manifest.
    void doLoadAssetsManifest();
    // Loads the manifest, then listens for a new version and asks for it.
    void doCheckNewAssetsVersion();
    void doUpdateAssets();

    bool isLoaded() const { return m_bLoaded; }
    engine::AssetsManager* manager() const { return m_pManager.get(); }
    bool hasListener() const { return m_nListener != 0; }

    // Failed updates in a row, across instances.
    static int retryCount();
    static void resetRetryCount();

private:
    void replaceListener(void (AssetsUpdater::*handler)(const engine::AssetsEvent&));
    void removeListener();
    void onCheckEvent(const engine::AssetsEvent& event);
    void onUpdateEvent(const engine::AssetsEvent& event);

    std::shared_ptr<engine::AssetsManager> m_pManager;
    int m_nListener = 0;
    bool m_bLoaded = false;
};
