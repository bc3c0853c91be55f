/*
 * Reads a text font into glyph, kerning and page tables, keeps loaded fonts by file name, and lays
 * out text with them. Parsing goes line by line: SplitRecord cuts a record into views, Number
 * checks each figure, and the first fault drops the whole font. The common record has to come
 * before page and char records, since it sets the page count they are checked against. Layout then
 * reads the finished font without changing it, placing glyphs from the top down before aligning
 * the lines and turning them to y up. The cache has no lock, so calls that touch it must not
 * overlap.
 */
#include "Engine/BitmapFont.h"

#include <algorithm>
#include <charconv>

#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Engine/Utf8.h"

namespace engine {
namespace {

constexpr int kMaxPageSide = 16384;
constexpr uint32_t kMaxCodepoint = 0x10FFFF;

using Values = std::vector<std::pair<std::string_view, std::string_view>>;

// Counting '\r' as blank lets files with CRLF line ends parse like those with LF, as lines are cut
// at '\n' only.
bool IsBlank(const char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// "tag key=value key="text" ..." -> the tag and its pairs; false for an unterminated text.
bool SplitRecord(const std::string_view line, std::string_view& tag, Values& values) {
    // One index moves forward through the line. For info face="My Font" size=32 the tag is info
    // and the pairs are face with My Font, and size with 32; the quotes are dropped and blanks
    // inside them kept. Tag and pairs are views into the line, so they are valid only as long as
    // the parsed text is.
    size_t i = 0;
    const auto skip = [&] {
        while (i < line.size() && IsBlank(line[i])) ++i;
    };
    skip();
    const size_t tagStart = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    tag = line.substr(tagStart, i - tagStart);
    values.clear();
    while (true) {
        skip();
        if (i >= line.size()) return true;
        const size_t keyStart = i;
        while (i < line.size() && !IsBlank(line[i]) && line[i] != '=') ++i;
        const std::string_view key = line.substr(keyStart, i - keyStart);
        if (i >= line.size() || line[i] != '=') continue;  // a bare word: skipped
        ++i;
        if (i < line.size() && line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) return false;
            values.emplace_back(key, line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            const size_t valueStart = i;
            while (i < line.size() && !IsBlank(line[i])) ++i;
            values.emplace_back(key, line.substr(valueStart, i - valueStart));
        }
    }
}

// The first pair wins when a key is repeated. The pointer leads into values and must not be used
// after the next SplitRecord, which clears them.
const std::string_view* Find(const Values& values, const std::string_view key) {
    for (const auto& [k, v] : values)
        if (k == key) return &v;
    return nullptr;
}

// A whole number within [low, high]; absent keys keep the default.
bool Number(const Values& values, const std::string_view key, const long low, const long high,
            long& out, std::string& fault) {
    const std::string_view* v = Find(values, key);
    // Success with out untouched is how callers notice a missing key: they preset -1 where the key
    // is required and test for it afterwards.
    if (v == nullptr) return true;
    long n = 0;
    const char* const end = v->data() + v->size();
    const auto [ptr, ec] = std::from_chars(v->data(), end, n);
    // Checking ptr against end refuses trailing characters: 12px reads as 12 but stops before the
    // p. An empty value fails through ec.
    if (ec != std::errc() || ptr != end || n < low || n > high) {
        fault = std::string(key) + "=" + std::string(*v) + " is not a number from " +
                std::to_string(low) + " to " + std::to_string(high);
        return false;
    }
    out = n;
    return true;
}

// Keeps the slash so that a page name can be appended directly: fonts/a.fnt gives fonts/, and a
// bare a.fnt gives an empty folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// A page picture stays beside its font: no absolute name, no way up.
bool SafePageName(const std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos)
        return false;
    size_t start = 0;
    // Compares whole segments, so img/../x.png is refused while a..b.png passes. With no further
    // slash the segment ends at the name's end, and start then moves past it, which ends the loop.
    while (start <= name.size()) {
        const size_t slash = std::min(name.find('/', start), name.size());
        if (name.substr(start, slash - start) == "..") return false;
        start = slash + 1;
    }
    return true;
}

// The order of the pair matters: 65 then 86 is a different key from 86 then 65. The cast must come
// before the shift, because shifting a 32-bit value by 32 is undefined.
uint64_t PairKey(const uint32_t first, const uint32_t second) {
    return (static_cast<uint64_t>(first) << 32) | second;
}

// The map is created on first use and never destroyed, so it can still be reached while other
// static objects are being torn down.
std::map<std::string, std::shared_ptr<const BitmapFont>>& Cache() {
    static auto* cache = new std::map<std::string, std::shared_ptr<const BitmapFont>>;
    return *cache;
}

}  // namespace

std::shared_ptr<const BitmapFont> BitmapFont::parse(const std::string_view text,
                                                    const std::string& file,
                                                    std::string* const error) {
    auto font = std::make_shared<BitmapFont>();
    font->m_file = file;
    // A pageCount of -1 means that no common record has been read yet; a scale of 0 means that the
    // page size is unknown.
    long pageCount = -1, scaleW = 0, scaleH = 0;
    std::vector<std::string> pageFiles;
    std::string fault;
    size_t lineNo = 0;
    // Every refusal leaves through here, so it is logged even when the caller passes no error
    // string. The line number is added only while lineNo is above 0.
    const auto failAt = [&](const std::string& why) -> std::shared_ptr<const BitmapFont> {
        const std::string message =
            file + (lineNo > 0 ? ":" + std::to_string(lineNo) : std::string()) + ": " + why;
        if (error != nullptr) *error = message;
        base::Log::Error("bitmap font %s", message.c_str());
        return nullptr;
    };
    if (text.size() > kMaxFileBytes) return failAt("larger than a font may be");
    std::string_view tag;
    Values values;
    for (size_t start = 0; start < text.size();) {
        // A last line without '\n' ends at the end of the text; start then lies beyond the size
        // and the loop stops.
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        if (!SplitRecord(line, tag, values)) return failAt("a quoted text is not closed");
        if (tag == "info") {
            if (const std::string_view* face = Find(values, "face")) font->m_face = *face;
        } else if (tag == "common") {
            long lineHeight = 0, base = 0;
            if (!Number(values, "lineHeight", 1, kMaxMetric, lineHeight, fault) ||
                !Number(values, "base", 0, kMaxMetric, base, fault) ||
                !Number(values, "scaleW", 0, kMaxPageSide, scaleW, fault) ||
                !Number(values, "scaleH", 0, kMaxPageSide, scaleH, fault) ||
                !Number(values, "pages", 1, kMaxPages, pageCount, fault))
                return failAt(fault);
            // Number already refuses a written value below 1, so this catches an absent
            // lineHeight, which is still 0.
            if (lineHeight <= 0) return failAt("common needs a lineHeight");
            // A common record without a pages key counts as having one page.
            if (pageCount < 0) pageCount = 1;
            font->m_lineHeight = static_cast<float>(lineHeight);
            font->m_base = static_cast<float>(base);
            pageFiles.assign(static_cast<size_t>(pageCount), std::string());
        } else if (tag == "page") {
            if (pageCount < 0) return failAt("a page comes before the common record");
            long id = -1;
            if (!Number(values, "id", 0, pageCount - 1, id, fault)) return failAt(fault);
            const std::string_view* name = Find(values, "file");
            if (id < 0 || name == nullptr) return failAt("a page needs an id and a file");
            if (!SafePageName(*name))
                return failAt("page file \"" + std::string(*name) + "\" leaves the font's folder");
            // SafePageName refuses an empty name, so an entry that is still empty after the loop
            // belongs to a page that was never declared.
            pageFiles[static_cast<size_t>(id)] = std::string(*name);
        } else if (tag == "char") {
            if (pageCount < 0) return failAt("a char comes before the common record");
            if (font->m_glyphs.size() >= kMaxGlyphs) return failAt("too many chars");
            long id = -1, x = 0, y = 0, w = 0, h = 0, xo = 0, yo = 0, adv = 0, page = 0;
            if (!Number(values, "id", 0, kMaxCodepoint, id, fault) ||
                !Number(values, "x", 0, kMaxPageSide, x, fault) ||
                !Number(values, "y", 0, kMaxPageSide, y, fault) ||
                !Number(values, "width", 0, kMaxMetric, w, fault) ||
                !Number(values, "height", 0, kMaxMetric, h, fault) ||
                !Number(values, "xoffset", -kMaxMetric, kMaxMetric, xo, fault) ||
                !Number(values, "yoffset", -kMaxMetric, kMaxMetric, yo, fault) ||
                !Number(values, "xadvance", 0, kMaxMetric, adv, fault) ||
                !Number(values, "page", 0, pageCount - 1, page, fault))
                return failAt(fault);
            if (id < 0) return failAt("a char needs an id");
            // Checked only for the sides that common has given. With scaleW=512, x=500 and
            // width=22 reach 522, so the char is refused. The ranges above keep the sums small, at
            // most 16384 + 4096.
            if ((scaleW > 0 && x + w > scaleW) || (scaleH > 0 && y + h > scaleH))
                return failAt("char " + std::to_string(id) + " lies outside its page");
            // A repeated id overwrites the earlier glyph instead of adding one.
            BitmapGlyph& g = font->m_glyphs[static_cast<uint32_t>(id)];
            g.id = static_cast<uint32_t>(id);
            g.source = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                            static_cast<float>(h));
            g.xoffset = static_cast<float>(xo);
            g.yoffset = static_cast<float>(yo);
            g.xadvance = static_cast<float>(adv);
            g.page = static_cast<int>(page);
        } else if (tag == "kerning") {
            if (font->m_kernings.size() >= kMaxKernings) return failAt("too many kernings");
            long first = -1, second = -1, amount = 0;
            if (!Number(values, "first", 0, kMaxCodepoint, first, fault) ||
                !Number(values, "second", 0, kMaxCodepoint, second, fault) ||
                !Number(values, "amount", -kMaxMetric, kMaxMetric, amount, fault))
                return failAt(fault);
            if (first < 0 || second < 0) return failAt("a kerning needs first and second");
            font->m_kernings[PairKey(static_cast<uint32_t>(first), static_cast<uint32_t>(second))] =
                static_cast<float>(amount);
        }
    }
    // The remaining checks concern the whole file, so their messages carry no line number.
    lineNo = 0;
    if (pageCount < 0) return failAt("no common record");
    const std::string folder = FolderOf(file);
    for (size_t i = 0; i < pageFiles.size(); ++i) {
        if (pageFiles[i].empty()) return failAt("page " + std::to_string(i) + " has no file");
        font->m_pages.push_back(folder + pageFiles[i]);
    }
    return font;
}

