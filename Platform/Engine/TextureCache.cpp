/*
 * Maps names to textures, read at once by get or on a background thread by loadAsync. The map has
 * no lock: the worker only reads files and posts the results to MainThreadQueue, and the posted
 * step fills the map. Calls that touch the map therefore belong on the main thread. The Loader's
 * mutex guards its job queue and counter, not the cache.
 */
#include "Engine/TextureCache.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Engine/ImageInfo.h"
#include "Engine/MainThreadQueue.h"

namespace engine {
namespace {

constexpr size_t kMaxPictureBytes = 32u * 1024u * 1024u;

// One worker for the whole process; it is never stopped (the process ends).
class Loader {
public:
    struct Job {
        std::string name;
        std::function<void(TexturePtr)> deliver;
    };

    void post(Job job) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The thread starts with the first job. It may run at once, but it waits for this mutex
        // until the job is queued.
        if (!m_started) {
            std::thread([this] { run(); }).detach();
            m_started = true;
        }
        m_jobs.push_back(std::move(job));
        // Counts jobs waiting and in progress, so waitIdle doesn't return while a job taken off
        // the queue is still being read.
        ++m_busy;
        m_wake.notify_one();
    }

    void waitIdle() {
        // When this returns, the results have been posted, but their callbacks may still be
        // waiting in the MainThreadQueue.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_idle.wait(lock, [this] { return m_busy == 0; });
    }

private:
    void run() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_jobs.empty(); });
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // Runs without the lock, so a slow file doesn't block callers of post.
            job.deliver(loadTextureFile(job.name));
            std::lock_guard<std::mutex> lock(m_mutex);
            if (--m_busy == 0) m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    size_t m_busy = 0;
    bool m_started = false;
};

Loader& loader() {
    // Never deleted, because the detached worker keeps using its mutex and queue until the process
    // ends.
    static auto* l = new Loader;
    return *l;
}

}  // namespace

TexturePtr TextureCache::placeholder(const std::string& name) {
    auto t = std::make_shared<Texture>();
    t->key = name;
    t->width = kPlaceholderSize;
    t->height = kPlaceholderSize;
    t->missing = true;
    return t;
}

TexturePtr loadTextureFile(const std::string& name) {
    std::vector<uint8_t> bytes;
    ImageInfo info;
    const std::string path = base::FileUtils::FullPath(name);
    // An unresolved path, a failed read and an unreadable header all end in the same placeholder,
    // so callers need no null check.
    if (path.empty() || !base::FileUtils::ReadBytes(path, bytes, kMaxPictureBytes) ||
        !readImageInfo(bytes.data(), bytes.size(), info))
        return TextureCache::placeholder(name);
    auto t = std::make_shared<Texture>();
    t->key = name;
    t->path = path;
    t->width = info.width;
    t->height = info.height;
    return t;
}

TextureCache& TextureCache::shared() {
    static auto* cache = new TextureCache;
    return *cache;
}

TexturePtr TextureCache::get(const std::string& name) {
    if (auto it = m_textures.find(name); it != m_textures.end()) return it->second;
    TexturePtr t = loadTextureFile(name);
    if (t->missing) {
        base::Log::Once("missing picture " + name, base::LogLevel::Warn,
                        "missing picture \"" + name + "\" (drawn as a placeholder)");
        return t;
    }
    m_textures[name] = t;
    return t;
}

TexturePtr TextureCache::find(const std::string& name) const {
    const auto it = m_textures.find(name);
    return it == m_textures.end() ? nullptr : it->second;
}

void TextureCache::loadAsync(const std::string& name, Done done, std::weak_ptr<const void> owner) {
    // An empty weak_ptr also reports expired. Without this flag, callbacks given no owner would be
    // dropped as if their owner had died.
    const bool tied = !owner.expired();
    if (TexturePtr cached = find(name)) {
        // A cached picture takes the queue too, so done is reached the same way as after a fresh
        // load.
        MainThreadQueue::shared().post([cached, done = std::move(done), owner, tied] {
            if (tied && owner.expired()) return;
            if (done) done(cached);
        });
        return;
    }
    // The outer lambda runs on the worker and only posts; the inner one does the work on the
    // cache.
    loader().post({name, [name, done = std::move(done), owner, tied](TexturePtr t) {
                       MainThreadQueue::shared().post([name, t, done, owner, tied] {
                           TextureCache& cache = TextureCache::shared();
                           TexturePtr result = t;
                           if (!t->missing) {
                               // Another load or a get may have stored the name meanwhile. The
                               // stored texture wins, so users share one object and holds stays
                               // true for it.
                               if (TexturePtr already = cache.find(name))
                                   result = already;
                               else
                                   cache.m_textures[name] = t;
                           } else {
                               base::Log::Once(
                                   "missing picture " + name, base::LogLevel::Warn,
                                   "missing picture \"" + name + "\" (drawn as a placeholder)");
                           }
                           // Checked after the map is filled, so the picture stays cached even if
                           // its owner is gone.
                           if (tied && owner.expired()) return;
                           if (done) done(result);
                       });
                   }});
}

TexturePtr TextureCache::addFromBytes(const std::string& key, std::vector<uint8_t> bytes) {
    ImageInfo info;
    if (key.empty() || !readImageInfo(bytes.data(), bytes.size(), info)) return nullptr;
    auto t = std::make_shared<Texture>();
    t->key = key;
    t->width = info.width;
    t->height = info.height;
    // The bytes are moved only after the header was read from them.
    t->bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    m_textures[key] = t;
    return t;
}

bool TextureCache::holds(const Texture* const texture) const {
    if (texture == nullptr) return false;
    const auto it = m_textures.find(texture->key);
    // Compares addresses, so a texture replaced under the same key no longer counts.
    return it != m_textures.end() && it->second.get() == texture;
}

void TextureCache::remove(const std::string& key) {
    m_textures.erase(key);
}

void TextureCache::removeUnused() {
    // A count of one is the map's own reference.
    std::erase_if(m_textures, [](const auto& kv) { return kv.second.use_count() == 1; });
}

void TextureCache::clear() {
    m_textures.clear();
}

void TextureCache::waitForLoads() {
    loader().waitIdle();
}

}  // namespace engine
