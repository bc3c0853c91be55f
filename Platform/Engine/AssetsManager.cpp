/*
 * Brings the files in a storage folder up to the version of a remote manifest. checkUpdate() only
 * compares versions; update() downloads the changed assets into a staging folder, checks their
 * size and SHA-256, and calls install() to move them into place once none has failed. The work
 * runs on a worker thread, one run at a time under m_busy, and its results reach listeners as
 * events that post() hands to the main thread. Staged files and broken-off parts stay on disk, so
 * a later try for the same version goes on from them.
 */
#include "Engine/AssetsManager.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Engine/Director.h"
#include "Engine/MainThreadQueue.h"

namespace engine {

namespace fs = std::filesystem;
using Code = AssetsEvent::Code;

namespace {

constexpr size_t kMaxVersionFileBytes = 64 * 1024;
// Limits for one package, tested in unpack() against what the zip file declares.
constexpr size_t kMaxPackageEntries = 20000;
constexpr uint64_t kMaxUnpackedBytes = 1024ull * 1024 * 1024;
// Lies inside the staging folder. The trailing slash matters, as entry names are appended
// directly.
constexpr const char* kUnpackedFolder = ".unpacked/";
// Holds the version that the staged files belong to.
constexpr const char* kStampFile = ".version";

// Numbers the managers, so that each dispatches under an event name of its own, such as
// engine.assets.1.
std::atomic<int> g_managerCount{0};

void InitCurl() {
    // A local static is initialised once, also when the threads of several managers arrive
    // together.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

// Percent-encodes each byte except letters, digits, slashes and the four marks listed below: "a
// b/c" becomes "a%20b/c". The bytes are read as unsigned, since c >> 4 of a negative char would
// index outside kHex.
std::string EncodePath(const std::string& path) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

// Only the path is encoded; the base is used as it is given, with a slash added where it lacks
// one.
std::string JoinUrl(std::string base, const std::string& path) {
    if (!base.empty() && base.back() != '/') base.push_back('/');
    return base + EncodePath(path);
}

bool ReadWhole(const std::string& path, std::string& out, const size_t maxBytes) {
    return base::FileUtils::ReadText(path, out, maxBytes);
}

// Writes beside the target and renames over it.
bool WriteAtomically(const std::string& path, const std::string& data) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // Beside the target, because a rename replaces a file in one step only within one file system.
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        out.flush();
        if (!out) return false;
    }
    fs::rename(temp, path, ec);
    return !ec;
}

bool MoveInto(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    fs::rename(from, to, ec);
    if (ec) error = "cannot move " + from.string() + " into place: " + ec.message();
    return !ec;
}

// What Get() and its callbacks share. The caller sets either file or memory, and also maxBytes and
// stop, which OnProgress() reads without a null test; Get() fills in curl.
struct Transfer {
    std::FILE* file = nullptr;
    std::string* memory = nullptr;
    size_t maxBytes = 0;
    uint64_t written = 0;
    uint64_t offset = 0;  // bytes already in the file before this transfer
    bool restarted = false;
    bool tooLarge = false;
    CURL* curl = nullptr;
    const std::atomic<bool>* stop = nullptr;
    std::function<void(uint64_t)> progress;
};

// Returning anything but n makes curl give up the transfer with a write error.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* const t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200 && status != 206) return n;  // an error page: read and dropped
    if (t->file != nullptr && status == 200 && t->offset > 0 && !t->restarted) {
        // The server ignored the range: start the file again.
        t->restarted = true;
        // A part of 1000 bytes then counts for nothing: the size limit and the progress start from
        // zero again.
        t->offset = 0;
        if (std::fflush(t->file) != 0 || ::ftruncate(fileno(t->file), 0) != 0 ||
            std::fseek(t->file, 0, SEEK_SET) != 0)
            return 0;
    }
    if (t->offset + t->written + n > t->maxBytes) {
        // Lets Get() name the true reason, which curl would report only as a write error.
        t->tooLarge = true;
        return 0;
    }
    if (t->memory != nullptr) {
        t->memory->append(data, n);
    } else if (std::fwrite(data, 1, n, t->file) != n) {
        return 0;
    }
    t->written += n;
    if (t->progress) t->progress(t->offset + t->written);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* const t = static_cast<Transfer*>(user);
    // A nonzero return aborts the transfer, so the destructor need not wait for a long download to
    // end.
    return t->stop->load() ? 1 : 0;
}

