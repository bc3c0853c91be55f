#pragma once
// A picture known to the engine: its name, the file it came from, its pixel
// size. The headless engine reads only the size from the file's header; a
// drawing backend decodes the file (or the bytes, for pictures made in
// memory) itself, keyed by the texture's key.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Texture {
    std::string key;   // the name it was asked for ("Game/sprGameCard.png")
    std::string path;  // resolved file, "" when missing or made from bytes
    int width = 0;
    int height = 0;
    bool missing = false;                               // no such picture: drawn as a placeholder
    std::shared_ptr<const std::vector<uint8_t>> bytes;  // encoded picture made in memory
};

using TexturePtr = std::shared_ptr<const Texture>;

}  // namespace engine
