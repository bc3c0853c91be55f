/*
 * Turns frame sheets into named texture rectangles and keeps them until they are removed or no
 * longer used. addSheet finds and reads the file, and addSheetText parses and checks the whole
 * sheet before addFrame stores anything. Each frame remembers the sheet it came from, which is how
 * sheets are removed or forgotten. Frames share ownership of their texture, and the purge compares
 * owner counts to tell whether anything outside the caches still shows a picture.
 */
#include "Engine/FrameCache.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Engine/BitmapFont.h"
#include "Engine/TextureCache.h"

namespace engine {
namespace {

// Logs the message even when the caller passes no error string, and returns false so that a check
// can report and leave in one statement.
bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    base::Log::Error("%s", message.c_str());
    return false;
}

// Keeps the slash, so a name can be appended directly: "Game/sprGameCard.plist" gives "Game/", and
// a bare file name gives "".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

std::string FrameCache::sheetAlternate(const std::string& sheet) {
    constexpr std::string_view kPlist = ".plist";
    constexpr std::string_view kJson = ".json";
    const auto endsWith = [&](const std::string_view suffix) {
        // Strictly longer than the suffix, so a name that is only ".plist" has no alternate.
        return sheet.size() > suffix.size() &&
               sheet.compare(sheet.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (endsWith(kPlist)) return sheet.substr(0, sheet.size() - kPlist.size()) + std::string(kJson);
    if (endsWith(kJson)) return sheet.substr(0, sheet.size() - kJson.size()) + std::string(kPlist);
    return "";
}

FrameCache& FrameCache::shared() {
    // Never deleted, so the cache stays usable while other static objects are destroyed at exit.
    static auto* cache = new FrameCache;
    return *cache;
}

bool FrameCache::addSheet(const std::string& sheet, std::string* error) {
    // Sheets are recorded under the name asked for, not the file read, so a sheet loaded through
    // its alternate is still found here.
    if (hasSheet(sheet)) return true;
    // The game names its sheets ".plist"; the generated ones are ".json" files
    // of the same format beside them.
    std::string file = sheet;
    if (!base::FileUtils::Exists(file)) {
        const std::string alternate = sheetAlternate(sheet);
        if (!alternate.empty() && base::FileUtils::Exists(alternate)) file = alternate;
    }
    std::string text;
    if (!base::FileUtils::ReadText(file, text, kMaxSheetBytes))
        return fail(error, sheet + ": frame sheet not found or too large");
    // The texture is named relative to the file that was read.
    return addSheetText(text, sheet, error, folderOf(file));
}

bool FrameCache::addSheetText(const std::string& text, const std::string& sheet,
                              std::string* error) {
    return addSheetText(text, sheet, error, folderOf(sheet));
}

bool FrameCache::addSheetText(const std::string& text, const std::string& sheet, std::string* error,
                              const std::string& folder) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError())
        return fail(error, sheet + ": not a frame sheet (" +
                               rapidjson::GetParseError_En(doc.GetParseError()) + " at byte " +
                               std::to_string(doc.GetErrorOffset()) + ")");
    // The order matters: rapidjson requires a member to exist and have the right type before it is
    // read.
    if (!doc.IsObject() || !doc.HasMember("texture") || !doc["texture"].IsString() ||
        !doc.HasMember("frames") || !doc["frames"].IsObject())
        return fail(error, sheet + ": a frame sheet needs \"texture\" and \"frames\"");
    const auto& frames = doc["frames"];
    if (frames.MemberCount() > kMaxFrames)
        return fail(error, sheet + ": more than " + std::to_string(kMaxFrames) + " frames");

    const std::string textureName = doc["texture"].GetString();
    if (textureName.empty() || base::FileUtils::IsUnsafeName(textureName))
        return fail(error, sheet + ": bad texture name");
    const TexturePtr texture = TextureCache::shared().get(folder + textureName);

    // Frames are collected here first, so that a bad entry late in the sheet leaves the cache
    // unchanged.
    std::vector<std::pair<std::string, Rect>> parsed;
    for (auto it = frames.MemberBegin(); it != frames.MemberEnd(); ++it) {
        const std::string name(it->name.GetString(), it->name.GetStringLength());
        const auto& v = it->value;
        bool ok = !name.empty() && v.IsArray() && v.Size() == 4;
        float n[4] = {0, 0, 0, 0};
        for (rapidjson::SizeType i = 0; ok && i < 4; ++i) {
            // IsNumber comes first because GetDouble may be called only on a number.
            ok = v[i].IsNumber() && std::isfinite(v[i].GetDouble()) && v[i].GetDouble() >= 0 &&
                 v[i].GetDouble() <= 16384;
            if (ok) n[i] = static_cast<float>(v[i].GetDouble());
        }
        if (!ok) return fail(error, sheet + ": frame \"" + name + "\" needs [x, y, w, h]");
        // In a picture 100 wide, x 60 with w 40 fits, while w 50 reaches 110 and is refused. A
        // missing picture has no size to check against.
        if (!texture->missing && (n[0] + n[2] > static_cast<float>(texture->width) ||
                                  n[1] + n[3] > static_cast<float>(texture->height)))
            return fail(error, sheet + ": frame \"" + name + "\" lies outside its picture");
        parsed.emplace_back(name, Rect(n[0], n[1], n[2], n[3]));
    }
    // A name already in the cache is replaced and from then on belongs to this sheet.
    for (const auto& [name, rect] : parsed) addFrame(name, texture, rect, sheet);
    m_sheets[sheet] = true;
    return true;
}

void FrameCache::addFrame(const std::string& name, const TexturePtr& texture, const Rect rect,
                          const std::string& sheet) {
    auto f = std::make_shared<SpriteFrame>();
    f->name = name;
    f->sheet = sheet;
    f->texture = texture;
    f->rect = rect;
    // Whoever holds the replaced frame keeps the old object, with its old texture and rectangle.
    m_frames[name] = std::move(f);
}

FramePtr FrameCache::frame(const std::string& name) const {
    const auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second;
}

void FrameCache::removeSheet(const std::string& sheet) {
    std::erase_if(m_frames, [&](const auto& kv) { return kv.second->sheet == sheet; });
    m_sheets.erase(sheet);
}

void FrameCache::removeUnusedFrames() {
    // A picture is in use when it has owners beyond its frames here and the texture cache.
    std::map<const Texture*, long> frameOwners;
    // Frames held elsewhere are left out of the count, so the texture reference of such a frame
    // shows up as an outside owner and keeps the picture's other frames too.
    for (const auto& [name, f] : m_frames)
        if (f->texture && f.use_count() == 1) ++frameOwners[f->texture.get()];
    std::erase_if(m_frames, [&](const auto& kv) {
        const SpriteFrame& f = *kv.second;
        if (!f.texture || kv.second.use_count() != 1) return false;
        // Three unheld frames and the texture cache make 4 owners; one sprite holding the texture
        // raises use_count to 5, and all three stay. Erasing frames only lowers use_count, so the
        // frames of one picture share the same verdict.
        const long owners =
            frameOwners[f.texture.get()] + (TextureCache::shared().holds(f.texture.get()) ? 1 : 0);
        return f.texture.use_count() <= owners;
    });
    std::erase_if(m_sheets, [&](const auto& kv) {
        for (const auto& [name, f] : m_frames)
            if (f->sheet == kv.first) return false;
        return true;
    });
}

void PurgeUnusedPictures() {
    // Frames go first because each one owns its texture and would keep the picture in use.
    FrameCache::shared().removeUnusedFrames();
    TextureCache::shared().removeUnused();
    BitmapFont::removeUnused();
}

void FrameCache::clear() {
    m_frames.clear();
    m_sheets.clear();
}

}  // namespace engine
