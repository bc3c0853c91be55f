#pragma once
// A bitmap font: glyphs cut from page pictures, read from the common text
// form of such fonts (".fnt"), one record per line:
//   info face="Default" size=32
//   common lineHeight=40 base=32 scaleW=512 scaleH=256 pages=1
//   page id=0 file="defaultBMFont.png"
//   chars count=95
//   char id=65 x=2 y=2 width=22 height=26 xoffset=0 yoffset=6 xadvance=22 page=0 chnl=15
//   kernings count=1
//   kerning first=65 second=86 amount=-2
// Values are whole numbers, quoted texts or comma lists; unknown records and
// keys are skipped. Page files are named relative to the font's folder and
// may not leave it. Glyph rectangles are in page pixels, origin top left;
// offsets are from the pen position at the top of the line.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Engine/DrawRecord.h"
#include "Engine/Geometry.h"

namespace engine {

struct BitmapGlyph {
    uint32_t id = 0;
    Rect source;  // page pixels, origin top left
    float xoffset = 0;
    float yoffset = 0;
    float xadvance = 0;
    int page = 0;
};

class BitmapFont {
public:
    static constexpr size_t kMaxFileBytes = 1u << 20;
    static constexpr int kMaxPages = 16;
    static constexpr size_t kMaxGlyphs = 65536;
    static constexpr size_t kMaxKernings = 65536;
    static constexpr int kMaxMetric = 4096;  // any size, offset or advance, in pixels

    // A font from its text; null with a message naming the file and line when malformed.
    static std::shared_ptr<const BitmapFont> parse(std::string_view text, const std::string& file,
                                                   std::string* error = nullptr);
    // A font file through the search paths, read once and kept by name.
    static std::shared_ptr<const BitmapFont> load(const std::string& file,
                                                  std::string* error = nullptr);
    // Forgets the kept fonts that no label holds any more.
    static void removeUnused();
    static void clearCache();
    static size_t cachedCount();

    const std::string& file() const { return m_file; }
    const std::string& face() const { return m_face; }
    float lineHeight() const { return m_lineHeight; }
    float base() const { return m_base; }
    // Page pictures by page id, as names for the texture cache.
    const std::vector<std::string>& pages() const { return m_pages; }
    size_t glyphCount() const { return m_glyphs.size(); }
    const BitmapGlyph* glyph(uint32_t id) const;
    // The pen moves by this much between the two characters (0 when the pair has none).
    float kerning(uint32_t first, uint32_t second) const;

private:
    std::string m_file;
    std::string m_face;
    float m_lineHeight = 0;
    float m_base = 0;
    std::vector<std::string> m_pages;
    std::unordered_map<uint32_t, BitmapGlyph> m_glyphs;
    std::map<uint64_t, float> m_kernings;
};

// A text laid out in a font: one quad per drawn character, in the label's
// space (origin bottom left, y up). Line breaks start a new line one line
// height lower; characters the font lacks draw nothing, move the pen by
// nothing and break no kerning pair of their own (they are counted).
struct BitmapTextLayout {
    struct Quad {
        uint32_t id = 0;
        int page = 0;
        Rect source;
        Rect dest;
    };
    std::vector<Quad> quads;
    std::vector<float> lineWidths;
    Size size;
    size_t missing = 0;
};

BitmapTextLayout LayOutBitmapText(const BitmapFont& font, std::string_view text,
                                  HAlign align = HAlign::Left);

}  // namespace engine