// One GET. False with a reason on any failure; status gets the HTTP status.
bool Get(const std::string& url, Transfer& t, const AssetsManager::Options& options,
         const std::string& range, long& status, std::string& error) {
    InitCurl();
    CURL* const curl = curl_easy_init();
    if (curl == nullptr) {
        error = "cannot start a transfer";
        return false;
    }
    t.curl = curl;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed: a 3xx answer ends as an HTTP status error.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, which do not go well with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutMs));
    // Less than 1 byte per second over the stall time ends the transfer. A setting of 500 ms would
    // divide to 0, which curl takes as no limit, so it is raised to 1 s.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                     std::max(1L, static_cast<long>(options.stallTimeoutMs / 1000)));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // The progress callback runs only with this switched off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    if (!range.empty()) curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    const CURLcode code = curl_easy_perform(curl);
    status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (t.tooLarge) {
        error = "larger than expected";
        return false;
    }
    if (code != CURLE_OK) {
        error = curl_easy_strerror(code);
        return false;
    }
    if (status != 200 && status != 206) {
        error = "HTTP status " + std::to_string(status);
        return false;
    }
    return true;
}

}  // namespace

// Hashes in blocks of 64 KiB, so a large file needs no more memory than a small one. Gives
// lower-case hex, which is compared as text with the manifest, or an empty string when the file
// cannot be read.
std::string AssetsManager::sha256File(const std::string& path) {
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return {};
    EVP_MD_CTX* const ctx = EVP_MD_CTX_new();
    bool ok = ctx != nullptr && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
    unsigned char buffer[64 * 1024];
    size_t n = 0;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        ok = EVP_DigestUpdate(ctx, buffer, n) == 1;
    // fread returns 0 both at the end and on an error; ferror tells them apart.
    ok = ok && std::ferror(file) == 0;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ok = ok && EVP_DigestFinal_ex(ctx, digest, &length) == 1;
    EVP_MD_CTX_free(ctx);
    std::fclose(file);
    if (!ok) return {};
    static const char* const kDigits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kDigits[digest[i] >> 4]);
        hex.push_back(kDigits[digest[i] & 15]);
    }
    return hex;
}

AssetsManager::AssetsManager(std::string manifestPath, std::string storagePath, Options options)
    : m_manifestPath(std::move(manifestPath)),
      m_storage(std::move(storagePath)),
      m_options(std::move(options)),
      m_eventName("engine.assets." + std::to_string(++g_managerCount)) {
    // File names are appended directly, and the prefix test below needs the slash to tell the
    // folder "data/a" from "data/ab".
    if (!m_storage.empty() && m_storage.back() != '/') m_storage.push_back('/');
    std::string text, error;
    if (!ReadWhole(m_manifestPath, text, AssetsManifest::kMaxBytes)) {
        base::Log::Warn("assets: no local manifest at %s", m_manifestPath.c_str());
        return;
    }
    if (!m_local.parse(text, error)) {
        base::Log::Error("assets: local manifest %s refused: %s", m_manifestPath.c_str(),
                         error.c_str());
        return;
    }
    // A manifest that an update wrote must still carry a good signature; the
    // packaged one came with the installation.
    m_localFromStorage = m_manifestPath.rfind(m_storage, 0) == 0;
    if (m_localFromStorage && !m_local.verify(m_options.publicKeyHex, error)) {
        base::Log::Error("assets: downloaded manifest %s refused: %s", m_manifestPath.c_str(),
                         error.c_str());
        // Drops what parse() filled in; m_localLoaded stays false, so start() refuses to run.
        m_local = AssetsManifest{};
        return;
    }
    m_localLoaded = true;
}

AssetsManager::~AssetsManager() {
    // The worker takes guards from the token: it ends before the token goes.
    m_stop = true;
    if (m_worker.joinable()) m_worker.join();
    m_life.revoke();
}

std::vector<std::string> AssetsManager::failedAssets() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return {m_failed.begin(), m_failed.end()};
}

