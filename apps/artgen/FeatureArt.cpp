// The hall feature screens' pictures: the dialog and card backgrounds and
// buttons they share, the mail, task, sign-in, lottery, bag, exchange, arena
// and guide pictures, the prop icons of the bag and the sign-in days, the
// page dots and the falling coin.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ArtKit.h"

namespace {

// Builds the pictures on Canvas objects in fixed pixel coordinates, back to front, and saves them
// at set paths below the output folder. Ellipses, polygons and wedges go through FillShape, which
// samples a shape test and passes the coverage to Plot, which writes straight into the surface.
// Small builders such as Cell, Icon and Stamp return whether saving worked, and the group
// functions combine these results with &=, so one failed save makes the group return false but the
// remaining pictures are still attempted. DrawFeatures makes the shared parts, then runs the
// groups, and is itself reached through the registration at the end.
constexpr float kPi = 3.14159265f;
constexpr Rgba kCream{252, 242, 218, 255};
constexpr Rgba kBrown{118, 64, 22, 255};
constexpr Rgba kDarkBrown{80, 40, 12, 255};
constexpr Rgba kOrange{226, 112, 36, 255};
constexpr Rgba kGreen{62, 168, 72, 255};
constexpr Rgba kBlue{52, 120, 200, 255};
constexpr Rgba kGrey{150, 150, 150, 255};

// Scales the three colour channels and keeps alpha. The factor must stay within 0 to 1 so that the
// products fit a Uint8; fractions are cut off, so kOrange at 0.8 becomes 180, 89, 28.
Rgba Darker(const Rgba c, const float f) {
    return Rgba{static_cast<Uint8>(c.r * f), static_cast<Uint8>(c.g * f),
                static_cast<Uint8>(c.b * f), c.a};
}

// Moves each channel the fraction f of its way to 255, so 0 changes nothing and 1 gives white. A
// channel of 62 at 0.35 becomes 62 + 193 * 0.35, cut to 129. Alpha is kept.
Rgba Lighter(const Rgba c, const float f) {
    auto up = [f](const Uint8 v) { return static_cast<Uint8>(v + (255 - v) * f); };
    return Rgba{up(c.r), up(c.g), up(c.b), c.a};
}

// Source-over of one pixel with a coverage.
void Plot(Canvas& c, const int x, const int y, const Rgba color, const float coverage) {
    // Returning on zero coverage lets FillShape call this for every pixel of its box, and pixels
    // outside the shape keep their value.
    if (x < 0 || y < 0 || x >= c.width() || y >= c.height() || coverage <= 0) return;
    SDL_Surface* const s = c.surface();
    // The pitch counts bytes, so the row offset is added to a byte pointer first; only after the
    // cast does x step in whole 32-bit pixels. The shifts below rely on alpha being in the top
    // byte, then red, green and blue.
    auto* const pixel =
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + x;
    const float sa = color.a / 255.0f * std::min(coverage, 1.0f);
    const float da = ((*pixel >> 24) & 0xFF) / 255.0f;
    // Source alpha plus what the old pixel still contributes. An opaque colour at half coverage on
    // a transparent pixel gives sa = 0.5, da = 0 and oa = 0.5.
    const float oa = sa + da * (1 - sa);
    if (oa <= 0) return;
    // Stored colours are not multiplied by alpha, so the weighted sum is divided by oa. Without
    // that, smoothed edges over transparent areas would turn dark. The lambda reads the old pixel,
    // which must therefore stay unwritten until the three channels are computed.
    auto mix = [&](const Uint8 v, const int shift) {
        const float d = ((*pixel >> shift) & 0xFF) / 255.0f;
        return static_cast<Uint32>(
            std::lround(std::clamp((v / 255.0f * sa + d * da * (1 - sa)) / oa, 0.0f, 1.0f) * 255));
    };
    *pixel = (static_cast<Uint32>(std::lround(oa * 255)) << 24) | (mix(color.r, 16) << 16) |
             (mix(color.g, 8) << 8) | mix(color.b, 0);
}

// Fills what `inside` says, 4 x 4 samples per pixel, within the box.
void FillShape(Canvas& c, const float x0, const float y0, const float x1, const float y1,
               const Rgba color, const std::function<bool(float, float)>& inside) {
    // The box is clipped to the canvas, and the + 1 takes in the last row and column when the
    // shape covers them only partly.
    for (int y = std::max(0, static_cast<int>(y0));
         y < std::min(c.height(), static_cast<int>(y1) + 1); ++y)
        for (int x = std::max(0, static_cast<int>(x0));
             x < std::min(c.width(), static_cast<int>(x1) + 1); ++x) {
            // The samples lie at 1/8, 3/8, 5/8 and 7/8 of the pixel in each direction. If 10 of
            // the 16 are inside, the pixel is drawn with coverage 0.625.
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits += inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4) ? 1 : 0;
            Plot(c, x, y, color, hits / 16.0f);
        }
}

