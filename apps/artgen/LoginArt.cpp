// The login screen's pictures: its background and logo, the quick-login
// button, the round buttons of the lower row, the about panel and the
// looping login picture (a card turning over).

#include <cmath>
#include <string>

#include "ArtKit.h"

namespace {

// Paints the login pictures, one function per kind, each on its own Canvas that goes to Save.
// DrawLogin calls them with the file names and joins the results with &=, so one failed file does
// not stop the others. The text rims are made by drawing dark shifted copies first and the real
// text over them.
constexpr Rgba kCream{255, 244, 214, 255};

bool Background(Fonts& fonts, const fs::path& path) {
    Canvas c(1280, 800);
    c.verticalGradient(Rgba{196, 60, 36, 255}, Rgba{90, 14, 20, 255});
    c.grain(4, 11u);
    // Soft rays behind the logo.
    for (int i = 0; i < 9; ++i)
        c.fillCircle(640, 600, 520 - i * 50.0f, Rgba{255, 200, 120, static_cast<Uint8>(6 + i)});
    c.vignette(0.45f);
    c.text(fonts.chinese(22), "抵制不良游戏 拒绝盗版游戏 注意自我保护 谨防受骗上当",
           Rgba{255, 220, 190, 200}, 640, 770);
    return Save(c, path);
}

bool Logo(Fonts& fonts, const fs::path& path) {
    Canvas c(620, 200);
    // The four dark copies must come before the gold text, which would otherwise be covered.
    for (const auto& [dx, dy] : {std::pair{-5, 0}, {5, 0}, {0, -5}, {0, 5}})
        c.text(fonts.chinese(130), "斗地主", Rgba{80, 20, 0, 255}, 310.0f + dx, 100.0f + dy);
    c.text(fonts.chinese(130), "斗地主", kGold, 310, 100);
    return Save(c, path);
}

bool RoundButton(Fonts& fonts, const fs::path& path, const std::string& label, const Rgba face) {
    Canvas c(84, 84);
    c.fillCircle(42, 42, 40, Rgba{70, 30, 10, 255});
    c.fillCircle(42, 42, 36, face);
    c.fillCircle(42, 30, 22, Rgba{255, 255, 255, 40});
    // size() counts bytes, and these Chinese characters take three each in UTF-8: two characters
    // make 6 and get size 24, longer labels 20.
    c.text(fonts.chinese(label.size() > 6 ? 20 : 24), label, kWhite, 42, 42, 74);
    return Save(c, path);
}

bool QuickLogin(Fonts& fonts, const fs::path& path, const bool pressed) {
    const int w = 360, h = 110;
    Canvas c(w, h);
    c.fillRoundRect(0, 0, w, h, 40, Rgba{120, 60, 10, 255});
    // Pressed, the face moves from row 4 to 8 at the same height, and the text below drops by 3.
    c.fillRoundRect(4, pressed ? 8 : 4, w - 8, h - 12, 36,
                    pressed ? Rgba{220, 150, 30, 255} : Rgba{252, 190, 50, 255});
    c.fillRoundRect(14, 10, w - 28, h / 2.5f, 20, Rgba{255, 240, 170, 90});
    for (const auto& [dx, dy] : {std::pair{-2, 0}, {2, 0}, {0, -2}, {0, 2}})
        c.text(fonts.chinese(48), "快速开始", Rgba{120, 50, 0, 255}, w / 2.0f + dx,
               h / 2.0f + dy + (pressed ? 3 : 0));
    c.text(fonts.chinese(48), "快速开始", kWhite, w / 2.0f, h / 2.0f + (pressed ? 3 : 0));
    return Save(c, path);
}

// A card turning over: its width follows the cosine of the turn.
bool TurningCard(Fonts& fonts, const fs::path& path, const int frame) {
    Canvas c(160, 200);
    // Runs from 1 at frame 1 to -1 at frame 6. Frames 1 to 3 are positive and show the face, 4 to
    // 6 the back.
    const float turn = std::cos(3.14159265f * (frame - 1) / 5.0f);
    // Frames 3 and 4 are about 37 wide; the floor of 8 keeps a card seen edge on from vanishing.
    const float w = std::max(8.0f, 120 * std::fabs(turn));
    const float x = 80 - w / 2;
    c.fillRoundRect(x - 2, 18, w + 4, 164, 12, kCardEdge);
    if (turn >= 0) {
        c.fillRoundRect(x, 20, w, 160, 10, kCardFace);
        // The letter needs room, so it appears in frames 1 and 2 but not in 3.
        if (w > 60) c.text(fonts.bold(64), "A", kRed, 80, 100, w - 10);
    } else {
        c.fillRoundRect(x, 20, w, 160, 10, Rgba{40, 80, 170, 255});
        c.fillRoundRect(x + 8, 28, std::max(0.0f, w - 16), 144, 6, Rgba{70, 120, 210, 255});
    }
    return Save(c, path);
}

bool DrawLogin(Fonts& fonts, const fs::path& out) {
    bool ok = true;
    ok &= Background(fonts, out / "res/Login/sprLoginBg.png");
    ok &= Logo(fonts, out / "res/Login/sprLoginLogo.png");
    ok &= QuickLogin(fonts, out / "res/Login/btnFastLogin1.png", false);
    ok &= QuickLogin(fonts, out / "res/Login/btnFastLogin2.png", true);
    ok &= RoundButton(fonts, out / "res/Login/btnAbout.png", "公告", Rgba{60, 140, 220, 255});
    ok &=
        RoundButton(fonts, out / "res/Login/btnCertification.png", "实名", Rgba{80, 170, 90, 255});
    ok &= RoundButton(fonts, out / "res/Login/btnMore.png", "更多", Rgba{170, 90, 200, 255});
    ok &= RoundButton(fonts, out / "res/Login/btnSwitch.png", "切换", Rgba{220, 120, 40, 255});
    ok &= RoundButton(fonts, out / "res/Login/btnSignal.png", "单机", Rgba{200, 60, 60, 255});
    ok &= RoundButton(fonts, out / "res/Login/btnAboutPanel.png", "关于", Rgba{90, 90, 110, 255});
    ok &= Panel(out / "res/Login/sprAboutPanel.png", 700, 460, 28, Rgba{250, 236, 206, 255},
                Rgba{110, 60, 20, 255});
    // Counts from 1, as i is both the file name and the frame from which the turn is worked out.
    for (int i = 1; i <= 6; ++i)
        ok &= TurningCard(fonts, out / ("res/Login/Ani-LoginIn/" + std::to_string(i) + ".png"), i);
    return ok;
}

const ArtRegistration kLogin{"login", &DrawLogin};

}  // namespace