// Called from the worker as well as from start(). The queued part changes the state on the main
// thread just before the listeners are told, so a handler sees the new one.
void AssetsManager::post(AssetsEvent event) {
    const LifeGuard guard = m_life.guard();
    MainThreadQueue::shared().post([this, guard, event = std::move(event)] {
        // The manager may have gone while the event waited in the queue.
        if (!guard.alive()) return;
        switch (event.code) {
            case Code::AlreadyUpToDate:
                m_state = State::UpToDate;
                break;
            case Code::UpdateFinished:
                m_state = State::Finished;
                break;
            case Code::UpdateFailed:
            case Code::ErrorDownloadManifest:
            case Code::ErrorParseManifest:
            case Code::ErrorNoLocalManifest:
                m_state = State::Failed;
                break;
            default:
                break;
        }
        Director::instance().events().dispatchCustom(m_eventName, event);
    });
}

void AssetsManager::checkUpdate() {
    start(true, false);
}

void AssetsManager::update() {
    start(false, false);
}

void AssetsManager::downloadFailedAssets() {
    start(false, true);
}

void AssetsManager::start(const bool check, const bool onlyFailed) {
    if (!m_localLoaded) {
        post({Code::ErrorNoLocalManifest, "", "no local manifest", 0, 0});
        return;
    }
    if (m_busy.exchange(true)) {
        base::Log::Warn("assets: a transfer is already running");
        return;
    }
    // The earlier thread is at its end, but assigning to a joinable std::thread would terminate
    // the process.
    if (m_worker.joinable()) m_worker.join();
    m_state = check ? State::Checking : State::Updating;
    m_worker = std::thread([this, check, onlyFailed] {
        AssetsEvent last = check ? runCheck() : runUpdate(onlyFailed);
        // Free before the last event arrives, so that its handler may start again.
        m_busy = false;
        post(std::move(last));
    });
}

bool AssetsManager::downloadToMemory(const std::string& url, const std::string& id,
                                     const size_t maxBytes, std::string& body, std::string& error) {
    Transfer t;
    t.memory = &body;
    t.maxBytes = maxBytes;
    t.stop = &m_stop;
    long status = 0;
    if (!Get(url, t, m_options, "", status, error)) return false;
    post({Code::UpdateProgression, id, "", 100, 100});
    return true;
}

// Prefers the version file, which has a much smaller size limit than the manifest. Nothing fetched
// here is kept: update() gets the manifest again.
AssetsEvent AssetsManager::runCheck() {
    const bool byVersionFile = !m_local.remoteVersionUrl.empty();
    const std::string url = byVersionFile ? m_local.remoteVersionUrl : m_local.remoteManifestUrl;
    if (url.empty()) {
        return {Code::ErrorDownloadManifest, kVersionId, "the manifest names no remote", 0, 0};
    }
    std::string body, error;
    if (!downloadToMemory(url, byVersionFile ? kVersionId : kManifestId,
                          byVersionFile ? kMaxVersionFileBytes : AssetsManifest::kMaxBytes, body,
                          error)) {
        return {Code::ErrorDownloadManifest, kVersionId, error, 0, 0};
    }
    AssetsManifest remote;
    if (!remote.parse(body, error)) {
        return {Code::ErrorParseManifest, kVersionId, error, 0, 0};
    }
    if (AssetsManifest::compareVersions(remote.version, m_local.version) > 0)
        return {Code::NewVersionFound, "", remote.version, 0, 0};
    return {Code::AlreadyUpToDate, "", m_local.version, 100, 100};
}

bool AssetsManager::fetchRemoteManifest(AssetsManifest& remote, AssetsEvent& failure) {
    std::string body, error;
    if (m_local.remoteManifestUrl.empty()) {
        failure = {Code::ErrorDownloadManifest, kManifestId, "the manifest names no remote", 0, 0};
        return false;
    }
    if (!downloadToMemory(m_local.remoteManifestUrl, kManifestId, AssetsManifest::kMaxBytes, body,
                          error)) {
        failure = {Code::ErrorDownloadManifest, kManifestId, error, 0, 0};
        return false;
    }
    if (!remote.parse(body, error) || !remote.verify(m_options.publicKeyHex, error)) {
        base::Log::Error("assets: remote manifest refused: %s", error.c_str());
        failure = {Code::ErrorParseManifest, kManifestId, error, 0, 0};
        return false;
    }
    // A package URL matters only for a newer version; otherwise runUpdate() ends before it would
    // use one.
    if (AssetsManifest::compareVersions(remote.version, m_local.version) > 0 &&
        !AssetsManifest::isHttpUrl(remote.packageUrl)) {
        failure = {Code::ErrorParseManifest, kManifestId, "the manifest names no package URL", 0, 0};
        return false;
    }
    return true;
}

