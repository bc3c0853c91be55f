// The bridge's pictures: the purchase confirmation dialog, the avatars and
// their round mask, the gender and identity badges, the title badges and
// their star.

#include <cmath>
#include <string>

#include "ArtKit.h"

namespace {

constexpr Rgba kCream{255, 244, 214, 255};
constexpr Rgba kBrown{120, 66, 20, 255};

// Results are joined with &=, which does not short-circuit, so a picture that fails to save does
// not keep the later ones from being drawn.
bool ConfirmDialog(Fonts& fonts, const fs::path& out) {
    bool ok = true;
    ok &= Panel(out / "Hall/ConfirmBuy/sprConfirmBg.png", 860, 500, 36, kCream, kBrown);
    Canvas ribbon(420, 72);
    ribbon.fillRoundRect(0, 0, 420, 72, 30, Rgba{150, 40, 30, 255});
    // The lighter body is inset 4 pixels at the top and sides but ends 8 above the bottom, which
    // makes the rim thicker below.
    ribbon.fillRoundRect(4, 4, 412, 60, 26, Rgba{206, 70, 46, 255});
    ok &= Save(ribbon, out / "Hall/ConfirmBuy/sprConfirmTitleBg.png");
    ok &= DialogButton(fonts, out / "Hall/ConfirmBuy/btnPay1.png", "确定", false, true);
    ok &= DialogButton(fonts, out / "Hall/ConfirmBuy/btnPay2.png", "确定", true, true);
    for (const bool pressed : {false, true}) {
        Canvas close(64, 64);
        close.fillCircle(32, 32, 31, kBrown);
        close.fillCircle(32, 32, 27, pressed ? Rgba{170, 60, 40, 255} : Rgba{220, 90, 60, 255});
        close.text(fonts.bold(34), "\u00d7", kWhite, 32, 31);
        ok &= Save(close, out / (pressed ? "Hall/ConfirmBuy/btnClose2.png"
                                         : "Hall/ConfirmBuy/btnClose1.png"));
    }
    return ok;
}

// A head and shoulders on a round coloured ground.
bool Avatar(const fs::path& path, const Rgba ground, const Rgba hair, const bool longHair) {
    const int size = 150;
    Canvas c(size, size);
    // Painted from back to front: the long hair has to come before the face and the fringe after
    // it, or the wrong one would be hidden.
    c.fillRoundRect(0, 0, size, size, 18, ground);
    const Rgba skin{250, 214, 180, 255};
    // The centre lies on the bottom edge, so only the upper half of the circle shows, from row 98
    // down.
    c.fillCircle(75, 150, 52, Rgba{60, 90, 150, 255});  // shoulders
    // Reaches 7 pixels beyond the face on each side and down to row 122, over the shoulders.
    if (longHair) c.fillRoundRect(36, 38, 78, 84, 34, hair);
    c.fillCircle(75, 64, 32, skin);
    c.fillRoundRect(42, 30, 66, 26, 13, hair);  // fringe
    c.fillCircle(63, 66, 4, kBlack);
    c.fillCircle(87, 66, 4, kBlack);
    c.fillRoundRect(66, 80, 18, 5, 2, Rgba{200, 90, 90, 255});
    return Save(c, path);
}

bool Avatars(Fonts&, const fs::path& out) {
    bool ok = true;
    const Rgba grounds[] = {
        {250, 190, 200, 255}, {200, 180, 250, 255}, {250, 220, 150, 255}, {170, 230, 210, 255}};
    const Rgba hairs[] = {
        {60, 30, 20, 255}, {30, 30, 30, 255}, {140, 80, 30, 255}, {90, 50, 40, 255}};
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        ok &= Avatar(out / ("res/headPic/aFemale" + n + ".png"), grounds[i], hairs[i], true);
        // The male set walks the grounds backwards and the hairs one ahead: aMale1 gets grounds[3]
        // and hairs[1], aMale4 gets grounds[0] and hairs[0].
        ok &= Avatar(out / ("res/headPic/aMale" + n + ".png"), grounds[3 - i], hairs[(i + 1) % 4],
                     false);
    }
    ok &= Avatar(out / "res/headPic/aDefault.png", Rgba{190, 190, 190, 255},
                 Rgba{110, 110, 110, 255}, false);
    // An opaque white disc on a transparent ground, the same size as the avatars; radius 74 leaves
    // one pixel free at the border.
    Canvas mask(150, 150);
    mask.fillCircle(75, 75, 74, kWhite);
    ok &= Save(mask, out / "res/headPic/150x150.png");
    return ok;
}

