/*
 * Opens an SDL window with a renderer and draws pictures, fills and text into it from design-space
 * rectangles. A frame runs beginFrame, then the draw calls, then an optional screenshot, then
 * endFrame. Each draw sets its own clip, maps its rectangle through the scale and offsets that
 * updateScale keeps, and takes textures from caches that live as long as the window. pollEvents
 * uses the same scale in reverse to turn the mouse into touches in design space.
 */
#include "Engine/Sdl/SdlWindow.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Base/Log.h"

namespace engine {
namespace {

// Every cached text holds a texture, so the count is bounded; textTexture drops the least recently
// used one at this size.
constexpr size_t kMaxCachedTexts = 256;
constexpr int kMaxFontPixels = 400;

// Code points of a UTF-8 text (bad bytes are skipped).
std::vector<Uint32> CodePoints(const std::string& text) {
    // The lead byte tells how many continuation bytes follow, and each of those adds six bits. For
    // example 0xC3 0xA9 gives extra 1, 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
    std::vector<Uint32> out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int extra = c < 0x80         ? 0
                          : (c >> 5) == 6  ? 1
                          : (c >> 4) == 14 ? 2
                          : (c >> 3) == 30 ? 3
                                           : -1;
        // A sequence cut off by the end of the text must be caught here, or the loop below would
        // read past the last byte.
        const bool truncated = extra > 0 && i + static_cast<size_t>(extra) >= text.size();
        if (extra < 0 || truncated) {
            ++i;
            continue;
        }
        // The mask drops the length bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three continuation bytes.
        Uint32 point = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out.push_back(point);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const Options& options, std::string* error) {
    // Error may be null when the caller does not want the reason; the result is null either way.
    auto fail = [error](const std::string& why) {
        if (error != nullptr) *error = why;
        return std::unique_ptr<SdlWindow>();
    };
    // updateScale divides by the design sizes, so zero must be refused before anything is created.
    if (options.designWidth <= 0 || options.designHeight <= 0 || options.windowWidth <= 0 ||
        options.windowHeight <= 0) {
        return fail("window and design sizes must be positive");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return fail(std::string("no video: ") + SDL_GetError());
    }
    // TTF_Init is skipped when the font library is already running, so a second window does not
    // raise its init count.
    if (TTF_WasInit() == 0 && TTF_Init() != 0)
        return fail(std::string("no fonts: ") + TTF_GetError());
    IMG_Init(IMG_INIT_PNG);

    const char* const driver = SDL_GetCurrentVideoDriver();
    const bool offscreen = driver != nullptr && std::strcmp(driver, "offscreen") == 0;
    // Offscreen: plain software drawing, no GL driver behind the window surface.
    if (offscreen) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    // From here on an early return destroys this half-built object, so the destructor has to cope
    // with a null window or renderer.
    std::unique_ptr<SdlWindow> window(new SdlWindow);
    window->m_options = options;
    window->m_window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.windowWidth, options.windowHeight, SDL_WINDOW_RESIZABLE);
    if (window->m_window == nullptr) return fail(std::string("no window: ") + SDL_GetError());
    if (!offscreen) {
        window->m_renderer = SDL_CreateRenderer(window->m_window, -1, SDL_RENDERER_ACCELERATED);
    }
    // Reached with a null renderer in two cases: offscreen, where the accelerated one was not
    // tried, and when creating the accelerated one failed.
    if (window->m_renderer == nullptr) {
        window->m_renderer = SDL_CreateRenderer(window->m_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (window->m_renderer == nullptr) return fail(std::string("no renderer: ") + SDL_GetError());
    // Plain fills and lines take their blend mode from the renderer, so without this the alpha of
    // a fill would have no effect. Textures carry their own mode, set where they are made.
    SDL_SetRenderDrawBlendMode(window->m_renderer, SDL_BLENDMODE_BLEND);
    for (const std::string& path : options.fonts) {
        // Each font is opened once at an arbitrary small size just to see that it loads. Only
        // paths that pass are kept, so the indexes used by fontFor count usable fonts, not entries
        // of the options.
        if (TTF_Font* const probe = TTF_OpenFont(path.c_str(), 12)) {
            TTF_CloseFont(probe);
            window->m_fontPaths.push_back(path);
        } else {
            base::Log::Once("font " + path, base::LogLevel::Warn, "font not available: " + path);
        }
    }
    window->updateScale();
    return window;
}

// Textures belong to the renderer and the renderer to the window, so they are released in that
// order. Pictures and fonts may be null because failed loads are cached too; texts are stored only
// with a texture.
SdlWindow::~SdlWindow() {
    for (auto& [key, picture] : m_pictures) {
        if (picture.texture != nullptr) SDL_DestroyTexture(picture.texture);
    }
    for (auto& [key, entry] : m_texts) SDL_DestroyTexture(entry.texture);
    for (auto& [key, font] : m_fonts) {
        if (font != nullptr) TTF_CloseFont(font);
    }
    if (m_renderer != nullptr) SDL_DestroyRenderer(m_renderer);
    if (m_window != nullptr) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int SdlWindow::pixelWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    return w;
}

int SdlWindow::pixelHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    return h;
}

// Takes the smaller of the two ratios so the whole design area fits, and centres it with the
// offsets. A 1920 x 1080 output with a 1280 x 800 design gives min(1.5, 1.35) = 1.35, so 1728
// pixels are used across and m_offsetX is 96, with m_offsetY 0.
void SdlWindow::updateScale() {
    const float w = static_cast<float>(pixelWidth());
    const float h = static_cast<float>(pixelHeight());
    m_scale = std::min(w / m_options.designWidth, h / m_options.designHeight);
    // An output size of zero would give scale 0, and windowToDesign divides by the scale.
    if (!(m_scale > 0)) m_scale = 1;
    m_offsetX = (w - m_options.designWidth * m_scale) / 2;
    m_offsetY = (h - m_options.designHeight * m_scale) / 2;
}

// Design y points up and window y points down, so the top edge in the window comes from rect.y +
// rect.h. With a design height of 800 and scale 1, a rectangle at y 0 with height 100 starts at
// window y 700.
SDL_FRect SdlWindow::toWindow(const SdlRect rect) const {
    return SDL_FRect{m_offsetX + rect.x * m_scale,
                     m_offsetY + (m_options.designHeight - rect.y - rect.h) * m_scale,
                     rect.w * m_scale, rect.h * m_scale};
}

// The inverse of toWindow for a point. Positions over the bars are not clamped, so they come out
// below 0 or beyond the design size: with scale 1.35 and m_offsetX 96, pixel 0 gives x of about
// -71.
void SdlWindow::windowToDesign(const int wx, const int wy, float& x, float& y) const {
    // Mouse positions are in window points; the renderer may have more pixels.
    int pointsW = 1, pointsH = 1;
    SDL_GetWindowSize(m_window, &pointsW, &pointsH);
    const float px = wx * static_cast<float>(pixelWidth()) / std::max(pointsW, 1);
    const float py = wy * static_cast<float>(pixelHeight()) / std::max(pointsH, 1);
    x = (px - m_offsetX) / m_scale;
    y = m_options.designHeight - (py - m_offsetY) / m_scale;
}

// The clip stays on the renderer between calls, so a draw without one must pass null here to
// remove what the previous draw left.
void SdlWindow::setClip(const SdlRect* clip) {
    if (clip == nullptr) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    const SDL_FRect area = toWindow(*clip);
    const SDL_Rect pixels{static_cast<int>(std::floor(area.x)),
                          static_cast<int>(std::floor(area.y)), static_cast<int>(std::ceil(area.w)),
                          static_cast<int>(std::ceil(area.h))};
    SDL_RenderSetClipRect(m_renderer, &pixels);
}

void SdlWindow::beginFrame(const SdlColor clear) {
    // Read again every frame, so a resize is picked up even if its event has not been polled yet.
    updateScale();
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);  // the bars beside the design area
    fillRect(SdlRect{0, 0, static_cast<float>(m_options.designWidth),
                     static_cast<float>(m_options.designHeight)},
             clear);
}

// The path is part of the cache key, so a key that later resolves to another file loads afresh.
// Failures are cached with a null texture and the file is not tried again while the window lives.
// The returned reference stays valid as the map grows, since unordered_map does not move its
// elements.
const SdlWindow::Picture& SdlWindow::picture(const std::string& key, const std::string& path) {
    const std::string cacheKey = key + "\n" + path;
    const auto found = m_pictures.find(cacheKey);
    if (found != m_pictures.end()) return found->second;
    Picture loaded;
    if (!path.empty()) loaded.texture = IMG_LoadTexture(m_renderer, path.c_str());
    if (loaded.texture == nullptr) {
        base::Log::Once(
            "missing picture " + key, base::LogLevel::Warn,
            "picture missing: " + key + (path.empty() ? std::string() : " (" + path + ")"));
    } else {
        SDL_QueryTexture(loaded.texture, nullptr, nullptr, &loaded.width, &loaded.height);
        SDL_SetTextureBlendMode(loaded.texture, SDL_BLENDMODE_BLEND);
    }
    return m_pictures.emplace(cacheKey, loaded).first->second;
}

void SdlWindow::drawPlaceholder(const SDL_FRect& target) {
    // Magenta with a dark frame and a cross: impossible to take for real art.
    SDL_SetRenderDrawColor(m_renderer, 255, 0, 255, 255);
    SDL_RenderFillRectF(m_renderer, &target);
    SDL_SetRenderDrawColor(m_renderer, 40, 0, 40, 255);
    SDL_RenderDrawRectF(m_renderer, &target);
    SDL_RenderDrawLineF(m_renderer, target.x, target.y, target.x + target.w, target.y + target.h);
    SDL_RenderDrawLineF(m_renderer, target.x + target.w, target.y, target.x, target.y + target.h);
}

const SdlWindow::Picture& SdlWindow::pictureFromBytes(
    const std::string& key, const std::shared_ptr<const std::vector<uint8_t>>& bytes) {
    // The suffix keeps pictures made in memory apart from files drawn under the same key.
    const std::string cacheKey = key + "\n<memory>";
    Picture& slot = m_pictures[cacheKey];
    // Two pointers share an owner when neither orders before the other. This compares identity,
    // not content: an equal copy of the bytes is decoded again. Comparing addresses would not do,
    // since a new buffer can be placed where a freed one was. A null pointer counts as expired, so
    // it never matches.
    const bool same =
        !slot.bytes.owner_before(bytes) && !bytes.owner_before(slot.bytes) && !slot.bytes.expired();
    if (same) return slot;
    // The old texture has to go before the slot is reset, as the slot holds the only pointer to
    // it.
    if (slot.texture != nullptr) SDL_DestroyTexture(slot.texture);
    slot = Picture{};
    slot.bytes = bytes;
    // SDL_RWFromConstMem takes its size as an int, so larger data is treated as undecodable
    // instead of being cut by the cast.
    if (bytes != nullptr && !bytes->empty() && bytes->size() <= static_cast<size_t>(INT32_MAX)) {
        SDL_RWops* const stream =
            SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        // The final 1 makes the loader close the stream, also when decoding fails. The texture
        // does not need the bytes afterwards, so the slot holds them only weakly.
        if (stream != nullptr) slot.texture = IMG_LoadTexture_RW(m_renderer, stream, 1);
    }
    if (slot.texture == nullptr) {
        base::Log::Once("missing picture " + key, base::LogLevel::Warn,
                        "picture missing: " + key + " (bytes do not decode)");
    } else {
        SDL_QueryTexture(slot.texture, nullptr, nullptr, &slot.width, &slot.height);
        SDL_SetTextureBlendMode(slot.texture, SDL_BLENDMODE_BLEND);
    }
    return slot;
}

void SdlWindow::drawPicture(const std::string& key, const std::string& path, const SdlRect source,
                            const SdlRect dest, const float rotation, const bool flipX,
                            const bool flipY, const SdlColor color, const SdlRect* clip) {
    if (dest.w <= 0 || dest.h <= 0) return;
    drawLoaded(picture(key, path), source, dest, rotation, flipX, flipY, color, clip);
}

void SdlWindow::drawPictureBytes(const std::string& key,
                                 const std::shared_ptr<const std::vector<uint8_t>>& bytes,
                                 const SdlRect source, const SdlRect dest, const float rotation,
                                 const bool flipX, const bool flipY, const SdlColor color,
                                 const SdlRect* clip) {
    if (dest.w <= 0 || dest.h <= 0) return;
    drawLoaded(pictureFromBytes(key, bytes), source, dest, rotation, flipX, flipY, color, clip);
}

void SdlWindow::drawLoaded(const Picture& found, const SdlRect source, const SdlRect dest,
                           const float rotation, const bool flipX, const bool flipY,
                           const SdlColor color, const SdlRect* clip) {
    setClip(clip);
    const SDL_FRect target = toWindow(dest);
    // The placeholder fills the whole destination and ignores source, rotation, flips and tint.
    if (found.texture == nullptr) {
        drawPlaceholder(target);
        return;
    }
    // Without a usable source rectangle the whole picture is drawn.
    SDL_Rect part{0, 0, found.width, found.height};
    if (source.w > 0 && source.h > 0) {
        // Keep the source inside the picture (a wrong frame must not read outside).
        const int x0 = std::clamp(static_cast<int>(std::lround(source.x)), 0, found.width);
        const int y0 = std::clamp(static_cast<int>(std::lround(source.y)), 0, found.height);
        // Both edges are rounded, not the width, so neighbouring frames that share an edge also
        // share the rounded pixel. For a picture 100 wide, source x 90.4 with w 20 gives x0 = 90
        // and x1 = 110 clamped to 100, leaving 10 columns.
        const int x1 =
            std::clamp(static_cast<int>(std::lround(source.x + source.w)), 0, found.width);
        const int y1 =
            std::clamp(static_cast<int>(std::lround(source.y + source.h)), 0, found.height);
        part = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
        // The source lies wholly outside the picture or rounds to nothing, so there is nothing to
        // draw.
        if (part.w <= 0 || part.h <= 0) return;
    }
    // Tint and alpha are stored on the cached texture, so they are set before every draw;
    // otherwise the colour of the last user would remain.
    SDL_SetTextureColorMod(found.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(found.texture, color.a);
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_RenderCopyExF(m_renderer, found.texture, &part, &target, rotation, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
}

void SdlWindow::fillRect(const SdlRect rect, const SdlColor color, const SdlRect* clip,
                         const float rotation) {
    setClip(clip);
    const SDL_FRect target = toWindow(rect);
    // SDL fills only upright rectangles, so a turned one is drawn below as two triangles.
    if (rotation == 0) {
        SDL_SetRenderDrawColor(m_renderer, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(m_renderer, &target);
        return;
    }
    // Window y grows downwards, so a clockwise turn is a positive angle here.
    const float radians = rotation * static_cast<float>(M_PI) / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    const float cx = target.x + target.w / 2, cy = target.y + target.h / 2;
    const float hx = target.w / 2, hy = target.h / 2;
    const SDL_Color tint{color.r, color.g, color.b, color.a};
    SDL_Vertex corners[4];
    const float offsets[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    for (int i = 0; i < 4; ++i) {
        const float ox = offsets[i][0], oy = offsets[i][1];
        // Rotates each corner offset about the centre. At 90 degrees c is 0 and s is 1, so the top
        // right offset (hx, -hy) becomes (hy, hx), the lower right, which is clockwise on screen.
        corners[i] = SDL_Vertex{SDL_FPoint{cx + ox * c - oy * s, cy + ox * s + oy * c}, tint,
                                SDL_FPoint{0, 0}};
    }
    // The two triangles share the diagonal from corner 0 to corner 2 and together cover the
    // rectangle once.
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(m_renderer, nullptr, corners, 4, indices, 6);
}

// Chooses one font for the whole line. The fallback wins at the first character that the main font
// lacks and the fallback has; characters missing from both do not change the choice. Only the
// first two usable fonts are consulted.
TTF_Font* SdlWindow::fontFor(const std::string& utf8, const int pixelSize) {
    auto open = [this, pixelSize](const int index) -> TTF_Font* {
        const auto key = std::make_pair(index, pixelSize);
        const auto found = m_fonts.find(key);
        if (found != m_fonts.end()) return found->second;
        TTF_Font* const font =
            TTF_OpenFont(m_fontPaths[static_cast<size_t>(index)].c_str(), pixelSize);
        // A null result is stored as well, so a size that fails to open is not tried again for
        // each text.
        m_fonts[key] = font;
        return font;
    };
    if (m_fontPaths.empty()) return nullptr;
    TTF_Font* const main = open(0);
    if (m_fontPaths.size() < 2 || main == nullptr) return main;
    for (const Uint32 point : CodePoints(utf8)) {
        if (TTF_GlyphIsProvided32(main, point) == 0) {
            TTF_Font* const fallback = open(1);
            if (fallback != nullptr && TTF_GlyphIsProvided32(fallback, point) != 0) return fallback;
        }
    }
    return main;
}

// Returns the cached texture of a line, rendering it on first use. m_texts and m_textAge hold the
// same keys, and each entry points at its own node in the list. The pointer is good until a later
// call evicts the entry, so use it at once.
const SdlWindow::TextEntry* SdlWindow::textTexture(const std::string& utf8, const int pixelSize) {
    const std::string key = std::to_string(pixelSize) + "\n" + utf8;
    const auto found = m_texts.find(key);
    if (found != m_texts.end()) {
        // splice moves the node without copying it, so the iterator kept in the entry stays valid.
        m_textAge.splice(m_textAge.begin(), m_textAge, found->second.age);
        return &found->second;
    }
    TTF_Font* const font = fontFor(utf8, pixelSize);
    if (font == nullptr) {
        base::Log::Once("no font", base::LogLevel::Warn, "no font to draw text");
        return nullptr;
    }
    // Rendered in white so that the colour modulation in drawText can give any tint, and one
    // texture serves every colour of the same text.
    SDL_Surface* const rendered =
        TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (rendered == nullptr) return nullptr;
    TextEntry entry;
    entry.texture = SDL_CreateTextureFromSurface(m_renderer, rendered);
    entry.width = rendered->w;
    entry.height = rendered->h;
    SDL_FreeSurface(rendered);
    if (entry.texture == nullptr) return nullptr;
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    // Makes room only once the new texture exists, so a failed render evicts nothing. The list's
    // last key finds the entry to drop, and both containers lose it together.
    if (m_texts.size() >= kMaxCachedTexts) {
        const auto oldest = m_texts.find(m_textAge.back());
        SDL_DestroyTexture(oldest->second.texture);
        m_texts.erase(oldest);
        m_textAge.pop_back();
    }
    m_textAge.push_front(key);
    entry.age = m_textAge.begin();
    return &m_texts.emplace(key, entry).first->second;
}

void SdlWindow::drawText(const std::string& utf8, const float fontSize, const SdlRect box,
                         const SdlTextAlign align, const SdlColor color, const SdlRect* clip,
                         const float rotation) {
    if (utf8.empty() || !(fontSize > 0)) return;
    // Glyphs are rendered at their final pixel size and copied unscaled: size 20 at scale 1.35
    // becomes a 27 pixel font. A resize therefore leads to new cache entries.
    const int pixelSize =
        std::clamp(static_cast<int>(std::lround(fontSize * m_scale)), 1, kMaxFontPixels);
    const TextEntry* const entry = textTexture(utf8, pixelSize);
    if (entry == nullptr) return;
    setClip(clip);
    const SDL_FRect area = toWindow(box);
    float x = area.x;
    // Text wider than the box gives a negative remainder and sticks out equally on both sides;
    // only the clip cuts it.
    if (align == SdlTextAlign::Center) x = area.x + (area.w - entry->width) / 2;
    if (align == SdlTextAlign::Right) x = area.x + area.w - entry->width;
    const SDL_FRect target{x, area.y + (area.h - entry->height) / 2,
                           static_cast<float>(entry->width), static_cast<float>(entry->height)};
    SDL_SetTextureColorMod(entry->texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(entry->texture, color.a);
    if (rotation == 0) {
        SDL_RenderCopyF(m_renderer, entry->texture, nullptr, &target);
        return;
    }
    // Turned about the box's centre, like every other drawn thing.
    const SDL_FPoint pivot{area.x + area.w / 2 - target.x, area.y + area.h / 2 - target.y};
    SDL_RenderCopyExF(m_renderer, entry->texture, nullptr, &target, rotation, &pivot,
                      SDL_FLIP_NONE);
}

float SdlWindow::textWidth(const std::string& utf8, const float fontSize) {
    if (utf8.empty() || !(fontSize > 0)) return 0;
    const int pixelSize = std::clamp(static_cast<int>(std::lround(fontSize)), 1, kMaxFontPixels);
    TTF_Font* const font = fontFor(utf8, pixelSize);
    int w = 0, h = 0;
    // A negative width is the failure signal that SdlTextMetrics::width checks for; zero is a real
    // answer, given for empty text.
    if (font == nullptr || TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return -1;
    // Measured at the design size itself; the small rounding of the size is kept.
    return static_cast<float>(w) * fontSize / static_cast<float>(pixelSize);
}

// Reads the full output, bars included. It has to run before endFrame, because the back buffer's
// content is not defined after presenting.
bool SdlWindow::screenshot(const std::string& pngPath) {
    const int w = pixelWidth(), h = pixelHeight();
    SDL_Surface* const shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (shot == nullptr) return false;
    SDL_RenderSetClipRect(m_renderer, nullptr);
    bool ok = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                   shot->pitch) == 0;
    if (ok) {
        // The read has no meaningful alpha: make the picture opaque.
        for (int y = 0; y < h; ++y) {
            // pitch counts bytes and a row may be padded, so the row address is worked out in
            // bytes before the cast to pixels.
            auto* const row =
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(shot->pixels) + y * shot->pitch);
            for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
        }
        ok = IMG_SavePNG(shot, pngPath.c_str()) == 0;
    }
    if (!ok) base::Log::Error("screenshot failed: %s: %s", pngPath.c_str(), SDL_GetError());
    SDL_FreeSurface(shot);
    return ok;
}

void SdlWindow::endFrame() {
    SDL_RenderPresent(m_renderer);
}

std::vector<SdlInputEvent> SdlWindow::pollEvents() {
    std::vector<SdlInputEvent> events;
    SDL_Event event;
    // Shared by the three mouse cases below to convert the position and queue the event.
    auto touch = [&](const SdlInputEvent::Kind kind, const int wx, const int wy) {
        SdlInputEvent out;
        out.kind = kind;
        windowToDesign(wx, wy, out.x, out.y);
        events.push_back(out);
    };
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
            case SDL_QUIT:
                events.push_back(SdlInputEvent{SdlInputEvent::Kind::Quit, 0, 0});
                break;
            // Back is sent on release because a held key repeats its down event, which would give
            // several.
            case SDL_KEYUP:
                if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK) {
                    events.push_back(SdlInputEvent{SdlInputEvent::Kind::Back, 0, 0});
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // m_touching outlives the call, so a drag can span many frames. It also keeps the
                // sequence whole: moves and ends are reported only after a began.
                if (event.button.button == SDL_BUTTON_LEFT && !m_touching) {
                    m_touching = true;
                    touch(SdlInputEvent::Kind::TouchBegan, event.button.x, event.button.y);
                }
                break;
            case SDL_MOUSEMOTION:
                if (m_touching)
                    touch(SdlInputEvent::Kind::TouchMoved, event.motion.x, event.motion.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT && m_touching) {
                    m_touching = false;
                    touch(SdlInputEvent::Kind::TouchEnded, event.button.x, event.button.y);
                }
                break;
            case SDL_WINDOWEVENT:
                // Applied at once, so mouse events later in the same batch are converted with the
                // new scale.
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) updateScale();
                break;
            default:
                break;
        }
    }
    return events;
}

}  // namespace engine