// Picks the assets to fetch, downloads them one by one and installs when none has failed. A retry
// uses the manifest kept from the earlier run, so that the names in m_failed fit it.
AssetsEvent AssetsManager::runUpdate(const bool onlyFailed) {
    std::unique_ptr<AssetsManifest> remote;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (onlyFailed && m_remote) remote = std::make_unique<AssetsManifest>(*m_remote);
    }
    if (!remote) {
        remote = std::make_unique<AssetsManifest>();
        AssetsEvent failure;
        if (!fetchRemoteManifest(*remote, failure)) return failure;
    }
    if (AssetsManifest::compareVersions(remote->version, m_local.version) <= 0) {
        return {Code::AlreadyUpToDate, "", m_local.version, 100, 100};
    }

    // Staged files of another version are of no use.
    const std::string staging = m_storage + kStagingFolder;
    std::string stamp;
    std::error_code ec;
    // The stamp is written before the first download, so after a break the next run can tell that
    // the staged and partial files belong to the same version. Without a matching stamp the folder
    // is emptied.
    if (!ReadWhole(staging + kStampFile, stamp, 64) || stamp != remote->version) {
        fs::remove_all(staging, ec);
        if (!WriteAtomically(staging + kStampFile, remote->version)) {
            return {Code::UpdateFailed, "", "cannot write to " + staging, 0, 0};
        }
    }

    std::vector<std::string> wanted;
    uint64_t total = 0;
    for (const auto& [name, asset] : remote->assets) {
        const auto known = m_local.assets.find(name);
        // The same hash means the same content, so the asset is neither fetched nor counted in
        // total.
        if (known != m_local.assets.end() && known->second.sha256 == asset.sha256) continue;
        if (onlyFailed) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_failed.count(name) == 0) continue;
        }
        wanted.push_back(name);
        total += asset.size;
    }

    uint64_t done = 0;
    std::set<std::string> failed;
    for (size_t i = 0; i < wanted.size() && !m_stop; ++i) {
        const std::string& name = wanted[i];
        const ManifestAsset& asset = remote->assets.at(name);
        std::string error;
        if (downloadAsset(name, asset, remote->packageUrl, done, total, i, wanted.size(), error)) {
            post({Code::AssetUpdated, name, "", 0, 0});
        } else {
            failed.insert(name);
            base::Log::Warn("assets: %s: %s", name.c_str(), error.c_str());
            // The messages of unpack() begin with "package", and this test depends on it; the
            // other messages of downloadAsset() must not begin so.
            post({asset.compressed && error.rfind("package", 0) == 0 ? Code::ErrorDecompress
                                                                     : Code::ErrorUpdating,
                  name, error, 0, 0});
        }
    }
    {
        // failedAssets() may read the set meanwhile. A retry takes out the names that succeeded
        // and keeps the rest; a full run replaces the set.
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (onlyFailed) {
            for (const auto& name : wanted)
                if (failed.count(name) == 0) m_failed.erase(name);
            m_failed.insert(failed.begin(), failed.end());
        } else {
            m_failed = failed;
        }
        // From here failed covers earlier failures too, so one of those also holds the install
        // back.
        failed = m_failed;
        m_remote = std::make_unique<AssetsManifest>(*remote);
    }
    if (m_stop) return {Code::UpdateFailed, "", "stopped", 0, 0};
    if (!failed.empty()) {
        return {Code::UpdateFailed, "", std::to_string(failed.size()) + " files failed", 0, 0};
    }
    std::string error;
    if (!install(*remote, error)) {
        base::Log::Error("assets: %s", error.c_str());
        return {Code::UpdateFailed, "", error, 0, 0};
    }
    return {Code::UpdateFinished, "", remote->version, 100, 100};
}

