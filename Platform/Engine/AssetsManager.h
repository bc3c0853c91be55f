#pragma once
// The asset manager behind the resource updater. It holds the local manifest
// (the packaged one, or the one a finished update left in the storage
// folder), checks the remote version, and updates: it fetches the remote
// manifest, refuses it unless its Ed25519 signature checks out with the
// configured public key, downloads every file whose hash differs into a
// staging folder (resuming a partial file with a range request), checks each
// file's size and SHA-256, unpacks packages, and only when every file is
// there and sound moves them into the storage folder and writes the new
// manifest last. A cut or refused download leaves the installed files as
// they were.
//
// Transfers run on a worker thread; events reach the engine's event
// dispatcher on the main thread under eventName(), carrying an AssetsEvent.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Engine/AssetsManifest.h"
#include "Engine/LifeToken.h"

namespace engine {

struct AssetsEvent {
    enum class Code {
        ErrorNoLocalManifest,
        ErrorDownloadManifest,
        ErrorParseManifest,
        NewVersionFound,
        AlreadyUpToDate,
        UpdateProgression,
        AssetUpdated,
        ErrorUpdating,
        UpdateFinished,
        UpdateFailed,
        ErrorDecompress,
    };
    Code code = Code::ErrorNoLocalManifest;
    std::string assetId;  // the file concerned, or kVersionId / kManifestId
    std::string message;
    float percent = 0;        // of all bytes to download
    float percentByFile = 0;  // of the files to download
};

class AssetsManager {
public:
    static constexpr const char* kVersionId = "@version";
    static constexpr const char* kManifestId = "@manifest";
    static constexpr const char* kStagingFolder = ".update/";
    static constexpr const char* kPartSuffix = ".part";

    struct Options {
        std::string publicKeyHex;  // Ed25519, 64 hex digits; empty: no update is trusted
        int connectTimeoutMs = 15000;
        int stallTimeoutMs = 30000;  // a transfer that moves nothing this long fails
    };

    enum class State { Idle, Checking, Updating, UpToDate, Failed, Finished };

    // manifestPath: the local manifest file; storagePath: the folder that
    // downloads go to (created on demand), with a trailing '/'.
    AssetsManager(std::string manifestPath, std::string storagePath, Options options);
    ~AssetsManager();
    AssetsManager(const AssetsManager&) = delete;
    AssetsManager& operator=(const AssetsManager&) = delete;

    // The local manifest was read, and checked when it came from storage.
    bool isLocalManifestLoaded() const { return m_localLoaded; }
    // Read it between transfers: a finished update replaces it.
    const AssetsManifest& localManifest() const { return m_local; }
    const std::string& eventName() const { return m_eventName; }
    const std::string& storagePath() const { return m_storage; }
    State state() const { return m_state; }
    bool isBusy() const { return m_busy; }

    void checkUpdate();
    void update();
    // Tries the files that failed last time again (the others stay staged).
    void downloadFailedAssets();
    std::vector<std::string> failedAssets() const;

    // SHA-256 of a file as lower-case hex; "" when unreadable.
    static std::string sha256File(const std::string& path);

private:
    void start(bool check, bool onlyFailed);
    void post(AssetsEvent event);
    // Each run gives back its last event.
    AssetsEvent runCheck();
    AssetsEvent runUpdate(bool onlyFailed);
    bool fetchRemoteManifest(AssetsManifest& remote, AssetsEvent& failure);
    bool downloadToMemory(const std::string& url, const std::string& id, size_t maxBytes,
                          std::string& body, std::string& error);
    bool downloadAsset(const std::string& name, const ManifestAsset& asset,
                       const std::string& packageUrl, uint64_t& done, uint64_t total, size_t index,
                       size_t count, std::string& error);
    bool unpack(const std::string& package, const std::string& name, std::string& error);
    bool install(const AssetsManifest& remote, std::string& error);

    std::string m_manifestPath;
    std::string m_storage;
    Options m_options;
    std::string m_eventName;
    AssetsManifest m_local;
    bool m_localLoaded = false;
    bool m_localFromStorage = false;

    State m_state = State::Idle;  // main thread
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
    mutable std::mutex m_mutex;  // guards m_failed and m_remote
    std::set<std::string> m_failed;
    std::unique_ptr<AssetsManifest> m_remote;
    LifeToken m_life;
};

}  // namespace engine