void Ellipse(Canvas& c, const float cx, const float cy, const float rx, const float ry,
             const Rgba color) {
    // Both radii must be above zero because the test divides by them.
    FillShape(c, cx - rx, cy - ry, cx + rx, cy + ry, color, [=](const float x, const float y) {
        const float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1;
    });
}

void Polygon(Canvas& c, const std::vector<std::pair<float, float>>& points, const Rgba color) {
    // The inverted start values are replaced by the first point. With an empty list they remain,
    // FillShape visits no pixel, and the test below, which needs at least one point, never runs.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& [x, y] : points) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    FillShape(c, x0, y0, x1, y1, color, [&](const float x, const float y) {
        bool in = false;
        // Counts the edges crossed by a ray to the right of the sample; an odd count means inside.
        // Starting j at the last point closes the outline. The first condition skips horizontal
        // edges, so the division by yj - yi never meets zero, and it counts a corner shared by two
        // edges consistently.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const auto [xi, yi] = points[i];
            const auto [xj, yj] = points[j];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    });
}

// A pie wedge round an angle (degrees clockwise from the top), half as wide each way.
void Wedge(Canvas& c, const float cx, const float cy, const float r, const float centre,
           const float half, const Rgba color) {
    FillShape(c, cx - r, cy - r, cx + r, cy + r, color, [=](const float x, const float y) {
        const float dx = x - cx, dy = y - cy;
        if (dx * dx + dy * dy > r * r) return false;
        // Passing dx and -dy in this order puts 0 degrees at the top and makes angles grow
        // clockwise, because y points down. A sample straight to the right gives 90.
        const float a = std::atan2(dx, -dy) * 180 / kPi;
        // The remainder brings the difference into -180 to 180, so a wedge may cross the point
        // where the angle wraps. With centre 330 and a = -35 the difference of -365 becomes -5,
        // and the sample is 5 degrees off.
        const float off = std::fabs(std::remainder(a - centre, 360.0f));
        return off <= half;
    });
}

void Outlined(Canvas& c, TTF_Font* font, const std::string& text, const Rgba ink, const Rgba edge,
              const float cx, const float cy, const float maxWidth = 0) {
    // Four copies in the edge colour, each shifted by 2 pixels, form the outline, and the ink goes
    // on last. The copies share maxWidth with the final text so that they shrink by the same
    // amount.
    for (const auto& [dx, dy] : {std::pair{-2.0f, 0.0f}, {2.0f, 0.0f}, {0.0f, -2.0f}, {0.0f, 2.0f}})
        c.text(font, text, edge, cx + dx, cy + dy, maxWidth);
    c.text(font, text, ink, cx, cy, maxWidth);
}

// ---- shared dialog parts

bool DialogBackground(const fs::path& path, const int w, const int h) {
    Canvas c(w, h);
    c.fillRoundRect(0, 0, w, h, 30, kDarkBrown);
    c.fillRoundRect(6, 6, w - 12, h - 12, 26, Rgba{214, 150, 70, 255});
    c.fillRoundRect(14, 14, w - 28, h - 28, 22, kCream);
    c.fillRoundRect(14, 14, w - 28, 84, 22, Rgba{196, 78, 38, 255});
    // This sharp-cornered strip covers the rounded lower corners of the title bar. Both end at y =
    // 98, so only the top corners stay round.
    c.fillRoundRect(14, 60, w - 28, 38, 0, Rgba{196, 78, 38, 255});
    c.fillRoundRect(14, 20, w - 28, 20, 10, Rgba{222, 110, 60, 255});
    c.fillRoundRect(40, 104, w - 80, 3, 1, Rgba{226, 196, 150, 255});
    // The fixed seed gives the same grain on each run.
    c.grain(2, 11u);
    return Save(c, path);
}

bool Cell(const fs::path& path, const int w, const int h, const Rgba fill, const Rgba edge) {
    Canvas c(w, h);
    c.fillRoundRect(0, 0, w, h, 18, edge);
    c.fillRoundRect(3, 3, w - 6, h - 6, 15, fill);
    c.fillRoundRect(6, 5, w - 12, 10, 5, Lighter(fill, 0.4f));
    return Save(c, path);
}

bool Button(const fs::path& path, const int w, const int h, const Rgba base, const bool pressed) {
    const Rgba body = pressed ? Darker(base, 0.8f) : base;
    // The last colour is derived from base rather than body, so it is the same in both states
    // while the other two darken when pressed.
    return ButtonBackground(path, w, h, Lighter(body, 0.35f), body, Darker(base, 0.55f));
}

bool HelpButton(Fonts& fonts, const fs::path& path, const bool pressed) {
    Canvas c(40, 40);
    c.fillCircle(20, 20, 19, kDarkBrown);
    c.fillCircle(20, 20, 16, pressed ? Darker(kOrange, 0.8f) : kOrange);
    c.text(fonts.bold(24), "?", kWhite, 20, 20);
    return Save(c, path);
}

