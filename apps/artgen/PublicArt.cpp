// The shared screen helpers' pictures: the waiting spinner, the message box's
// figure, the loading cover's runner, the question dialog and its buttons, and
// the game's own splash.

#include <cmath>
#include <string>

#include "ArtKit.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr Rgba kCream{255, 244, 214, 255};
constexpr Rgba kBrown{120, 66, 20, 255};

// A thick line drawn as a row of discs.
void Stroke(Canvas& c, const float x0, const float y0, const float x1, const float y1,
            const float width, const Rgba colour) {
    const float length = std::hypot(x1 - x0, y1 - y0);
    const int steps = std::max(1, static_cast<int>(length / (width / 4)));
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        c.fillCircle(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, colour);
    }
}

// Eight dots round a ring; the bright one moves on by one dot per frame.
bool Spinner(const fs::path& path, const int frame) {
    const int size = 120;
    Canvas c(size, size);
    c.fillCircle(size / 2.0f, size / 2.0f, size / 2.0f - 2, Rgba{0, 0, 0, 120});
    for (int i = 0; i < 8; ++i) {
        const float angle = 2 * kPi * i / 8 - kPi / 2;
        const int age = ((frame - i) % 8 + 8) % 8;  // 0: the leading dot
        const Uint8 alpha = static_cast<Uint8>(255 - age * 26);
        const float r = age == 0 ? 11.0f : 8.0f;
        c.fillCircle(size / 2.0f + std::cos(angle) * 38, size / 2.0f + std::sin(angle) * 38, r,
                     Rgba{255, 214, 90, alpha});
    }
    return Save(c, path);
}

// A round little face that blinks: the message box's companion.
bool AlertFigure(const fs::path& path, const bool blink) {
    Canvas c(96, 96);
    c.fillCircle(48, 50, 42, kBrown);
    c.fillCircle(48, 50, 38, Rgba{255, 210, 90, 255});
    if (blink) {
        c.fillRoundRect(28, 40, 14, 4, 2, kBrown);
        c.fillRoundRect(54, 40, 14, 4, 2, kBrown);
    } else {
        c.fillCircle(35, 42, 6, kBrown);
        c.fillCircle(61, 42, 6, kBrown);
    }
    c.fillRoundRect(34, 62, 28, 6, 3, kBrown);
    c.fillCircle(24, 58, 6, Rgba{255, 140, 120, 200});
    c.fillCircle(72, 58, 6, Rgba{255, 140, 120, 200});
    return Save(c, path);
}

// A running figure; the frames swing its arms and legs through one stride.
bool Runner(const fs::path& path, const int frame) {
    Canvas c(64, 80);
    const float phase = 2 * kPi * frame / 5;
    const float swing = std::sin(phase) * 14;
    const Rgba body{255, 236, 160, 255};
    const float hipX = 32, hipY = 50, neckX = 34, neckY = 26;
    Stroke(c, hipX, hipY, hipX + swing, 76, 7, body);                      // front leg
    Stroke(c, hipX, hipY, hipX - swing, 76, 7, Rgba{220, 190, 110, 255});  // back leg
    Stroke(c, neckX, neckY, hipX, hipY, 9, body);                          // trunk
    Stroke(c, neckX, neckY + 4, neckX - swing, neckY + 20, 6, body);
    Stroke(c, neckX, neckY + 4, neckX + swing, neckY + 20, 6, body);
    c.fillCircle(36, 14, 10, body);
    return Save(c, path);
}

bool DialogBackground(Fonts& /*fonts*/, const fs::path& path) {
    const int w = 640, h = 400;
    Canvas c(w, h);
    c.fillRoundRect(0, 0, w, h, 28, Rgba{110, 60, 20, 255});
    c.fillRoundRect(5, 5, w - 10, h - 10, 24, Rgba{250, 236, 206, 255});
    c.fillRoundRect(5, 5, w - 10, 80, 24, Rgba{196, 86, 40, 255});
    c.fillRoundRect(5, 60, w - 10, 25, 0, Rgba{196, 86, 40, 255});
    c.fillRoundRect(30, 100, w - 60, 3, 1, Rgba{210, 180, 140, 255});
    return Save(c, path);
}

