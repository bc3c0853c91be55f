/*
 * Finds the pixel size of a picture from its header bytes alone, without decoding it. The bytes
 * are tried as PNG first and then as JPEG, and the output is written only when one of them matches
 * with a plausible size.
 */
#include "Engine/ImageInfo.h"

#include <cstring>

namespace engine {
namespace {

constexpr int kMaxSide = 16384;

uint32_t be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint32_t be16(const uint8_t* p) {
    return (uint32_t{p[0]} << 8) | p[1];
}

// The upper bound also keeps the later casts to int lossless.
bool plausible(const uint32_t w, const uint32_t h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide;
}

bool readPng(const uint8_t* d, const size_t n, ImageInfo& out) {
    static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes reach to the end of the height field, so the length test must come before both
    // compares and the reads at 16 and 20.
    if (n < 24 || std::memcmp(d, kSig, 8) != 0 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
    const uint32_t w = be32(d + 16);
    const uint32_t h = be32(d + 20);
    if (!plausible(w, h)) return false;
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    return true;
}

bool readJpeg(const uint8_t* d, const size_t n, ImageInfo& out) {
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
    size_t i = 2;
    while (i + 4 <= n) {
        if (d[i] != 0xFF) return false;
        const uint8_t marker = d[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // These markers stand alone with no length field, so only their two bytes are skipped.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        // The length counts its own two bytes: a marker at 2 with length 16 puts the next marker
        // at 20.
        const uint32_t len = be16(d + i + 2);
        if (len < 2 || i + 2 + len > n) return false;
        const bool sof =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            // Together with the bounds test above, a length of 7 makes bytes up to i + 8 readable.
            if (len < 7) return false;
            const uint32_t h = be16(d + i + 5);
            const uint32_t w = be16(d + i + 7);
            if (!plausible(w, h)) return false;
            out.width = static_cast<int>(w);
            out.height = static_cast<int>(h);
            return true;
        }
        i += 2 + len;
    }
    return false;
}

}  // namespace

bool readImageInfo(const uint8_t* data, const size_t size, ImageInfo& out) {
    if (!data) return false;
    return readPng(data, size, out) || readJpeg(data, size, out);
}

}  // namespace engine