bool Coin(const fs::path& path, const int size, const float squash = 1) {
    Canvas c(size, size);
    const float r = size / 2.0f - 1;
    // Squash narrows only the horizontal radii, which makes the coin look turned. The lower limits
    // keep a very thin coin visible and its radius above zero for Ellipse.
    Ellipse(c, size / 2.0f, size / 2.0f, std::max(1.5f, r * squash), r, Rgba{170, 110, 10, 255});
    Ellipse(c, size / 2.0f, size / 2.0f, std::max(1.0f, (r - 3) * squash), r - 3, kGold);
    // The bright centre is left out once the coin is narrow. It also needs a size above 20, as its
    // radius is r - 9; at size 36 the three radii are 17, 14 and 8.
    if (squash > 0.35f)
        Ellipse(c, size / 2.0f, size / 2.0f, std::max(1.0f, (r - 9) * squash), r - 9,
                Rgba{250, 214, 90, 255});
    return Save(c, path);
}

bool Diamond(const fs::path& path, const int size) {
    Canvas c(size, size);
    const float s = static_cast<float>(size);
    // Points are fractions of the size, so the gem scales with it. The lighter triangle drawn next
    // shares the height of the widest line, 0.38, and reads as the front facet.
    Polygon(c,
            {{s * 0.5f, s * 0.95f},
             {s * 0.05f, s * 0.38f},
             {s * 0.25f, s * 0.1f},
             {s * 0.75f, s * 0.1f},
             {s * 0.95f, s * 0.38f}},
            Rgba{40, 140, 220, 255});
    Polygon(c, {{s * 0.5f, s * 0.85f}, {s * 0.2f, s * 0.38f}, {s * 0.8f, s * 0.38f}},
            Rgba{130, 210, 255, 255});
    return Save(c, path);
}

bool Badge(Fonts& fonts, const fs::path& path, const std::string& text, const Rgba color) {
    Canvas c(70, 40);
    c.fillRoundRect(0, 0, 70, 40, 12, Darker(color, 0.6f));
    c.fillRoundRect(2, 2, 66, 36, 10, color);
    c.text(fonts.chinese(22), text, kWhite, 35, 20, 64);
    return Save(c, path);
}

// ---- prop and goods icons

bool Icon(Fonts& fonts, const fs::path& path, const Rgba color, const std::string& glyph,
          const std::string& label = "") {
    Canvas c(100, 100);
    c.fillRoundRect(4, 4, 92, 92, 22, Darker(color, 0.6f));
    c.fillRoundRect(7, 7, 86, 86, 19, color);
    c.fillRoundRect(12, 10, 76, 26, 12, Lighter(color, 0.35f));
    // Without a label the glyph is larger and sits near the middle, at y = 52. With one it shrinks
    // to 38 and moves up to 44, making room for the label at 78.
    Outlined(c, fonts.chinese(label.empty() ? 46 : 38), glyph, kWhite, Darker(color, 0.5f), 50,
             label.empty() ? 52 : 44, 84);
    if (!label.empty()) c.text(fonts.chinese(20), label, kWhite, 50, 78, 84);
    return Save(c, path);
}

bool Egg(const fs::path& path) {
    Canvas c(100, 100);
    Ellipse(c, 50, 54, 32, 40, Rgba{200, 60, 120, 255});
    Ellipse(c, 50, 54, 28, 36, Rgba{255, 120, 170, 255});
    // The stripes start at y = 40, 56 and 72. Running from x = 24 to 76 keeps even the lowest
    // within the outer ellipse.
    for (int i = 0; i < 3; ++i)
        c.fillRoundRect(24, 40 + i * 16.0f, 52, 5, 2, i == 1 ? kGold : Rgba{120, 200, 255, 255});
    Ellipse(c, 40, 32, 8, 5, Rgba{255, 230, 240, 200});
    return Save(c, path);
}

bool Goods(Fonts& fonts, const fs::path& path, const Rgba color, const std::string& name,
           const std::string& big) {
    Canvas c(150, 110);
    c.fillRoundRect(5, 5, 140, 100, 16, Darker(color, 0.6f));
    c.fillRoundRect(8, 8, 134, 94, 14, color);
    Outlined(c, fonts.chinese(40), big, kWhite, Darker(color, 0.5f), 75, 46, 126);
    c.text(fonts.chinese(22), name, kWhite, 75, 86, 126);
    return Save(c, path);
}