// Takes one asset from the server to the staging folder: reuse a staged file, resume a part,
// fetch, verify, then rename or unpack. done grows on success only, by the size in the manifest.
bool AssetsManager::downloadAsset(const std::string& name, const ManifestAsset& asset,
                                  const std::string& packageUrl, uint64_t& done,
                                  const uint64_t total, const size_t index, const size_t count,
                                  std::string& error) {
    const std::string staged = m_storage + kStagingFolder + name;
    const auto report = [&](const uint64_t bytes) {
        // With 30 of 200 MB done and 10 more of this file, percent is 20. byFile counts the files
        // before this one: index 2 of 4 gives 50.
        const float percent =
            total > 0 ? 100.0f * static_cast<float>(done + bytes) / static_cast<float>(total)
                      : 100.0f;
        const float byFile = 100.0f * static_cast<float>(index) / static_cast<float>(count);
        post({Code::UpdateProgression, name, "", std::min(percent, 100.0f), byFile});
    };
    // A package leaves no staged file under its own name, so it is fetched again.
    if (!asset.compressed && sha256File(staged) == asset.sha256) {  // staged by an earlier try
        done += asset.size;
        report(0);
        return true;
    }
    std::error_code ec;
    fs::create_directories(fs::path(staged).parent_path(), ec);
    const std::string part = staged + kPartSuffix;
    uint64_t have = fs::exists(part, ec) ? fs::file_size(part, ec) : 0;
    // A part longer than the asset cannot be its beginning.
    if (ec || have > asset.size) {
        fs::remove(part, ec);
        have = 0;
    }
    // A complete part goes straight to the check below. An asset of 0 bytes still comes through
    // here, or its file would not be created.
    if (have < asset.size || asset.size == 0) {
        std::FILE* const file = std::fopen(part.c_str(), have > 0 ? "ab" : "wb");
        if (file == nullptr) {
            error = "cannot write " + part;
            return false;
        }
        Transfer t;
        t.file = file;
        t.maxBytes = asset.size;
        t.offset = have;
        t.stop = &m_stop;
        uint64_t lastReported = 0;
        t.progress = [&](const uint64_t bytes) {
            // About one event per hundredth of the total: with 200 MB, every 2 MB. The 1 covers
            // totals under 100 bytes.
            if (bytes - lastReported >= std::max<uint64_t>(1, total / 100)) {
                lastReported = bytes;
                report(bytes);
            }
        };
        long status = 0;
        // With 1000 bytes at hand this is "1000-": from byte 1000 to the end.
        const std::string range = have > 0 ? std::to_string(have) + "-" : "";
        const bool ok = Get(JoinUrl(packageUrl, name), t, m_options, range, status, error);
        const bool closed = std::fclose(file) == 0;
        if (!ok) return false;  // the part stays for a resume
        if (!closed) {
            error = "cannot write " + part;
            return false;
        }
    }
    const uint64_t size = fs::file_size(part, ec);
    // Hashes the whole file, so bytes kept from an earlier try are covered as well. On a mismatch
    // the part goes, since a resume would build on it.
    if (ec || size != asset.size || sha256File(part) != asset.sha256) {
        fs::remove(part, ec);
        error = "the downloaded file does not match its size and SHA-256";
        return false;
    }
    if (asset.compressed) {
        if (!unpack(part, name, error)) {
            fs::remove(part, ec);
            return false;
        }
        fs::remove(part, ec);
    } else {
        fs::rename(part, staged, ec);
        if (ec) {
            error = "cannot stage " + staged + ": " + ec.message();
            return false;
        }
    }
    done += asset.size;
    report(0);
    return true;
}