bool CloseButton(const fs::path& path, const bool pressed) {
    Canvas c(64, 64);
    const Rgba ring = pressed ? Rgba{150, 60, 20, 255} : Rgba{220, 90, 30, 255};
    c.fillCircle(32, 32, 30, Rgba{90, 40, 10, 255});
    c.fillCircle(32, 32, 26, ring);
    Stroke(c, 20, 20, 44, 44, 7, kWhite);
    Stroke(c, 44, 20, 20, 44, 7, kWhite);
    return Save(c, path);
}

// The game's own splash: a deep red field, a fan of three cards and the name.
bool Splash(Fonts& fonts, const fs::path& path) {
    Canvas c(1280, 800);
    c.verticalGradient(Rgba{170, 30, 30, 255}, Rgba{60, 8, 16, 255});
    c.vignette(0.5f);
    const char* const ranks[] = {"A", "2", "\u2605"};
    for (int i = 0; i < 3; ++i) {
        const float x = 470 + i * 120.0f, y = 170 + std::abs(i - 1) * 20.0f;
        c.fillRoundRect(x - 3, y - 3, 166, 226, 16, kCardEdge);
        c.fillRoundRect(x, y, 160, 220, 14, kCardFace);
        c.text(fonts.bold(72), ranks[i], i == 1 ? kBlack : kRed, x + 80, y + 110);
    }
    for (const auto& [dx, dy] : {std::pair{-4, 0}, {4, 0}, {0, -4}, {0, 4}})
        c.text(fonts.chinese(120), "斗地主", Rgba{90, 20, 0, 255}, 640.0f + dx, 520.0f + dy);
    c.text(fonts.chinese(120), "斗地主", kGold, 640, 520);
    c.text(fonts.chinese(34), "经典 · 癞子", kCream, 640, 640);
    return Save(c, path);
}

bool DrawPublic(Fonts& fonts, const fs::path& out) {
    bool ok = true;
    for (int i = 1; i <= 6; ++i)
        ok &= Spinner(out / ("Public/AlertLayer/Ani-Waitting/" + std::to_string(i) + ".png"), i);
    // The message box: dark, so that its pale text reads; the figure stands at (260, 207).
    ok &= Panel(out / "Public/AlertLayer/sprAlertBg.png", 523, 260, 22, Rgba{28, 22, 40, 225},
                Rgba{236, 186, 60, 255});
    ok &= AlertFigure(out / "Public/AlertLayer/sprAlertAni1.png", false);
    ok &= AlertFigure(out / "Public/AlertLayer/sprAlertAni2.png", true);
    for (int i = 1; i <= 5; ++i)
        ok &= Runner(out / ("Loading/Ani-Loading/" + std::to_string(i) + ".png"), i);

    ok &= DialogBackground(fonts, out / "Public/QuestionScene/sprDialogBg.png");
    ok &= CloseButton(out / "Public/QuestionScene/btnClose1.png", false);
    ok &= CloseButton(out / "Public/QuestionScene/btnClose2.png", true);
    ok &= DialogButton(fonts, out / "res/public/menuGoHigh1.png", "去高级场", false, true);
    ok &= DialogButton(fonts, out / "res/public/menuJoinInVip1.png", "开通VIP", false, false);
    ok &=
        ButtonBackground(out / "res/Hall/userInfo/bgButton1.png", 200, 72, Rgba{255, 200, 100, 255},
                         Rgba{220, 120, 30, 255}, Rgba{120, 60, 10, 255});
    ok &= Splash(fonts, out / "res/public/sprIncLogo.png");
    return ok;
}

const ArtRegistration kPublic{"public", &DrawPublic};

}  // namespace