bool DrawProps(Fonts& fonts, const fs::path& out) {
    const fs::path p = out / "propIcon";
    bool ok = true;
    ok &= Icon(fonts, p / "sprGoodsIcon05.png", Rgba{220, 70, 60, 255}, "体", "体力");
    ok &= Icon(fonts, p / "sprGoodsIcon16.png", Rgba{30, 90, 160, 255}, "周", "记牌器");
    ok &= Icon(fonts, p / "sprGoodsIcon17.png", Rgba{50, 120, 70, 255}, "月", "免赔卡");
    ok &= Icon(fonts, p / "sprGoodsIcon20.png", Rgba{90, 100, 180, 255}, "名", "改名卡");
    ok &= Egg(out / "res/Activity/activity/menuIcon3.png");
    const fs::path e = out / "res/Hall/exchange";
    // The amount supplies both the file name and the large text, so adding a value here adds a
    // complete picture.
    for (const int yuan : {10, 30, 50, 100})
        ok &= Goods(fonts, e / ("phoneCredit" + std::to_string(yuan) + ".png"),
                    Rgba{40, 150, 210, 255}, "手机话费", std::to_string(yuan) + "元");
    ok &= Goods(fonts, e / "goldSmall.png", Rgba{214, 150, 30, 255}, "金币", "1万");
    ok &= Goods(fonts, e / "goldLarge.png", Rgba{200, 120, 20, 255}, "金币", "10万");
    ok &= Goods(fonts, e / "earphone.png", Rgba{90, 90, 110, 255}, "蓝牙耳机", "耳机");
    ok &= Goods(fonts, e / "powerBank.png", Rgba{60, 140, 100, 255}, "移动电源", "充电宝");
    ok &= Goods(fonts, e / "smartPhone.png", Rgba{50, 60, 90, 255}, "智能手机", "手机");
    return ok;
}

// ---- mail and tasks

bool Envelope(const fs::path& path, const bool opened) {
    Canvas c(110, 80);
    const Rgba paper = opened ? Rgba{240, 230, 206, 255} : Rgba{255, 246, 220, 255};
    c.fillRoundRect(4, 16, 102, 60, 8, kBrown);
    c.fillRoundRect(6, 18, 98, 56, 6, paper);
    if (opened) {
        // The open flap points up to y = 2 and is drawn before the letter, which has to lie over
        // it. The closed flap points down to y = 52, with the seal on its tip.
        Polygon(c, {{6, 20}, {55, 2}, {104, 20}}, Darker(paper, 0.9f));
        c.fillRoundRect(22, 10, 66, 30, 4, kWhite);
        for (int i = 0; i < 3; ++i) c.fillRoundRect(28, 16 + i * 7.0f, 54, 2, 1, kGrey);
    } else {
        Polygon(c, {{6, 20}, {55, 52}, {104, 20}}, Darker(paper, 0.88f));
        c.fillCircle(55, 48, 9, Rgba{200, 40, 40, 255});
    }
    return Save(c, path);
}

bool GiftBox(const fs::path& path, const bool taken) {
    Canvas c(90, 90);
    const Rgba box = taken ? kGrey : Rgba{210, 50, 60, 255};
    c.fillRoundRect(12, 36, 66, 48, 6, Darker(box, 0.7f));
    c.fillRoundRect(14, 38, 62, 44, 5, box);
    c.fillRoundRect(8, 26, 74, 16, 5, Lighter(box, 0.2f));
    c.fillRoundRect(40, 26, 10, 58, 2, taken ? Rgba{200, 200, 200, 255} : kGold);
    Ellipse(c, 34, 20, 12, 8, taken ? Rgba{200, 200, 200, 255} : kGold);
    Ellipse(c, 56, 20, 12, 8, taken ? Rgba{200, 200, 200, 255} : kGold);
    // The tick comes last so that it lies over the ribbon. Its six points follow the outline of
    // the mark in order, as Polygon joins neighbours in the list.
    if (taken) {
        Polygon(c, {{26, 54}, {38, 68}, {66, 38}, {70, 44}, {38, 78}, {20, 60}}, kGreen);
    }
    return Save(c, path);
}

bool Flag(const fs::path& path, const Rgba color) {
    Canvas c(110, 110);
    // Plate and rim are derived from the flag's colour, so one argument restyles the whole
    // picture.
    c.fillCircle(55, 55, 52, Darker(color, 0.5f));
    c.fillCircle(55, 55, 48, Lighter(color, 0.75f));
    c.fillRoundRect(30, 20, 6, 72, 3, kBrown);
    Polygon(c, {{36, 22}, {86, 34}, {36, 58}}, color);
    return Save(c, path);
}

