#pragma once
// A real window for the engine: draws pictures, filled rectangles and text given
// in design space (1280 x 800 by default, origin bottom left, y up), scaled to
// the window with the aspect kept (bars at the sides). The mouse is the touch,
// Escape (and the Android back key) is back. Pictures are PNG files; a missing
// picture is drawn as a visible placeholder and logged once. Text uses a CJK
// font, with a second font for symbols the first one lacks.
// Runs with SDL_VIDEODRIVER=offscreen (software renderer) for screenshots in CI.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct SdlRect {  // design space: x, y of the bottom-left corner
    float x = 0, y = 0, w = 0, h = 0;
};

struct SdlColor {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

enum class SdlTextAlign { Left, Center, Right };

struct SdlInputEvent {
    enum class Kind { TouchBegan, TouchMoved, TouchEnded, Back, Quit };
    Kind kind = Kind::Quit;
    float x = 0, y = 0;  // design space, for touches
};

class SdlWindow {
public:
    struct Options {
        std::string title = "zevad";
        int designWidth = 1280;
        int designHeight = 800;
        int windowWidth = 1280;
        int windowHeight = 800;
        // Tried in order; the first that opens is the main font, the second the
        // fallback for characters the main one lacks.
        std::vector<std::string> fonts = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                                          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    };

    // Null (with the reason in error) when no window can be made.
    static std::unique_ptr<SdlWindow> open(const Options& options, std::string* error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void beginFrame(SdlColor clear = SdlColor{0, 0, 0, 255});
    // A part of a picture (source in picture pixels, top-left origin; an empty
    // source means the whole picture) into dest, turned clockwise by rotation
    // degrees about its centre, tinted and faded by color. key names the picture
    // for the cache and the log; path is the file ("" when it was not found).
    void drawPicture(const std::string& key, const std::string& path, SdlRect source, SdlRect dest,
                     float rotation = 0, bool flipX = false, bool flipY = false,
                     SdlColor color = {}, const SdlRect* clip = nullptr);
    // The same for a picture made in memory (encoded PNG or JPEG bytes). The
    // decoded picture is kept while the bytes live; new bytes under the same
    // key are decoded again.
    void drawPictureBytes(const std::string& key,
                          const std::shared_ptr<const std::vector<uint8_t>>& bytes, SdlRect source,
                          SdlRect dest, float rotation = 0, bool flipX = false, bool flipY = false,
                          SdlColor color = {}, const SdlRect* clip = nullptr);
    // A rectangle, turned clockwise by rotation degrees about its centre.
    void fillRect(SdlRect rect, SdlColor color, const SdlRect* clip = nullptr, float rotation = 0);
    // One line of text, vertically centred in box (turned about its centre).
    void drawText(const std::string& utf8, float fontSize, SdlRect box, SdlTextAlign align,
                  SdlColor color, const SdlRect* clip = nullptr, float rotation = 0);
    // The width of one line in design units at fontSize (design units), with
    // the font drawText would use; a negative value when no font is open.
    float textWidth(const std::string& utf8, float fontSize);
    // Writes what has been drawn this frame to a PNG; call before endFrame.
    bool screenshot(const std::string& pngPath);
    void endFrame();

    std::vector<SdlInputEvent> pollEvents();
    // Window pixels to design space (the mouse).
    void windowToDesign(int wx, int wy, float& x, float& y) const;
    int pixelWidth() const;
    int pixelHeight() const;

private:
    SdlWindow() = default;
    struct Picture {
        SDL_Texture* texture = nullptr;  // null: missing
        int width = 0, height = 0;
        std::weak_ptr<const std::vector<uint8_t>> bytes;  // made in memory from these
    };
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::list<std::string>::iterator age;
    };

    void updateScale();
    SDL_FRect toWindow(SdlRect rect) const;
    void setClip(const SdlRect* clip);
    const Picture& picture(const std::string& key, const std::string& path);
    const Picture& pictureFromBytes(const std::string& key,
                                    const std::shared_ptr<const std::vector<uint8_t>>& bytes);
    void drawLoaded(const Picture& found, SdlRect source, SdlRect dest, float rotation, bool flipX,
                    bool flipY, SdlColor color, const SdlRect* clip);
    void drawPlaceholder(const SDL_FRect& target);
    TTF_Font* fontFor(const std::string& utf8, int pixelSize);
    const TextEntry* textTexture(const std::string& utf8, int pixelSize);

    Options m_options;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    float m_scale = 1, m_offsetX = 0, m_offsetY = 0;
    bool m_touching = false;
    std::unordered_map<std::string, Picture> m_pictures;
    std::map<std::pair<int, int>, TTF_Font*> m_fonts;  // (font index, size)
    std::vector<std::string> m_fontPaths;              // the fonts that open
    std::unordered_map<std::string, TextEntry> m_texts;
    std::list<std::string> m_textAge;  // most recent first
};

}  // namespace engine