std::shared_ptr<const BitmapFont> BitmapFont::load(const std::string& file,
                                                   std::string* const error) {
    auto& cache = Cache();
    // A hit returns without reading the file or touching error, so a changed file is not noticed
    // until its entry leaves the cache.
    if (const auto found = cache.find(file); found != cache.end()) return found->second;
    std::string text;
    if (!base::FileUtils::ReadText(file, text, kMaxFileBytes)) {
        const std::string message = file + ": bitmap font not found or too large";
        if (error != nullptr) *error = message;
        base::Log::Error("%s", message.c_str());
        return nullptr;
    }
    auto font = parse(text, file, error);
    // Only a good font is kept; after a failure the next load tries the file again.
    if (font != nullptr) cache[file] = font;
    return font;
}

void BitmapFont::removeUnused() {
    // A use count of 1 means that the cache holds the only reference.
    std::erase_if(Cache(), [](const auto& kv) { return kv.second.use_count() == 1; });
}

void BitmapFont::clearCache() {
    // Fonts still held elsewhere stay alive through their shared pointers; a later load of the
    // same name builds a separate object.
    Cache().clear();
}

size_t BitmapFont::cachedCount() {
    return Cache().size();
}

// The pointer leads into the font's own table, so the caller must keep the font alive while using
// it.
const BitmapGlyph* BitmapFont::glyph(const uint32_t id) const {
    const auto found = m_glyphs.find(id);
    return found != m_glyphs.end() ? &found->second : nullptr;
}