bool DrawMailTask(Fonts& fonts, const fs::path& out) {
    const fs::path m = out / "res/Hall/mail";
    const fs::path t = out / "res/Hall/task";
    bool ok = true;
    ok &= Envelope(m / "sprMailUnread.png", false);
    ok &= Envelope(m / "sprMailRead.png", true);
    ok &= GiftBox(m / "sprAttachWaiting.png", false);
    ok &= GiftBox(m / "sprAttachTaken.png", true);
    {
        // The block ends this canvas once it is saved and frees the name c for other pictures.
        Canvas c(220, 160);
        c.fillRoundRect(20, 40, 180, 110, 14, Rgba{210, 190, 160, 255});
        c.fillRoundRect(24, 44, 172, 102, 12, Rgba{246, 236, 214, 255});
        Polygon(c, {{24, 48}, {110, 110}, {196, 48}}, Rgba{226, 212, 186, 255});
        c.text(fonts.bold(40), "z", kGrey, 180, 28);
        c.text(fonts.bold(28), "z", kGrey, 200, 10);
        ok &= Save(c, m / "sprNoMail.png");
    }
    ok &= Flag(t / "sprTaskFlag1.png", Rgba{210, 60, 50, 255});
    ok &= Flag(t / "sprTaskFlag2.png", kBlue);
    ok &= DigitStrip(fonts, t / "sprTaskNum.png", 17, 28, '0', ':', Rgba{255, 230, 120, 255},
                     Rgba{120, 60, 10, 255});
    ok &= Cell(t / "sprProgressBg.png", 200, 48, Rgba{110, 70, 40, 255}, kDarkBrown);
    return ok;
}

// ---- sign-in

bool Stamp(Fonts& fonts, const fs::path& path, const std::string& text, const Rgba color,
           const int w, const int h) {
    Canvas c(w, h);
    // A radius of half the height gives fully round ends. The inner shape is 6 lower and its
    // radius 3 smaller, again exactly half its height, so the rim stays 3 pixels wide all round.
    c.fillRoundRect(0, 0, w, h, h / 2.0f, Darker(color, 0.6f));
    c.fillRoundRect(3, 3, w - 6, h - 6, h / 2.0f - 3, color);
    c.text(fonts.chinese(static_cast<int>(h * 0.5f)), text, kWhite, w / 2.0f, h / 2.0f, w - 10.0f);
    return Save(c, path);
}

bool DrawSign(Fonts& fonts, const fs::path& out) {
    const fs::path s = out / "res/Hall/sign";
    bool ok = true;
    {
        Canvas c(230, 190);
        c.fillRoundRect(0, 0, 230, 190, 20, kBrown);
        c.fillRoundRect(4, 4, 222, 182, 17, Rgba{255, 238, 200, 255});
        c.fillRoundRect(4, 4, 222, 44, 17, Rgba{214, 96, 46, 255});
        // Squares off the lower corners of the heading, as in DialogBackground; both shapes end at
        // y = 48.
        c.fillRoundRect(4, 30, 222, 18, 0, Rgba{214, 96, 46, 255});
        ok &= Save(c, s / "sprSignDay.png");
    }
    {
        Canvas c(250, 210);
        // Ten rectangles share one centre and overlap, so the glow grows stronger inwards. The
        // largest, i = 10, fills the canvas with alpha 13; the smallest, i = 1, starts at 9, 9
        // with alpha 130. The 10-pixel margin surrounds an area of 230 x 190, the size of
        // sprSignDay.png.
        for (int i = 10; i >= 1; --i)
            c.fillRoundRect(10.0f - i, 10.0f - i, 230.0f + 2 * i, 190.0f + 2 * i, 24,
                            Rgba{255, 220, 80, static_cast<Uint8>(26 * (11 - i) / 2)});
        ok &= Save(c, s / "sprSignLight.png");
    }
    ok &= Stamp(fonts, s / "sprReceive.png", "点击领取", kGreen, 140, 48);
    {
        Canvas c(120, 120);
        // The discs are partly transparent, so what lies under the stamp shows through, while the
        // text on top is opaque.
        c.fillCircle(60, 60, 56, Rgba{200, 40, 40, 200});
        c.fillCircle(60, 60, 48, Rgba{255, 255, 255, 60});
        c.fillCircle(60, 60, 44, Rgba{200, 40, 40, 170});
        Outlined(c, fonts.chinese(30), "已领取", kWhite, Rgba{140, 20, 20, 255}, 60, 60);
        ok &= Save(c, s / "sprReceived.png");
    }
    ok &= Stamp(fonts, s / "sprTomorrow.png", "明日可领", kBlue, 110, 40);
    for (const int m : {2, 5, 10}) {
        Canvas c(64, 64);
        c.fillCircle(32, 32, 30, Rgba{160, 20, 20, 255});
        c.fillCircle(32, 32, 26, Rgba{236, 60, 40, 255});
        Outlined(c, fonts.bold(26), "x" + std::to_string(m), kGold, Rgba{120, 10, 10, 255}, 32, 32,
                 56);
        ok &= Save(c, s / ("sprMultiple" + std::to_string(m) + ".png"));
    }
    return ok;
}

// ---- lottery