bool Badge(Fonts& fonts, const fs::path& path, const std::string& text, const Rgba fill,
           const int size) {
    Canvas c(size, size);
    // For size 40 the two radii are 19 and 16, which leaves a brown rim of 3 pixels.
    c.fillCircle(size / 2.0f, size / 2.0f, size / 2.0f - 1, kBrown);
    c.fillCircle(size / 2.0f, size / 2.0f, size / 2.0f - 4, fill);
    c.text(fonts.chinese(size / 2), text, kWhite, size / 2.0f, size / 2.0f);
    return Save(c, path);
}

bool Star(const fs::path& path) {
    Canvas c(40, 40);
    const float kPi = 3.14159265f;
    // Each of the four angles, 45 degrees apart, is drawn both ways from the centre, which gives
    // eight points.
    for (int ray = 0; ray < 4; ++ray) {
        const float a = ray * kPi / 4;
        for (int s = 0; s <= 18; ++s) {
            const float r = 18.0f * s / 18;
            // The dots shrink from radius 4.5 at the centre to about 0.24 at the tip, 18 pixels
            // out; dividing by 19 rather than 18 keeps the last radius above zero.
            const float w = 4.5f * (1 - s / 19.0f);
            c.fillCircle(20 + std::cos(a) * r, 20 + std::sin(a) * r, w, Rgba{255, 250, 200, 230});
            c.fillCircle(20 - std::cos(a) * r, 20 - std::sin(a) * r, w, Rgba{255, 250, 200, 230});
        }
    }
    c.fillCircle(20, 20, 6, kWhite);
    return Save(c, path);
}

// Title badges: a ribbon with the rank's name, two looks for the lower three.
bool Titles(Fonts& fonts, const fs::path& out) {
    bool ok = true;
    const char* names[] = {"新星", "达人", "精英", "大师", "王者"};
    const Rgba fills[] = {{90, 160, 90, 255},
                          {70, 130, 200, 255},
                          {160, 90, 200, 255},
                          {220, 140, 40, 255},
                          {210, 60, 50, 255}};
    // level counts from 0 and indexes both names and fills, so it must stay below 5. The second
    // look is the same fill at 75 per cent with the fraction cut off: 90 becomes 67.
    auto ribbon = [&](const fs::path& path, const int level, const bool second) {
        Canvas c(240, 100);
        const Rgba fill = second ? Rgba{static_cast<Uint8>(fills[level].r * 0.75),
                                        static_cast<Uint8>(fills[level].g * 0.75),
                                        static_cast<Uint8>(fills[level].b * 0.75), 255}
                                 : fills[level];
        c.fillRoundRect(0, 10, 240, 80, 40, kGold);
        c.fillRoundRect(5, 15, 230, 70, 35, fill);
        c.text(fonts.chinese(40), names[level], kWhite, 120, 50);
        return Save(c, path);
    };
    // Writes title11, title12 and so on to title32: the first digit is the level plus one, the
    // second the variant.
    for (int level = 0; level < 3; ++level) {
        for (int variant = 1; variant <= 2; ++variant) {
            const std::string name =
                "res/headPic/title" + std::to_string(level + 1) + std::to_string(variant) + ".png";
            ok &= ribbon(out / name, level, variant == 2);
        }
    }
    ok &= ribbon(out / "res/headPic/title4.png", 3, false);
    ok &= ribbon(out / "res/headPic/title5.png", 4, false);
    ok &= Star(out / "res/headPic/star.png");
    return ok;
}

bool DrawBridge(Fonts& fonts, const fs::path& out) {
    bool ok = ConfirmDialog(fonts, out);
    ok &= Avatars(fonts, out);
    ok &= Titles(fonts, out);
    ok &= Badge(fonts, out / "res/public/sprMale.png", "\u2642", Rgba{60, 130, 220, 255}, 40);
    ok &= Badge(fonts, out / "res/public/sprFemale.png", "\u2640", Rgba{230, 90, 140, 255}, 40);
    ok &= Badge(fonts, out / "Game/sprGameLorder.png", "地主", Rgba{220, 120, 30, 255}, 64);
    ok &= Badge(fonts, out / "Game/sprGameFarmer.png", "农民", Rgba{60, 150, 80, 255}, 64);
    return ok;
}

// Constructing this object is what adds the step to the list. No other code refers to it, so a
// linker taking this file from a static library could leave it out.
const ArtRegistration kArt{"bridge", &DrawBridge};

}  // namespace
