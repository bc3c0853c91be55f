/*
 * Builds whole pictures out of Canvas calls and saves them as PNG files. A drawing helper makes a
 * canvas of the final size, paints from back to front so that later shapes cover earlier ones, and
 * returns the result of Save. The list of drawing steps is separate: ArtRegistration objects fill
 * it as they are constructed, and RegisteredArt hands it out for reading.
 */
#include "ArtKit.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

Picture NewPicture(const int w, const int h) {
    return std::make_unique<Canvas>(w, h);
}

// Missing folders are created first. A failure there throws, as no error code is passed, while a
// failed write is printed and returns false.
bool Save(const Canvas& canvas, const fs::path& path) {
    fs::create_directories(path.parent_path());
    if (!canvas.savePng(path.string())) {
        std::fprintf(stderr, "zevad-artgen: cannot write %s: %s\n", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

// Shelf packing into a sheet of fixed width; a pixel of space around each frame.
bool WriteSheet(const std::vector<Frame>& frames, const fs::path& folder, const std::string& stem) {
    constexpr int kSheetWidth = 2048;
    constexpr int kPad = 2;
    struct Place {
        int x, y;
    };
    // Positions come first because the sheet's height is known only after the last frame;
    // places[i] belongs to frames[i]. With three frames 1000 wide, two sit at x 2 and 1004, and
    // the third would end past 2048, so it starts a new row at x 2. A frame must be at most 2044
    // wide to fit.
    std::vector<Place> places;
    int x = kPad, y = kPad, rowHeight = 0;
    for (const Frame& frame : frames) {
        if (x + frame.picture->width() + kPad > kSheetWidth) {
            x = kPad;
            y += rowHeight + kPad;
            rowHeight = 0;
        }
        places.push_back(Place{x, y});
        x += frame.picture->width() + kPad;
        rowHeight = std::max(rowHeight, frame.picture->height());
    }
    Canvas sheet(kSheetWidth, y + rowHeight + kPad);
    std::string json = "{\n  \"texture\": \"" + stem + ".png\",\n  \"frames\": {\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        sheet.blit(*frames[i].picture, places[i].x, places[i].y);
        // Names go in unescaped, so they must not contain quotes or backslashes.
        json += "    \"" + frames[i].name + "\": [" + std::to_string(places[i].x) + ", " +
                std::to_string(places[i].y) + ", " + std::to_string(frames[i].picture->width()) +
                ", " + std::to_string(frames[i].picture->height()) + "]" +
                (i + 1 < frames.size() ? ",\n" : "\n");
    }
    json += "  }\n}\n";
    // The picture is saved first because Save creates the folder, which ofstream would not do.
    if (!Save(sheet, folder / (stem + ".png"))) return false;
    std::ofstream out(folder / (stem + ".json"));
    out << json;
    return static_cast<bool>(out);
}

// ---- digit strips: equal cells, one per character from `first` to `last` ----

bool DigitStrip(Fonts& fonts, const fs::path& path, const int cellW, const int cellH,
                const char first, const char last, const Rgba ink, const Rgba outline) {
    const int cells = last - first + 1;
    Canvas strip(cellW * cells, cellH);
    TTF_Font* const font = fonts.bold(static_cast<int>(cellH * 0.9f));
    for (int i = 0; i < cells; ++i) {
        const std::string ch(1, static_cast<char>(first + i));
        const float cx = cellW * (i + 0.5f), cy = cellH / 2.0f;
        // Four copies shifted by 1.5 pixels form the outline, so the ink has to be drawn after
        // them.
        for (const auto& [dx, dy] :
             {std::pair{-1.5f, 0.0f}, {1.5f, 0.0f}, {0.0f, -1.5f}, {0.0f, 1.5f}}) {
            strip.text(font, ch, outline, cx + dx, cy + dy, cellW - 2.0f);
        }
        strip.text(font, ch, ink, cx, cy, cellW - 2.0f);
    }
    return Save(strip, path);
}

// ---- buttons and backgrounds ----

bool ButtonBackground(const fs::path& path, const int w, const int h, const Rgba top,
                      const Rgba bottom, const Rgba edge) {
    Canvas button(w, h);
    button.fillRoundRect(0, 0, w, h, h / 2.5f, edge);
    // Darker lower body with a lighter upper sheen.
    button.fillRoundRect(3, 3, w - 6, h - 6, h / 2.5f - 3, bottom);
    button.fillRoundRect(5, 4, w - 10, (h - 8) / 2.0f, (h - 8) / 4.0f, top);
    return Save(button, path);
}

bool Caption(Fonts& fonts, const fs::path& path, const std::string& text, const Rgba ink,
             const int w, const int h) {
    Canvas caption(w, h);
    TTF_Font* const font = fonts.chinese(static_cast<int>(h * 0.72f));
    for (const auto& [dx, dy] :
         {std::pair{-2.0f, 0.0f}, {2.0f, 0.0f}, {0.0f, -2.0f}, {0.0f, 2.0f}}) {
        caption.text(font, text, Rgba{60, 40, 20, 200}, w / 2.0f + dx, h / 2.0f + dy, w - 6.0f);
    }
    caption.text(font, text, ink, w / 2.0f, h / 2.0f, w - 6.0f);
    return Save(caption, path);
}

bool DialogButton(Fonts& fonts, const fs::path& path, const std::string& text, const bool pressed,
                  const bool confirm) {
    const int w = 200, h = 72;
    Canvas button(w, h);
    const Rgba base = confirm ? Rgba{60, 170, 70, 255} : Rgba{210, 120, 40, 255};
    const Rgba dark{static_cast<Uint8>(base.r * 0.6), static_cast<Uint8>(base.g * 0.6),
                    static_cast<Uint8>(base.b * 0.6), 255};
    button.fillRoundRect(0, 0, w, h, 24, dark);
    // The face is 8 pixels shorter than the button: it covers rows 3 to 67, leaving 5 dark pixels
    // below, and moves down 2 together with the text when pressed.
    button.fillRoundRect(3, pressed ? 5 : 3, w - 6, h - 8, 21, pressed ? dark : base);
    button.text(fonts.chinese(34), text, kWhite, w / 2.0f, h / 2.0f + (pressed ? 2 : 0));
    return Save(button, path);
}

bool HallBackground(const fs::path& path, const Rgba top, const Rgba bottom) {
    Canvas hall(1280, 800);
    hall.verticalGradient(top, bottom);
    // The fixed seed gives the same grain on every run.
    hall.grain(3, 7u);
    hall.vignette(0.4f);
    return Save(hall, path);
}

bool Panel(const fs::path& path, const int w, const int h, const float radius, const Rgba fill,
           const Rgba edge) {
    Canvas panel(w, h);
    panel.fillRoundRect(0, 0, w, h, radius, edge);
    panel.fillRoundRect(2, 2, w - 4, h - 4, std::max(0.0f, radius - 2), fill);
    return Save(panel, path);
}

namespace {
std::vector<std::pair<const char*, ArtDrawer>>& Steps() {
    // A function-local static is built on first use, so registrations from other source files work
    // in whatever order their static objects are constructed.
    static std::vector<std::pair<const char*, ArtDrawer>> steps;
    return steps;
}
}  // namespace

// Keeps the pointer, not a copy of the text, so name must outlive the list, as a string literal
// does.
ArtRegistration::ArtRegistration(const char* const name, const ArtDrawer draw) {
    Steps().emplace_back(name, draw);
}

const std::vector<std::pair<const char*, ArtDrawer>>& RegisteredArt() {
    return Steps();
}
