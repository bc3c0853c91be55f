// The table's play effects, frame by frame: the straight and pair-straight
// ribbons, the plane, the rocket with its flame, the bomb with its fuse and
// explosion, and the spring.

#include <cmath>

#include "ArtKit.h"

namespace {

constexpr float kPi = 3.14159265f;

// A banner with the word, the sparkles around it growing with the frame.
bool Ribbon(Fonts& fonts, const fs::path& path, const std::string& word, const int frame,
            const int frames, const Rgba fill) {
    Canvas c(460, 160);
    const float t = static_cast<float>(frame) / static_cast<float>(frames);
    const float w = 120 + 320 * std::min(1.0f, t * 1.6f);
    c.fillRoundRect(230 - w / 2, 50, w, 60, 28, kGold);
    c.fillRoundRect(230 - w / 2 + 4, 54, w - 8, 52, 24, fill);
    for (int k = 0; k < 10; ++k) {
        const float a = k * kPi / 5 + t * 2;
        c.fillCircle(230 + std::cos(a) * (80 + 120 * t), 80 + std::sin(a) * 60, 3 + 4 * t,
                     Rgba{255, 240, 150, 220});
    }
    c.text(fonts.chinese(46), word, kWhite, 230, 80, w - 20);
    return Save(c, path);
}

bool Plane(Fonts& fonts, const fs::path& out) {
    bool ok = true;
    {
        Canvas body(220, 110);
        body.fillRoundRect(10, 40, 200, 34, 16, Rgba{200, 210, 230, 255});
        body.fillRoundRect(80, 6, 44, 98, 14, Rgba{170, 180, 200, 255});
        body.fillRoundRect(10, 30, 26, 50, 8, Rgba{170, 180, 200, 255});
        body.text(fonts.chinese(26), "飞机", Rgba{40, 60, 120, 255}, 140, 57);
        ok &= Save(body, out / "Game/Ani-Plane/1.png");
    }
    for (int f = 2; f <= 6; ++f) {
        Canvas c(200, 60);
        for (int k = 0; k < 6; ++k)
            c.fillCircle(190 - k * 30 - (f % 2) * 10, 30 + ((k + f) % 3 - 1) * 8, 10 - k,
                         Rgba{255, 255, 255, static_cast<Uint8>(200 - k * 30)});
        ok &= Save(c, out / ("Game/Ani-Plane/" + std::to_string(f) + ".png"));
    }
    return ok;
}

bool Rocket(Fonts& fonts, const fs::path& out) {
    bool ok = true;
    {
        Canvas body(90, 200);
        body.fillRoundRect(25, 20, 40, 150, 18, Rgba{220, 50, 40, 255});
        body.fillCircle(45, 26, 20, Rgba{240, 240, 250, 255});
        body.fillRoundRect(5, 130, 22, 50, 8, Rgba{236, 186, 60, 255});
        body.fillRoundRect(63, 130, 22, 50, 8, Rgba{236, 186, 60, 255});
        body.text(fonts.chinese(20), "王", kWhite, 45, 100);
        ok &= Save(body, out / "Game/Ani-Rocket/1.png");
        ok &= Save(body, out / "Game/Ani-Rocket/2.png");
    }
    for (int f = 3; f <= 6; ++f) {
        Canvas c(90, 140);
        const float len = 60 + (f % 2) * 40;
        c.fillRoundRect(25, 0, 40, len, 20, Rgba{255, 160, 40, 230});
        c.fillRoundRect(35, 0, 20, len * 0.7f, 10, Rgba{255, 240, 120, 255});
        ok &= Save(c, out / ("Game/Ani-Rocket/" + std::to_string(f) + ".png"));
    }
    return ok;
}

bool Bomb(Fonts& fonts, const fs::path& out) {
    bool ok = true;
    for (int f = 1; f <= 2; ++f) {
        Canvas c(100, 100);
        c.fillCircle(45, 58, 36, Rgba{40, 40, 50, 255});
        c.fillCircle(33, 46, 9, Rgba{120, 120, 140, 255});
        c.fillRoundRect(60, 14, 8, 22, 3, Rgba{150, 110, 60, 255});
        c.fillCircle(66, 12, f == 1 ? 8 : 11, Rgba{255, 180, 40, 255});
        c.fillCircle(66, 12, f == 1 ? 4 : 6, Rgba{255, 250, 180, 255});
        (void)fonts;
        ok &= Save(c, out / ("Game/Ani-Bomb/" + std::to_string(f) + ".png"));
    }
    // The explosion grows to frame 14, then 15-17 flare and fade.
    for (int f = 3; f <= 17; ++f) {
        Canvas c(300, 300);
        const float t = f <= 14 ? (f - 2) / 12.0f : 1.0f;
        const Uint8 alpha = f <= 14 ? 255 : static_cast<Uint8>(255 - (f - 14) * 60);
        c.fillCircle(150, 150, 30 + 110 * t, Rgba{255, 120, 30, static_cast<Uint8>(alpha * 0.7f)});
        c.fillCircle(150, 150, 20 + 80 * t, Rgba{255, 200, 60, alpha});
        c.fillCircle(150, 150, 10 + 40 * t, Rgba{255, 250, 210, alpha});
        for (int k = 0; k < 8; ++k) {
            const float a = k * kPi / 4 + t;
            c.fillCircle(150 + std::cos(a) * 120 * t, 150 + std::sin(a) * 120 * t, 8,
                         Rgba{255, 230, 120, alpha});
        }
        ok &= Save(c, out / ("Game/Ani-Bomb/" + std::to_string(f) + ".png"));
    }
    return ok;
}

// The spring's pieces: its banner, a flower and a star that the layout scatters.
bool Spring(Fonts& fonts, const fs::path& out) {
    bool ok = true;
    const fs::path folder = out / "Game/Spring";
    {
        Canvas banner(520, 200);
        banner.fillRoundRect(10, 40, 500, 120, 56, Rgba{120, 200, 90, 235});
        banner.strokeRoundRect(10, 40, 500, 120, 56, 6, kGold);
        for (const auto& [dx, dy] :
             {std::pair{-4.0f, 0.0f}, {4.0f, 0.0f}, {0.0f, -4.0f}, {0.0f, 4.0f}})
            banner.text(fonts.chinese(110), "春天", Rgba{40, 100, 30, 255}, 260 + dx, 100 + dy);
        banner.text(fonts.chinese(110), "春天", Rgba{255, 240, 120, 255}, 260, 100);
        ok &= Save(banner, folder / "sprSpringBg.png");
    }
    {
        Canvas flower(72, 72);
        for (int k = 0; k < 5; ++k) {
            const float a = k * 2 * kPi / 5 - kPi / 2;
            flower.fillCircle(36 + std::cos(a) * 17, 36 + std::sin(a) * 17, 15,
                              Rgba{255, 130, 180, 240});
        }
        flower.fillCircle(36, 36, 10, Rgba{255, 220, 90, 255});
        ok &= Save(flower, folder / "sprSpringFlower.png");
    }
    {
        Canvas star(48, 48);
        star.fillPolygon(
            {{24, 0}, {30, 18}, {48, 24}, {30, 30}, {24, 48}, {18, 30}, {0, 24}, {18, 18}},
            Rgba{255, 250, 190, 255});
        ok &= Save(star, folder / "sprSpringStar.png");
    }
    return ok;
}

bool DrawEffects(Fonts& fonts, const fs::path& out) {
    bool ok = true;
    for (int f = 1; f <= 10; ++f)
        ok &= Ribbon(fonts, out / ("Game/Ani-Line/" + std::to_string(f) + ".png"), "顺子", f, 10,
                     Rgba{40, 150, 220, 255});
    for (int f = 1; f <= 9; ++f)
        ok &= Ribbon(fonts, out / ("Game/Ani-Double/" + std::to_string(f) + ".png"), "连对", f, 9,
                     Rgba{60, 170, 90, 255});
    ok &= Plane(fonts, out);
    ok &= Rocket(fonts, out);
    ok &= Bomb(fonts, out);
    ok &= Spring(fonts, out);
    return ok;
}

// A small red car, driven in from the left (frame 1) to its place (frame 25).
Picture Car(const float shift, const Uint8 alpha) {
    Picture car = NewPicture(160, 60);
    const float x = shift;
    car->fillRoundRect(x + 6, 20, 108, 26, 10, Rgba{200, 30, 40, alpha});
    car->fillRoundRect(x + 28, 6, 56, 22, 9, Rgba{230, 60, 70, alpha});
    car->fillRoundRect(x + 34, 10, 20, 14, 4, Rgba{170, 220, 255, alpha});
    car->fillRoundRect(x + 58, 10, 20, 14, 4, Rgba{170, 220, 255, alpha});
    car->fillCircle(x + 30, 48, 10, Rgba{24, 24, 28, alpha});
    car->fillCircle(x + 90, 48, 10, Rgba{24, 24, 28, alpha});
    return car;
}

bool DrawArrivals(Fonts& fonts, const fs::path& out) {
    bool ok = true;
    for (int f = 1; f <= 25; ++f)
        ok &= Save(*Car(40.0f * (f - 25) / 24.0f + 20, 255),
                   out / ("res/carAni/inAni/" + std::to_string(f) + ".png"));
    for (int f = 1; f <= 16; ++f)
        ok &= Save(*Car(20 + 3.0f * f, static_cast<Uint8>(255 - f * 14)),
                   out / ("res/carAni/outAni/" + std::to_string(f) + ".png"));
    const auto mark = [&](const fs::path& path, const char* glyph, const Rgba colour,
                          const int size) {
        Canvas c(size, size);
        c.text(fonts.symbol(size * 3 / 4), glyph, colour, size / 2.0f, size / 2.0f, size);
        return Save(c, path);
    };
    const fs::path l = out / "Game/Ani_Loveness";
    ok &= mark(l / "heart2.png", "\u2665", Rgba{240, 40, 70, 255}, 90);
    for (int k = 2; k <= 4; ++k)
        ok &= mark(l / ("kiss" + std::to_string(k) + ".png"), "\u2764",
                   Rgba{240, static_cast<Uint8>(40 + 30 * k), 120, 255}, 60 + 10 * k);
    ok &= mark(l / "stone2.png", "\u2737", Rgba{140, 140, 140, 255}, 90);
    ok &= mark(l / "slipper2.png", "\u2736", Rgba{90, 60, 160, 255}, 90);
    ok &= mark(out / "Game/sprGameAniEgg3.png", "\u2739", Rgba{250, 230, 120, 255}, 100);
    ok &= mark(out / "Game/sprGameAniFlower2.png", "\u273F", Rgba{60, 170, 80, 255}, 100);
    ok &= mark(out / "Game/sprGameAniFlower3.png", "\u273F", Rgba{240, 80, 140, 255}, 80);
    for (int k = 1; k <= 2; ++k) {
        Canvas c(120, 40);
        c.text(fonts.chinese(24), k == 1 ? "魅力 +" : "魅力 -", Rgba{255, 120, 180, 255}, 60, 20);
        ok &= Save(c, l / ("Loveliness" + std::to_string(k) + ".png"));
    }
    return ok;
}

// The room's titles and seat icons, and the arena's boards and dialogs.
bool DrawRooms(Fonts& fonts, const fs::path& out) {
    bool ok = true;
    const char* const titles[] = {"初级场", "中级场", "高级场",     "大师场",
                                  "训练场", "比赛场", "单机癞子场", "单机经典场"};
    for (int i = 0; i < 8; ++i) {
        Canvas c(360, 60);
        c.text(fonts.chinese(40), titles[i], Rgba{255, 255, 255, 60}, 180, 30);
        ok &= Save(c, out / ("Game/sprGameTitle" + std::to_string(i + 1) + ".png"));
    }
    const auto icon = [&](const fs::path& path, const char* word, const Rgba fill) {
        Canvas c(30, 30);
        c.fillCircle(15, 15, 14, Rgba{120, 80, 20, 255});
        c.fillCircle(15, 15, 11, fill);
        c.text(fonts.chinese(16), word, kWhite, 15, 15, 24);
        return Save(c, path);
    };
    ok &= icon(out / "Game/sprGameScore.png", "分", Rgba{80, 160, 220, 255});
    ok &= icon(out / "Game/sprGameTicket.png", "券", Rgba{200, 80, 160, 255});
    const fs::path a = out / "res/Arena";
    {
        Canvas c(260, 44);
        c.fillRoundRect(0, 0, 260, 44, 18, Rgba{236, 186, 60, 230});
        c.fillRoundRect(3, 3, 254, 38, 16, Rgba{40, 20, 60, 230});
        c.text(fonts.chinese(22), "积分", Rgba{255, 230, 160, 255}, 60, 22);
        ok &= Save(c, a / "sprArenaScoreBg.png");
    }
    {
        Canvas c(200, 44);
        c.fillRoundRect(0, 0, 200, 44, 18, Rgba{236, 186, 60, 230});
        c.fillRoundRect(3, 3, 194, 38, 16, Rgba{40, 20, 60, 230});
        ok &= Save(c, a / "sprStaminaLogoBg.png");
    }
    {
        Canvas c(36, 36);
        c.text(fonts.symbol(30), "\u2665", Rgba{240, 60, 70, 255}, 18, 18);
        ok &= Save(c, a / "sprSmallStaminaLogo2.png");
    }
    {
        Canvas c(110, 40);
        c.fillRoundRect(0, 0, 110, 40, 16, Rgba{60, 120, 190, 255});
        c.text(fonts.chinese(20), "积分规则", kWhite, 55, 20);
        ok &= Save(c, a / "menuScoreRule.png");
    }
    for (int f = 1; f <= 8; ++f) {
        Canvas c(120, 120);
        c.text(fonts.symbol(50 + f * 4), "\u2665",
               Rgba{240, 60, 70, static_cast<Uint8>(120 + f * 16)}, 60, 60);
        ok &= Save(c, a / ("Ani-NeedAdd/" + std::to_string(f) + ".png"));
    }
    {
        Canvas c(100, 100);
        c.fillCircle(50, 50, 46, Rgba{236, 186, 60, 255});
        c.fillCircle(50, 50, 38, Rgba{250, 220, 100, 255});
        c.text(fonts.chinese(34), "最高", Rgba{150, 80, 10, 255}, 50, 50);
        ok &= Save(c, a / "sprArenaEndMedal.png");
    }
    return ok;
}

const ArtRegistration kEffects{"table effects", &DrawEffects};
const ArtRegistration kRooms{"table rooms", &DrawRooms};
const ArtRegistration kArrivals{"table arrivals", &DrawArrivals};

}  // namespace
