#pragma once
// The pictures in use, by name. Loading reads the picture's size (the
// headless engine has no pixels); a drawing backend decodes on its side.
//
// loadAsync reads on a worker thread and delivers on the main thread through
// the MainThreadQueue, in the frame step; a callback tied to an owner is
// skipped when the owner is gone by then.
//
// A picture that cannot be found is given as a placeholder texture
// (missing = true, kPlaceholderSize square) and reported once in the log; it
// is not cached, so a file that appears later (a download) is found.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Texture.h"

namespace engine {

class TextureCache {
public:
    static constexpr int kPlaceholderSize = 64;
    using Done = std::function<void(const TexturePtr&)>;

    static TextureCache& shared();

    // Never null.
    TexturePtr get(const std::string& name);
    // Cached only; null when not loaded.
    TexturePtr find(const std::string& name) const;
    void loadAsync(const std::string& name, Done done, std::weak_ptr<const void> owner = {});
    // A picture from encoded bytes (a downloaded avatar); null when the bytes
    // are not a PNG or JPEG. Replaces a texture of the same key.
    TexturePtr addFromBytes(const std::string& key, std::vector<uint8_t> bytes);

    // True when the cache holds this very texture.
    bool holds(const Texture* texture) const;
    void remove(const std::string& key);
    // Drops the textures that nothing else holds.
    void removeUnused();
    void clear();
    size_t size() const { return m_textures.size(); }

    // Blocks until the worker has read every queued picture (tests).
    void waitForLoads();
    static TexturePtr placeholder(const std::string& name);

private:
    TextureCache() = default;
    std::map<std::string, TexturePtr> m_textures;
};

// Reads a picture's file into a texture (any thread); missing when not found.
TexturePtr loadTextureFile(const std::string& name);

}  // namespace engine
