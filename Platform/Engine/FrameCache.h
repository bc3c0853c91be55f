#pragma once
// Named frames: rectangles of a texture, loaded from frame sheets.
//
// A frame sheet is a JSON document (whatever its file name says, e.g.
// "Game/sprGameCard.plist"; when no such file exists, the same name with
// ".json" in place of ".plist" is read, and the other way round):
//   { "texture": "sprGameCard.png",
//     "frames": { "bCardBack.png": [x, y, w, h], ... } }
// The texture name is relative to the sheet's folder; x, y, w, h are picture
// pixels with the origin at the top left. At most kMaxFrames frames; every
// rectangle must lie inside the picture when its size is known.

#include <map>
#include <memory>
#include <string>

#include "Engine/Geometry.h"
#include "Engine/Texture.h"

namespace engine {

struct SpriteFrame {
    std::string name;
    std::string sheet;
    TexturePtr texture;
    Rect rect;
};

using FramePtr = std::shared_ptr<const SpriteFrame>;

class FrameCache {
public:
    static constexpr size_t kMaxFrames = 10000;
    static constexpr size_t kMaxSheetBytes = 4u * 1024u * 1024u;

    static FrameCache& shared();

    // Loads a sheet file once (a second call is a no-op). False with a
    // message naming the file when it is missing or malformed; then no
    // frame of it is added.
    bool addSheet(const std::string& sheet, std::string* error = nullptr);
    bool addSheetText(const std::string& text, const std::string& sheet,
                      std::string* error = nullptr);
    // The sheet's other file name (".plist" <-> ".json"), "" for other names.
    static std::string sheetAlternate(const std::string& sheet);
    void addFrame(const std::string& name, const TexturePtr& texture, Rect rect,
                  const std::string& sheet = "");

    FramePtr frame(const std::string& name) const;
    bool has(const std::string& name) const { return m_frames.count(name) != 0; }
    bool hasSheet(const std::string& sheet) const { return m_sheets.count(sheet) != 0; }
    void removeSheet(const std::string& sheet);
    // Drops the frames whose picture nothing but the caches holds (no sprite,
    // label or held frame shows one of them); a sheet left without frames is
    // forgotten, so that it is read again when asked for.
    void removeUnusedFrames();
    void clear();
    size_t size() const { return m_frames.size(); }

private:
    FrameCache() = default;
    bool addSheetText(const std::string& text, const std::string& sheet, std::string* error,
                      const std::string& folder);
    std::map<std::string, FramePtr> m_frames;
    std::map<std::string, bool> m_sheets;
};

// Everything that is kept only because it was once shown: unused frames,
// then unused pictures, then fonts no label holds.
void PurgeUnusedPictures();

}  // namespace engine