bool DrawLottery(Fonts& fonts, const fs::path& out) {
    const fs::path l = out / "res/Hall/lottery";
    bool ok = true;
    {
        // Sector s (1 to 12) is centred (s - 1) x 30 degrees clockwise from the top.
        const int size = 460;
        const float cx = size / 2.0f, cy = size / 2.0f;
        Canvas c(size, size);
        c.fillCircle(cx, cy, 229, Rgba{120, 40, 10, 255});
        c.fillCircle(cx, cy, 220, kGold);
        // The service's sectors, in order (its seed table).
        const char* const labels[12] = {"1000金币", "5000金币", "1话费券",   "2000金币",
                                        "翻倍卡×2", "2万金币",  "1彩蛋",     "500金币",
                                        "1宝券",    "记牌器",   "100万金币", "10钻石"};
        for (int s = 0; s < 12; ++s) {
            // Colours alternate by parity. Twelve is even, so the last sector also differs from
            // the first, and the text colour below uses the same test to keep its contrast.
            const Rgba fill = s % 2 == 0 ? Rgba{236, 70, 50, 255} : Rgba{255, 236, 190, 255};
            // Fifteen degrees to each side of centres 30 degrees apart makes the wedges meet
            // without gaps. Their radius of 208 leaves the gold disc visible as a ring out to 220.
            Wedge(c, cx, cy, 208, s * 30.0f, 15, fill);
        }
        // Labels need a second loop after the last wedge. They may be 90 pixels wide, but a sector
        // is only about 78 across at radius 150, so a wedge drawn later could cover the end of its
        // neighbour's text.
        for (int s = 0; s < 12; ++s) {
            const float a = s * 30.0f * kPi / 180;
            // Sine for x and minus cosine for y match the angles used by Wedge. Sector index 0 has
            // its label at (230, 80), and index 3, at 90 degrees, at (380, 230).
            const float tx = cx + std::sin(a) * 150, ty = cy - std::cos(a) * 150;
            c.text(fonts.chinese(22), labels[s], s % 2 == 0 ? kWhite : Rgba{180, 50, 20, 255}, tx,
                   ty, 90);
        }
        // The 24 bulbs sit at radius 214, the middle of the gold ring, and with a radius of 4 they
        // stay inside it.
        for (int i = 0; i < 24; ++i) {
            const float a = i * 15.0f * kPi / 180;
            c.fillCircle(cx + std::sin(a) * 214, cy - std::cos(a) * 214, 4,
                         i % 2 == 0 ? kWhite : Rgba{255, 240, 120, 255});
        }
        ok &= Save(c, l / "sprWheel.png");
    }
    {
        // The pointer over the wheel's top, on a picture of the wheel's size.
        Canvas c(460, 460);
        // The tip at x = 230 is the wheel's centre line. It reaches down to y = 56, past the start
        // of the wedges at y = 22, so it points into the top sector when both pictures share an
        // origin.
        Polygon(c, {{206, 0}, {254, 0}, {230, 56}}, Rgba{120, 20, 10, 255});
        Polygon(c, {{212, 4}, {248, 4}, {230, 48}}, kGold);
        ok &= Save(c, l / "sprPointer.png");
    }
    for (const bool pressed : {false, true}) {
        Canvas c(130, 130);
        c.fillCircle(65, 65, 63, Rgba{120, 20, 10, 255});
        c.fillCircle(65, 65, 57, pressed ? Rgba{190, 40, 30, 255} : Rgba{230, 60, 40, 255});
        c.fillCircle(65, 56, 44, Rgba{255, 255, 255, 40});
        // Pressing darkens the disc and lowers the text by 2 pixels.
        Outlined(c, fonts.chinese(38), "抽奖", kGold, Rgba{120, 20, 10, 255}, 65,
                 65 + (pressed ? 2 : 0));
        ok &= Save(c, l / (pressed ? "btnStart2.png" : "btnStart1.png"));
    }
    return ok;
}

// ---- arena and rankings

bool Medal(Fonts& fonts, const fs::path& path, const int rank) {
    const Rgba colors[] = {kGold, Rgba{200, 200, 210, 255}, Rgba{205, 127, 50, 255}};
    // The rank must be 1 to 3, as it selects gold, silver or bronze by index.
    const Rgba color = colors[rank - 1];
    Canvas c(60, 60);
    // The ribbons are drawn before the disc, which starts at y = 17 and hides their ends at y =
    // 24.
    Polygon(c, {{16, 0}, {28, 0}, {34, 24}, {22, 24}}, Rgba{200, 40, 40, 255});
    Polygon(c, {{44, 0}, {32, 0}, {26, 24}, {38, 24}}, Rgba{40, 90, 200, 255});
    c.fillCircle(30, 38, 21, Darker(color, 0.6f));
    c.fillCircle(30, 38, 17, color);
    Outlined(c, fonts.bold(22), std::to_string(rank), kWhite, Darker(color, 0.5f), 30, 38);
    return Save(c, path);
}

