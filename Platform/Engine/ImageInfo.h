#pragma once
// The pixel size of an encoded picture, read from its header (PNG or JPEG).

#include <cstddef>
#include <cstdint>

namespace engine {

struct ImageInfo {
    int width = 0;
    int height = 0;
};

// False when the bytes are not a PNG or JPEG picture with a plausible size.
bool readImageInfo(const uint8_t* data, size_t size, ImageInfo& out);

}  // namespace engine
