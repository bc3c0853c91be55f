#pragma once
// A picture by name: a frame of a loaded frame sheet when one has that name,
// else a picture file. Missing pictures resolve to a placeholder.

#include <string>

#include "Engine/Geometry.h"
#include "Engine/Texture.h"

namespace engine {

struct Picture {
    std::string name;
    TexturePtr texture;  // null only for the empty picture
    std::string frame;   // "" for a whole file
    Rect source;         // picture pixels, origin top left

    bool empty() const { return !texture; }
    bool missing() const { return texture && texture->missing; }
    Size size() const { return source.size; }

    static Picture resolve(const std::string& name);
};

}  // namespace engine