// Unpacks into a folder of its own inside staging, for install() to move later. Once the archive
// is open, errors leave the loop through ok = false rather than a return, so that zip_discard() is
// reached.
bool AssetsManager::unpack(const std::string& package, const std::string& name,
                           std::string& error) {
    int code = 0;
    zip_t* const archive = zip_open(package.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (archive == nullptr) {
        error = "package " + name + " is not a zip file";
        return false;
    }
    const std::string target = m_storage + kStagingFolder + kUnpackedFolder;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    bool ok = entries >= 0 && static_cast<uint64_t>(entries) <= kMaxPackageEntries;
    if (!ok) error = "package " + name + " holds too many entries";
    uint64_t unpacked = 0;
    for (zip_int64_t i = 0; ok && i < entries; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
            st.name == nullptr) {
            error = "package " + name + ": unreadable entry";
            ok = false;
            break;
        }
        std::string entry = st.name;
        // Folders are made from the paths of the files in them, so an empty one does not appear.
        if (!entry.empty() && entry.back() == '/') continue;  // a folder
        // install() moves entries to the same path under the storage folder, so one below the
        // staging folder would land among the staged files.
        if (!AssetsManifest::isSafePath(entry) || entry.rfind(kStagingFolder, 0) == 0) {
            error = "package " + name + ": unsafe entry name " + entry;
            ok = false;
            break;
        }
        unpacked += st.size;
        // An entry that does not give its size is refused too, as the sum and the copy loop rely
        // on it.
        if ((st.valid & ZIP_STAT_SIZE) == 0 || unpacked > kMaxUnpackedBytes) {
            error = "package " + name + ": too large when unpacked";
            ok = false;
            break;
        }
        zip_file_t* const in = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        const std::string out = target + entry;
        std::error_code ec;
        fs::create_directories(fs::path(out).parent_path(), ec);
        std::FILE* const file =
            in != nullptr ? std::fopen((out + kPartSuffix).c_str(), "wb") : nullptr;
        uint64_t copied = 0;
        char buffer[64 * 1024];
        zip_int64_t n = 0;
        while (file != nullptr && (n = zip_fread(in, buffer, sizeof buffer)) > 0) {
            copied += static_cast<uint64_t>(n);
            // On more bytes than declared or a failed write, -1 marks the copy as failed, as a
            // read error does.
            if (copied > st.size ||
                std::fwrite(buffer, 1, static_cast<size_t>(n), file) != static_cast<size_t>(n)) {
                n = -1;
                break;
            }
        }
        const bool wrote = file != nullptr && n == 0 && copied == st.size;
        // fclose() comes first in the test, so the file is closed even after a failed write; it
        // can itself report one, for bytes still buffered.
        if (file != nullptr)
            ok = std::fclose(file) == 0 && wrote;
        else
            ok = false;
        if (in != nullptr) zip_fclose(in);
        if (ok) fs::rename(out + kPartSuffix, out, ec);
        if (!ok || ec) {
            error = "package " + name + ": cannot unpack " + entry;
            fs::remove(out + kPartSuffix, ec);
            ok = false;
        }
    }
    zip_discard(archive);
    return ok;
}

// The new manifest is written after the files are in place. If a move fails before that, m_local
// keeps the old version, so a later update() still sees the remote one as newer.
bool AssetsManager::install(const AssetsManifest& remote, std::string& error) {
    const fs::path staging = m_storage + kStagingFolder;
    std::error_code ec;
    // Plain files first, then what the packages held.
    for (const auto& [name, asset] : remote.assets) {
        if (asset.compressed) continue;
        const fs::path staged = staging / name;
        if (!fs::exists(staged, ec)) continue;  // unchanged
        if (!MoveInto(staged, fs::path(m_storage) / name, error)) return false;
    }
    const fs::path unpacked = staging / kUnpackedFolder;
    if (fs::exists(unpacked, ec)) {
        for (auto it = fs::recursive_directory_iterator(unpacked, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            // ".unpacked/img/a.png" in staging becomes "img/a.png" under the storage folder.
            const fs::path relative = fs::relative(it->path(), unpacked, ec);
            if (!MoveInto(it->path(), fs::path(m_storage) / relative, error)) return false;
        }
    }
    // Files an earlier update brought that the new manifest no longer lists.
    if (m_localFromStorage) {
        // Packages are passed over: their names are not files in the storage folder.
        for (const auto& [name, asset] : m_local.assets)
            if (!asset.compressed && remote.assets.count(name) == 0)
                fs::remove(fs::path(m_storage) / name, ec);
    }
    const std::string manifest = m_storage + fs::path(m_manifestPath).filename().string();
    // The constructor verifies the signature when it is given this file, so fileText() must yield
    // text that still passes.
    if (!WriteAtomically(manifest, remote.fileText())) {
        error = "cannot write " + manifest;
        return false;
    }
    fs::remove_all(staging, ec);
    m_local = remote;
    m_localFromStorage = true;
    m_manifestPath = manifest;
    return true;
}

}  // namespace engine