bool DrawArena(Fonts& fonts, const fs::path& out) {
    const fs::path r = out / "res/Hall/rank";
    const fs::path a = out / "res/Hall/arena";
    bool ok = true;
    for (int rank = 1; rank <= 3; ++rank)
        ok &= Medal(fonts, r / ("sprRankingNum" + std::to_string(rank) + ".png"), rank);
    {
        Canvas c(80, 80);
        c.fillCircle(40, 40, 38, Rgba{110, 50, 160, 255});
        c.fillCircle(40, 40, 33, Rgba{160, 90, 210, 255});
        Outlined(c, fonts.chinese(36), "竞", kGold, Rgba{80, 20, 110, 255}, 40, 40);
        ok &= Save(c, r / "rankIcon21.png");
    }
    ok &= Icon(fonts, r / "baoIcon.png", Rgba{200, 60, 60, 255}, "宝");
    {
        Canvas c(1280, 680);
        c.verticalGradient(Rgba{40, 60, 120, 255}, Rgba{20, 24, 60, 255});
        c.grain(3, 5u);
        c.vignette(0.35f);
        // The gold line follows the grain and the vignette so that neither changes its colour.
        c.fillRoundRect(0, 0, 1280, 6, 0, kGold);
        ok &= Save(c, a / "sprArenaBg.png");
    }
    for (const bool front : {false, true}) {
        Canvas c(56, 56);
        const Rgba color = front ? Rgba{240, 70, 60, 255} : Rgba{110, 110, 110, 255};
        // Two circles and a triangle form the heart. Both states use the same outline, so the
        // front picture covers the back one exactly when laid over it.
        c.fillCircle(19, 22, 15, color);
        c.fillCircle(37, 22, 15, color);
        Polygon(c, {{5, 27}, {51, 27}, {28, 52}}, color);
        ok &= Save(c, a / (front ? "sprStaminaFront.png" : "sprStaminaBack.png"));
    }
    ok &= Cell(a / "sprTimeTrack.png", 520, 36, Rgba{50, 40, 30, 255}, kDarkBrown);
    {
        // The bar is 4 narrower and 6 lower than the track, which leaves the track's edge visible
        // when the bar is centred on it.
        Canvas c(516, 30);
        c.fillRoundRect(0, 0, 516, 30, 14, Rgba{70, 170, 60, 255});
        c.fillRoundRect(4, 3, 508, 10, 5, Rgba{150, 230, 120, 255});
        ok &= Save(c, a / "sprTimeBar.png");
    }
    return ok;
}

// ---- exchange, guide, pages, coins

bool DrawExchangeGuide(Fonts& fonts, const fs::path& out) {
    const fs::path e = out / "res/Hall/exchange";
    bool ok = true;
    ok &= Badge(fonts, e / "exchangeIcon1.png", "热门", Rgba{220, 50, 40, 255});
    ok &= Badge(fonts, e / "exchangeIcon2.png", "可兑换", kGreen);
    ok &= Badge(fonts, out / "res/Hall/shop/topIcon1.png", "推荐", kOrange);
    {
        Canvas c(20, 20);
        ok &= Save(c, e / "exchangeTitle2.png");
        // The marked state has the same 20 x 20 size as the picture saved just before, on which
        // nothing is drawn, so exchanging them does not move the layout.
        Canvas dot(20, 20);
        dot.fillCircle(10, 10, 8, Rgba{230, 40, 40, 255});
        ok &= Save(dot, e / "exchangeTitle3.png");
    }
    {
        Canvas c(140, 52);
        c.fillRoundRect(0, 0, 140, 52, 20, Rgba{110, 110, 110, 255});
        c.fillRoundRect(3, 3, 134, 46, 17, Rgba{170, 170, 170, 255});
        ok &= Save(c, e / "menuExExchange3.png");
    }
    {
        Canvas c(180, 60);
        c.fillRoundRect(0, 0, 180, 60, 16, Rgba{255, 210, 120, 255});
        c.fillRoundRect(4, 4, 172, 52, 13, Rgba{255, 236, 180, 255});
        ok &= Save(c, out / "res/public/sprCommonDlgBottom1.png");
    }
    const fs::path g = out / "res/Guide";
    const std::pair<const char*, const char*> tips[] = {
        {"sprGuideTips3.png", "点击这里，用彩蛋兑换心仪的奖品！"},
        {"sprGuideTips4.png", "话费券攒够了，就能兑换手机话费哦！"}};
    for (const auto& [file, text] : tips) {
        Canvas c(620, 160);
        c.fillRoundRect(0, 0, 620, 140, 40, kDarkBrown);
        c.fillRoundRect(4, 4, 612, 132, 36, Rgba{255, 250, 230, 255});
        // The tail begins at y = 136, where the light inner panel ends, and overlaps the dark rim
        // so that no seam shows. It uses the 20 rows the canvas has below the bubble, which is why
        // the text is centred at 70 and not at 80.
        Polygon(c, {{280, 136}, {340, 136}, {310, 160}}, kDarkBrown);
        c.text(fonts.chinese(32), text, kBrown, 310, 70, 580);
        ok &= Save(c, g / file);
    }
    {
        Canvas c(200, 260);
        c.fillRoundRect(40, 130, 120, 130, 40, Rgba{230, 90, 80, 255});
        // Hair comes before the face. Both circles end at y = 152, but the hair is larger and
        // higher, so it shows only above and beside the face.
        c.fillCircle(100, 90, 62, Rgba{60, 30, 20, 255});
        c.fillCircle(100, 100, 52, Rgba{255, 224, 196, 255});
        c.fillCircle(80, 96, 6, kDarkBrown);
        c.fillCircle(120, 96, 6, kDarkBrown);
        c.fillRoundRect(84, 122, 32, 6, 3, Rgba{210, 80, 80, 255});
        ok &= Save(c, g / "sprGuideGirl.png");
    }
    return ok;
}