float BitmapFont::kerning(const uint32_t first, const uint32_t second) const {
    const auto found = m_kernings.find(PairKey(first, second));
    return found != m_kernings.end() ? found->second : 0;
}

BitmapTextLayout LayOutBitmapText(const BitmapFont& font, const std::string_view text,
                                  const HAlign align) {
    BitmapTextLayout out;
    // First in line space: x from the line's start, y down from the top of the text.
    std::vector<size_t> lineOf;
    float pen = 0;
    uint32_t previous = 0;
    size_t line = 0;
    // There is at least one line even for empty text, so max_element below has something to read
    // and the height is one line height.
    out.lineWidths.push_back(0);
    for (const std::string_view character : utf8::split(text)) {
        const uint32_t cp = utf8::codepoint(character);
        // Skipped before the glyph lookup, so CRLF makes a single break and '\r' is not counted as
        // missing.
        if (cp == '\r') continue;
        if (cp == '\n') {
            out.lineWidths[line] = pen;
            out.lineWidths.push_back(0);
            ++line;
            pen = 0;
            previous = 0;
            continue;
        }
        const BitmapGlyph* const g = font.glyph(cp);
        if (g == nullptr) {
            ++out.missing;
            // With previous at 0, the next character is placed without kerning, as at the start of
            // a line.
            previous = 0;
            continue;
        }
        // Kerning moves the pen before the glyph is placed. If A advances 22 and the pair A, V has
        // -2, V starts at pen 20, and everything after it on the line shifts too.
        if (previous != 0) pen += font.kerning(previous, cp);
        BitmapTextLayout::Quad q;
        q.id = cp;
        q.page = g->page;
        q.source = g->source;
        q.dest = Rect(pen + g->xoffset, static_cast<float>(line) * font.lineHeight() + g->yoffset,
                      g->source.size.width, g->source.size.height);
        out.quads.push_back(q);
        lineOf.push_back(line);
        pen += g->xadvance;
        previous = cp;
    }
    out.lineWidths[line] = pen;
    const float width = *std::max_element(out.lineWidths.begin(), out.lineWidths.end());
    out.size =
        Size(std::max(0.0f, width), font.lineHeight() * static_cast<float>(out.lineWidths.size()));
    // The share of a line's spare width that goes to its left. With a widest line of 100 and a
    // line of 60, Center shifts by 20 and Right by 40. Widths are pen advances, not the drawn
    // extents of the glyphs.
    const float share = align == HAlign::Center ? 0.5f : align == HAlign::Right ? 1.0f : 0.0f;
    for (size_t i = 0; i < out.quads.size(); ++i) {
        Rect& d = out.quads[i].dest;
        d.origin.x += (width - out.lineWidths[lineOf[i]]) * share;
        // Turns y down into y up, which needs the total height and so has to wait for the last
        // line. One line of height 40 with yoffset 6 and a glyph 26 high gives 40 - 6 - 26 = 8 for
        // the bottom edge.
        d.origin.y = out.size.height - d.origin.y - d.size.height;
    }
    return out;
}

}  // namespace engine