bool DrawFeatures(Fonts& fonts, const fs::path& out) {
    const fs::path f = out / "res/Hall/feature";
    bool ok = true;
    ok &= DialogBackground(f / "sprDialogBg.png", 1160, 680);
    ok &= DialogBackground(f / "sprTipBg.png", 800, 440);
    ok &= Cell(f / "sprCellBg.png", 64, 64, Rgba{255, 248, 232, 255}, Rgba{214, 170, 110, 255});
    ok &= Cell(f / "sprRowBg.png", 32, 32, Rgba{250, 238, 214, 255}, Rgba{226, 196, 150, 255});
    ok &= Cell(f / "sprLabelBg.png", 260, 50, Rgba{120, 60, 30, 255}, kDarkBrown);
    for (const bool pressed : {false, true}) {
        // The suffix 1 marks the normal picture and 2 the pressed one, for each button made in
        // this loop.
        const std::string n = pressed ? "2.png" : "1.png";
        ok &= Button(f / ("btnGreen" + n), 200, 68, kGreen, pressed);
        ok &= Button(f / ("btnOrange" + n), 200, 68, kOrange, pressed);
        ok &= Button(f / ("btnSmallGreen" + n), 140, 52, kGreen, pressed);
        ok &= Button(f / ("btnSmallOrange" + n), 140, 52, kOrange, pressed);
        ok &= Button(f / ("btnTab" + n), 170, 52, Rgba{180, 110, 50, 255}, pressed);
        ok &= HelpButton(fonts, f / ("btnHelp" + n), pressed);
    }
    {
        Canvas frame(170, 170);
        // Only the outline is drawn, so the middle stays free for the item being framed.
        frame.strokeRoundRect(2, 2, 166, 166, 24, 6, Rgba{255, 190, 40, 255});
        ok &= Save(frame, f / "sprSelectFrame.png");
    }
    ok &= Cell(f / "sprFieldBg.png", 40, 40, kWhite, Rgba{200, 160, 110, 255});
    ok &= Cell(f / "sprRowSelected.png", 32, 32, Rgba{255, 226, 150, 160}, Rgba{236, 150, 40, 255});
    const fs::path set = out / "res/Hall/setting";
    ok &= Cell(set / "sprSliderTrack.png", 400, 20, Rgba{120, 90, 60, 255}, kDarkBrown);
    {
        // The fill is 4 pixels smaller than the 400 x 20 track in both directions, leaving a rim
        // of 2 when centred.
        Canvas fill(396, 16);
        fill.fillRoundRect(0, 0, 396, 16, 8, Rgba{250, 170, 40, 255});
        fill.fillRoundRect(3, 2, 390, 5, 2, Rgba{255, 220, 130, 255});
        ok &= Save(fill, set / "sprSliderFill.png");
    }
    {
        Canvas thumb(44, 44);
        thumb.fillCircle(22, 22, 21, kDarkBrown);
        thumb.fillCircle(22, 22, 17, Rgba{255, 236, 190, 255});
        thumb.fillCircle(22, 22, 8, kOrange);
        ok &= Save(thumb, set / "sprSliderThumb.png");
    }
    ok &= Coin(f / "sprCoin.png", 36);
    ok &= Diamond(f / "sprDiamond.png", 36);
    // The groups depend on neither each other nor the pictures above; they share only the fonts
    // and the output folder.
    ok &= DrawProps(fonts, out);
    ok &= DrawMailTask(fonts, out);
    ok &= DrawSign(fonts, out);
    ok &= DrawLottery(fonts, out);
    ok &= DrawArena(fonts, out);
    ok &= DrawExchangeGuide(fonts, out);
    return ok;
}

const ArtRegistration kArt{"features", &DrawFeatures};

}  // namespace
