// The hall's pictures: the lobby (background, top bar, head frame, the
// buttons of the hall's screens, the group, room and arena cards, the quick
// start plate, the banner strip, the marks), the shop (tabs, item cards,
// corner badges, the goods, the VIP cards and dialog, page dots) and the coin
// shower's frames.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ArtKit.h"

namespace {

// Paints the pictures from plain shapes and text, with a new Canvas for each file that is handed
// to Save. Outlined, Coin and Gem paint onto a canvas the caller owns, while helpers such as
// Plate, IconButton and Card build a whole picture and save it. Buttons come as a pair of files, 1
// for the normal look and 2 for a darker one. DrawLobby runs the four groups one after another;
// results are joined with &=, so a failed save turns the answer false but does not stop the
// pictures after it.
constexpr float kPi = 3.14159265f;
constexpr Rgba kCream{255, 244, 214, 255};
constexpr Rgba kBrown{120, 66, 20, 255};
// Rim colour of the labels under the round icons.
constexpr Rgba kDeep{60, 20, 30, 255};
constexpr Rgba kClear{0, 0, 0, 0};

// Scales the colour and leaves alpha alone. A factor above 1 can pass the range of a byte, so the
// result is capped: 240 at 1.4 would be 336 and becomes 255. The factor must not be negative, as
// there is no lower bound.
Rgba Shade(const Rgba c, const float f) {
    auto s = [f](const Uint8 v) { return static_cast<Uint8>(std::min(255.0f, v * f)); };
    return Rgba{s(c.r), s(c.g), s(c.b), c.a};
}

// Text with a dark rim, for titles on busy grounds.
void Outlined(Canvas& c, TTF_Font* font, const std::string& text, const Rgba ink, const Rgba rim,
              const float x, const float y, const float rimWidth = 3) {
    // Eight shifted copies make the rim. The diagonals use 0.7, close to one over the root of two,
    // so they lie about as far out as the straight ones: a width of 3 gives 2.1 both ways, a
    // distance of 2.97.
    for (const auto& [dx, dy] : {std::pair{-1.0f, 0.0f},
                                 {1.0f, 0.0f},
                                 {0.0f, -1.0f},
                                 {0.0f, 1.0f},
                                 {-0.7f, -0.7f},
                                 {0.7f, 0.7f},
                                 {-0.7f, 0.7f},
                                 {0.7f, -0.7f}})
        c.text(font, text, rim, x + dx * rimWidth, y + dy * rimWidth);
    // The ink goes on last, or the rim copies would cover it.
    c.text(font, text, ink, x, y);
}

// A rounded plate with an edge, a lighter top half and a title.
bool Plate(Fonts& fonts, const fs::path& path, const std::string& title, const int w, const int h,
           const Rgba fill, const Rgba edge, const bool pressed, const int fontSize = 0) {
    Canvas c(w, h);
    // The shorter side sets the corner, so a plate of 380 by 104 gets a radius of 31.2.
    const float r = std::min(w, h) * 0.3f;
    const Rgba body = pressed ? Shade(fill, 0.78f) : fill;
    c.fillRoundRect(0, 0, w, h, r, edge);
    // The body is inset by 3 and its radius shrinks by the same 3, which keeps the edge equally
    // wide round the corners.
    c.fillRoundRect(3, 3, w - 6.0f, h - 6.0f, r - 3, body);
    c.fillRoundRect(6, 5, w - 12.0f, h * 0.42f, r - 5, Rgba{255, 255, 255, 46});
    // An empty title leaves the plate bare. A fontSize of 0 means 45 percent of the height in
    // whole numbers, so 104 gives 46. The pressed title sits 2 pixels lower, so it seems to sink
    // with the plate.
    if (!title.empty())
        Outlined(c, fonts.chinese(fontSize > 0 ? fontSize : h * 45 / 100), title, kWhite,
                 Shade(body, 0.55f), w / 2.0f, h / 2.0f + (pressed ? 2.0f : 0.0f), 2);
    return Save(c, path);
}

// Takes a path without number or extension and adds 1.png for the normal plate and 2.png for the
// pressed one. The size and title are the same in both, so the two can be swapped in place.
bool PlatePair(Fonts& fonts, const fs::path& stem, const std::string& title, const int w,
               const int h, const Rgba fill, const Rgba edge, const int fontSize = 0) {
    bool ok = Plate(fonts, stem.string() + "1.png", title, w, h, fill, edge, false, fontSize);
    ok &= Plate(fonts, stem.string() + "2.png", title, w, h, fill, edge, true, fontSize);
    return ok;
}

// Stacks three discs from large to small, then the bar in the middle, so the order of the calls
// matters. Every measure is a fraction of r, which lets the same code serve the small icon and the
// piles of gold.
void Coin(Canvas& c, const float cx, const float cy, const float r) {
    c.fillCircle(cx, cy, r, Rgba{170, 110, 20, 255});
    c.fillCircle(cx, cy, r * 0.86f, Rgba{246, 196, 60, 255});
    c.fillCircle(cx, cy, r * 0.62f, Rgba{255, 222, 110, 255});
    c.fillRoundRect(cx - r * 0.12f, cy - r * 0.42f, r * 0.24f, r * 0.84f, r * 0.1f,
                    Rgba{200, 140, 30, 255});
}

// Paints facets over one another. The shape reaches 0.8 r above cy but a full r below it, so cy is
// not the middle of its height.
void Gem(Canvas& c, const float cx, const float cy, const float r, const Rgba colour) {
    const Rgba light = Shade(colour, 1.4f);
    const Rgba dark = Shade(colour, 0.7f);
    c.fillPolygon({{cx - r, cy - r * 0.3f},
                   {cx - r * 0.5f, cy - r * 0.8f},
                   {cx + r * 0.5f, cy - r * 0.8f},
                   {cx + r, cy - r * 0.3f},
                   {cx, cy + r}},
                  colour);
    // Darkens the whole lower part first; the last, narrower triangle then restores the base
    // colour in the middle and leaves a dark facet on either side.
    c.fillPolygon({{cx - r, cy - r * 0.3f}, {cx + r, cy - r * 0.3f}, {cx, cy + r}}, dark);
    c.fillPolygon(
        {{cx - r * 0.5f, cy - r * 0.8f}, {cx, cy - r * 0.3f}, {cx + r * 0.5f, cy - r * 0.8f}},
        light);
    c.fillPolygon({{cx - r * 0.35f, cy - r * 0.3f}, {cx, cy + r}, {cx + r * 0.35f, cy - r * 0.3f}},
                  colour);
}

// A round icon with a glyph and a label under it (the hall's small buttons).
bool IconButton(Fonts& fonts, const fs::path& stem, const std::string& glyph,
                const std::string& label, const Rgba colour, const int w = 84, const int h = 96) {
    bool ok = true;
    // Look 0 is saved with suffix 1 and look 1, with the darker body, with suffix 2.
    for (int look = 0; look < 2; ++look) {
        Canvas c(w, h);
        const Rgba body = look == 0 ? colour : Shade(colour, 0.75f);
        // Keeps 26 pixels at the bottom for the label. A button of 84 by 96 gets min(84, 70) / 2 -
        // 2 = 33, one of 120 by 90 gets 30.
        const float r = std::min(w, h - 26) / 2.0f - 2;
        const float cx = w / 2.0f, cy = r + 3;
        // The shadow is the same disc 2 pixels lower and must come first, so that just its lower
        // rim shows.
        c.fillCircle(cx, cy + 2, r, Rgba{0, 0, 0, 90});
        c.fillCircle(cx, cy, r, kGold);
        c.fillCircle(cx, cy, r - 3, body);
        c.fillCircle(cx, cy - r * 0.35f, r * 0.55f, Rgba{255, 255, 255, 40});
        // The glyph's size follows the radius, cut to a whole number, so it fits both button
        // shapes.
        Outlined(c, fonts.chinese(static_cast<int>(r * 1.0f)), glyph, kWhite, Shade(body, 0.5f), cx,
                 cy, 2);
        Outlined(c, fonts.chinese(20), label, kCream, kDeep, cx, h - 11.0f, 2);
        ok &= Save(c, stem.string() + std::to_string(look + 1) + ".png");
    }
    return ok;
}

// A tall card for a room group, a room or an arena room.
bool Card(Fonts& fonts, const fs::path& stem, const int w, const int h, const Rgba colour,
          const std::string& glyph, const std::string& title, const int stars,
          const std::string& footer) {
    bool ok = true;
    for (int look = 0; look < 2; ++look) {
        Canvas c(w, h);
        const Rgba body = look == 0 ? colour : Shade(colour, 0.8f);
        // The shadow lies under the plate and shows past it at the right and bottom, which is why
        // the plate is 4 narrower and 6 shorter than the canvas.
        c.fillRoundRect(4, 8, w - 8.0f, h - 8.0f, 34, Rgba{0, 0, 0, 110});
        c.fillRoundRect(0, 0, w - 4.0f, h - 6.0f, 34, kGold);
        // Starts 6 in and ends 6 before the plate's far edges, so the gold border is even on four
        // sides.
        c.fillRoundRect(6, 6, w - 16.0f, h - 18.0f, 29, body);
        c.fillRoundRect(6, 6, w - 16.0f, h * 0.45f, 29, Rgba{255, 255, 255, 36});
        // The middle of the plate, not of the canvas: a width of 330 gives 163.
        const float cx = (w - 4) / 2.0f;
        c.fillCircle(cx, h * 0.42f, w * 0.3f, Rgba{255, 255, 255, 50});
        c.fillCircle(cx, h * 0.42f, w * 0.24f, Rgba{0, 0, 0, 40});
        if (!glyph.empty())
            Outlined(c, fonts.chinese(static_cast<int>(w * 0.3f)), glyph, kWhite, Shade(body, 0.5f),
                     cx, h * 0.42f, 4);
        if (!title.empty())
            Outlined(c, fonts.chinese(static_cast<int>(w * 0.15f)), title, kWhite,
                     Shade(body, 0.45f), cx, h * 0.12f + 6, 3);
        // The suit takes the place of the glyph, so it is drawn just for cards that have stars and
        // no glyph.
        if (glyph.empty() && stars > 0) {
            // Black and red suits alternate, so an even star count means a red one: 2 picks the
            // heart, 4 the diamond. Changing this order would break the test for red below. Counts
            // over four wrap round, 5 being the spade again.
            const char* const suits[] = {"\u2660", "\u2665", "\u2663", "\u2666"};
            const bool red = stars % 2 == 0;
            Outlined(c, fonts.symbol(static_cast<int>(w * 0.26f)), suits[(stars - 1) % 4],
                     red ? Rgba{255, 230, 230, 255} : kWhite, Shade(body, 0.5f), cx, h * 0.42f, 3);
        }
        for (int s = 0; s < stars; ++s) {
            // Spreads the stars evenly about cx, 34 apart: three stand at -34, 0 and 34, four at
            // -51, -17, 17 and 51.
            const float sx = cx + (s - (stars - 1) / 2.0f) * 34, sy = h * 0.57f;
            std::vector<std::pair<float, float>> star;
            for (int k = 0; k < 10; ++k) {
                // Starts straight up, as y grows downwards, and turns 36 degrees a step. Even
                // points lie 14 from the middle and odd ones 6, which gives five tips.
                const float a = -kPi / 2 + k * kPi / 5;
                const float rr = k % 2 == 0 ? 14.0f : 6.0f;
                star.emplace_back(sx + rr * std::cos(a), sy + rr * std::sin(a));
            }
            c.fillPolygon(star, kGold);
        }
        // The band that holds the room's texts.
        c.fillRoundRect(14, h - 150.0f, w - 32.0f, 128, 20, Rgba{0, 0, 0, 90});
        if (!footer.empty()) c.text(fonts.chinese(26), footer, kCream, cx, h - 86.0f);
        ok &= Save(c, stem.string() + std::to_string(look + 1) + ".png");
    }
    return ok;
}

// The bar is 62 high with a radius of 31, so its ends are half circles. Its middle is at 210, 45,
// the point given for the text; move the two together.
bool Title(Fonts& fonts, const fs::path& path, const std::string& text) {
    Canvas c(420, 90);
    c.fillRoundRect(20, 14, 380, 62, 31, Rgba{80, 20, 20, 150});
    Outlined(c, fonts.chinese(56), text, kGold, Rgba{90, 30, 10, 255}, 210, 45, 3);
    return Save(c, path);
}

// The red disc is 2 smaller in radius than the white one, which leaves a thin white ring.
bool RedDot(const fs::path& path) {
    Canvas c(24, 24);
    c.fillCircle(12, 12, 11, kWhite);
    c.fillCircle(12, 12, 9, Rgba{230, 30, 30, 255});
    return Save(c, path);
}

bool DrawHall(Fonts& fonts, const fs::path& out) {
    // A folder here, not a height as in the helpers above.
    const fs::path h = out / "res/Hall/Hall";
    bool ok = true;
    {
        Canvas bg(1280, 800);
        bg.verticalGradient(Rgba{150, 40, 50, 255}, Rgba{50, 10, 30, 255});
        // A faint fan of cards behind the panels.
        for (int i = 0; i < 7; ++i) {
            // The cards stand 170 apart and drop by 26 for each step away from the fourth: its top
            // is at 230, those of the outer two at 308.
            const float x = 140.0f + i * 170.0f, y = 230.0f + std::abs(i - 3) * 26.0f;
            bg.fillRoundRect(x, y, 150, 210, 16, Rgba{255, 255, 255, 14});
        }
        // Multiplying by a constant and taking the remainder scatters the specks without a random
        // source, so each run gives the same picture. For i = 4 the speck is at 308, 44 with
        // radius 2.
        for (int i = 0; i < 40; ++i)
            bg.fillCircle(static_cast<float>((i * 397) % 1280), static_cast<float>((i * 211) % 800),
                          static_cast<float>(2 + i % 4), Rgba{255, 220, 160, 30});
        bg.grain(3, 11u);
        bg.vignette(0.5f);
        ok &= Save(bg, h / "sprHallBg.png");
    }
    {
        Canvas bar(1280, 120);
        bar.fillRoundRect(0, 0, 1280, 120, 0, Rgba{30, 8, 16, 200});
        // The gold line fills the last 8 rows, and the darker one sits on the 4 rows right above
        // it.
        bar.fillRoundRect(0, 112, 1280, 8, 0, kGold);
        bar.fillRoundRect(0, 108, 1280, 4, 0, Rgba{150, 90, 20, 255});
        ok &= Save(bar, h / "sprTopBar.png");
    }
    for (int look = 0; look < 2; ++look) {
        Canvas ring(100, 100);
        // A radius of half the side turns the rounded square into a circle; the thin brown ring
        // inside follows the same rule, with 41 for a side of 82.
        ring.strokeRoundRect(2, 2, 96, 96, 48, 8, look == 0 ? kGold : Shade(kGold, 0.7f));
        ring.strokeRoundRect(9, 9, 82, 82, 41, 2, kBrown);
        ok &= Save(ring, h / ("btnHeadFrame" + std::to_string(look + 1) + ".png"));
    }
    {
        Canvas vipBg(72, 40);
        vipBg.fillRoundRect(0, 0, 72, 40, 18, Rgba{0, 0, 0, 110});
        ok &= Save(vipBg, h / "btnVipBg.png");
        Canvas coin(40, 40);
        Coin(coin, 20, 20, 19);
        ok &= Save(coin, h / "sprCoinIcon.png");
    }
    for (int look = 0; look < 2; ++look) {
        Canvas plus(44, 44);
        plus.fillCircle(22, 22, 21, kBrown);
        plus.fillCircle(22, 22, 18, look == 0 ? Rgba{80, 190, 70, 255} : Rgba{60, 140, 50, 255});
        // Two bars that cross at 22, 22, the middle of the discs. Swapping x with y and width with
        // height gives the second from the first.
        plus.fillRoundRect(12, 19, 20, 6, 3, kWhite);
        plus.fillRoundRect(19, 12, 6, 20, 3, kWhite);
        ok &= Save(plus, h / ("btnRecharge" + std::to_string(look + 1) + ".png"));
    }
    // The position in the list sets the file number, so the first title goes to sprHallTitle1.png;
    // a new order would change which file shows which title.
    const char* const titles[] = {"游戏大厅", "经典场", "癞子场", "竞技场"};
    for (int i = 0; i < 4; ++i)
        ok &= Title(fonts, h / ("sprHallTitle" + std::to_string(i + 1) + ".png"), titles[i]);

    // The first five keep the default size of 84 by 96, the next six pass 120 by 90.
    ok &= IconButton(fonts, h / "btnLottery", "转", "转盘", Rgba{220, 80, 160, 255});
    ok &= IconButton(fonts, h / "btnRank", "榜", "排行", Rgba{70, 140, 220, 255});
    ok &= IconButton(fonts, h / "btnTask", "任", "任务", Rgba{90, 170, 80, 255});
    ok &= IconButton(fonts, h / "btnShop", "商", "商城", Rgba{230, 140, 30, 255});
    ok &= IconButton(fonts, h / "btnMenu", "≡", "更多", Rgba{120, 100, 180, 255});
    ok &= IconButton(fonts, h / "btnActivity", "活", "活动", Rgba{230, 70, 60, 255}, 120, 90);
    ok &= IconButton(fonts, h / "btnExchange", "兑", "兑换", Rgba{40, 160, 160, 255}, 120, 90);
    ok &= IconButton(fonts, h / "btnSign", "签", "签到", Rgba{230, 110, 40, 255}, 120, 90);
    ok &= IconButton(fonts, h / "btnMail", "邮", "邮件", Rgba{60, 130, 210, 255}, 120, 90);
    ok &= IconButton(fonts, h / "btnSetting", "设", "设置", Rgba{110, 110, 130, 255}, 120, 90);
    ok &= IconButton(fonts, h / "btnBack", "返", "返回", Rgba{180, 60, 60, 255}, 120, 90);
    ok &= RedDot(h / "sprRedDot.png");
    {
        Canvas ticket(44, 28);
        ticket.fillRoundRect(0, 0, 44, 28, 14, kWhite);
        ticket.fillRoundRect(2, 2, 40, 24, 12, Rgba{230, 40, 40, 255});
        ok &= Save(ticket, h / "sprTicketBg.png");
        Canvas bar(420, 96);
        // Begins 8 rows down, so the top of the picture stays empty.
        bar.fillRoundRect(0, 8, 420, 88, 40, Rgba{30, 8, 16, 190});
        bar.strokeRoundRect(0, 8, 420, 88, 40, 3, kGold);
        ok &= Save(bar, h / "sprMenuBar.png");
        Canvas sub(220, 320);
        sub.fillRoundRect(0, 0, 220, 320, 22, kGold);
        sub.fillRoundRect(4, 4, 212, 312, 19, Rgba{60, 20, 35, 240});
        ok &= Save(sub, h / "sprSubMenuBg.png");
    }
    // No title, so the two plates come out without text.
    ok &= PlatePair(fonts, h / "btnSubItem", "", 190, 48, Rgba{150, 60, 60, 255}, kGold);
    // The three big cards pass a glyph and 0 stars, which leaves out both suit and star row and
    // fills the footer band with a line of text.
    ok &= Card(fonts, h / "btnRoom1", 330, 400, Rgba{230, 120, 40, 255}, "经", "经典场", 0,
               "原汁原味 经典玩法");
    ok &= Card(fonts, h / "btnRoom2", 330, 400, Rgba{160, 70, 200, 255}, "癞", "癞子场", 0,
               "百搭癞子 翻倍刺激");
    ok &= Card(fonts, h / "btnRoom3", 330, 400, Rgba{40, 120, 210, 255}, "赛", "竞技场", 0,
               "比赛赢取丰厚大奖");
    // Passes its own font size, as the default for this height would be 46.
    ok &= PlatePair(fonts, h / "btnFastStart", "快速开始", 380, 104, Rgba{80, 180, 70, 255}, kGold,
                    52);
    // One colour per level. The loop index also gives the file number and star count, so the cards
    // show spade, heart, club and diamond in that order.
    const Rgba levels[] = {
        {70, 170, 90, 255}, {50, 130, 210, 255}, {150, 70, 200, 255}, {220, 140, 30, 255}};
    for (int i = 0; i < 4; ++i)
        ok &= Card(fonts, h / ("btnScene" + std::to_string(i + 1)), 290, 400, levels[i], "", "",
                   i + 1, "");
    // With a glyph and no stars the card gets neither suit nor star row, and its footer band stays
    // blank.
    ok &= Card(fonts, h / "btnArenaScene", 290, 400, Rgba{30, 110, 170, 255}, "杯", "", 0, "");
    for (int look = 0; look < 2; ++look) {
        Canvas egg(56, 56);
        egg.fillCircle(28, 28, 27, Rgba{0, 0, 0, 100});
        // The radius is half the width, so top and bottom are round. The second look dims the
        // shell and keeps the stripes as they are.
        egg.fillRoundRect(14, 6, 28, 42, 14,
                          look == 0 ? Rgba{255, 240, 200, 255} : Rgba{220, 200, 160, 255});
        egg.fillRoundRect(16, 22, 24, 6, 3, Rgba{230, 80, 120, 255});
        egg.fillRoundRect(16, 32, 24, 5, 2, Rgba{80, 160, 230, 255});
        egg.text(fonts.chinese(16), "?", kBrown, 28, 14);
        ok &= Save(egg, h / ("btnEgg" + std::to_string(look + 1) + ".png"));
    }
    {
        Canvas strip(1246, 31);
        strip.fillRoundRect(0, 0, 1246, 31, 15, Rgba{0, 0, 0, 150});
        strip.strokeRoundRect(0, 0, 1246, 31, 15, 2, Rgba{236, 186, 60, 180});
        strip.text(fonts.chinese(20), "公告", kGold, 200, 15);
        ok &= Save(strip, out / "res/public/sprMarqueeBg.png");
    }
    const fs::path v = out / "res/Hall/vip";
    // The gold badge and its grey twin share their shape but not a name pattern, so the flag picks
    // the file name as well as the colours.
    for (const bool on : {true, false}) {
        Canvas badge(56, 32);
        badge.fillRoundRect(0, 0, 56, 32, 10, on ? Rgba{150, 90, 10, 255} : Rgba{90, 90, 90, 255});
        badge.fillRoundRect(2, 2, 52, 28, 8, on ? kGold : Rgba{170, 170, 170, 255});
        badge.text(fonts.bold(20), "VIP", on ? Rgba{130, 30, 10, 255} : Rgba{90, 90, 90, 255}, 28,
                   16);
        ok &= Save(badge, v / (on ? "vipIcon.png" : "menuBuyVip2.png"));
    }
    return ok;
}

// ---- the shop

bool GoodsIcons(Fonts& fonts, const fs::path& out) {
    const fs::path p = out / "propIcon";
    bool ok = true;
    // Holds ok by reference, so a failed save of one icon reaches the function's result. The
    // number is padded to two digits: 2 gives sprGoodsIcon02.png.
    const auto save = [&](Canvas& c, const int n) {
        char name[32];
        std::snprintf(name, sizeof name, "sprGoodsIcon%02d.png", n);
        ok &= Save(c, p / name);
    };
    // Gold: a pile that grows.
    const int piles[] = {0, 0, 1, 3, 6};
    for (int n = 2; n <= 4; ++n) {
        Canvas c(140, 140);
        c.fillCircle(70, 112, 56, Rgba{0, 0, 0, 40});
        const int rows = piles[n];
        // Row 0 is the top with one coin and the last row rests at 104. With 3 rows the top coin
        // is at 70, 60 and the bottom ones at 36, 70 and 104. Going downwards lets lower rows
        // overlap those above.
        for (int row = 0; row < rows; ++row)
            for (int k = 0; k <= row; ++k)
                Coin(c, 70 + (k - row / 2.0f) * 34, 104 - (rows - 1 - row) * 22.0f, 22);
        Coin(c, 70, 60 - rows * 2.0f, 30);
        save(c, n);
    }
    // Diamonds: one to four gems.
    for (int n = 7; n <= 10; ++n) {
        Canvas c(140, 140);
        const int gems = n - 6;
        // Row gems - 1 holds the x places for that many gems. The unused places are 0 and are not
        // read, since the loop stops at gems.
        const float xs[4][4] = {{70}, {50, 90}, {40, 70, 100}, {38, 62, 86, 110}};
        // Gems at odd places sit 14 higher, at 62 instead of 76, and a lone gem is drawn larger.
        for (int g = 0; g < gems; ++g)
            Gem(c, xs[gems - 1][g], 76 - (g % 2) * 14.0f, gems == 1 ? 48.0f : 30.0f,
                Rgba{70, 190, 240, 255});
        save(c, n);
    }
    // The white card spans 22 to 110 and 10 to 126, so its middle is 66, 68, where the glyph goes.
    // The shadow is the same shape moved by 4 both ways.
    const auto card = [&](const int n, const std::string& glyph, const Rgba colour) {
        Canvas c(140, 140);
        c.fillRoundRect(26, 14, 88, 116, 14, Rgba{0, 0, 0, 60});
        c.fillRoundRect(22, 10, 88, 116, 14, kWhite);
        c.fillRoundRect(27, 15, 78, 106, 11, colour);
        Outlined(c, fonts.chinese(44), glyph, kWhite, Shade(colour, 0.5f), 66, 68, 3);
        save(c, n);
    };
    // Numbers are given by hand because they are not in one run: 15 is followed by 18.
    card(11, "免", Rgba{60, 150, 90, 255});
    card(12, "×2", Rgba{220, 120, 40, 255});
    card(13, "×4", Rgba{220, 80, 40, 255});
    card(14, "×8", Rgba{200, 40, 60, 255});
    card(15, "记", Rgba{70, 120, 210, 255});
    card(18, "话", Rgba{230, 160, 30, 255});
    card(19, "喇", Rgba{180, 70, 200, 255});
    return ok;
}

// The discs differ by 4 in radius, which makes the white ring. The faint disc is moved up to look
// like light from above.
bool CornerBadge(Fonts& fonts, const fs::path& path, const std::string& text, const Rgba colour) {
    Canvas c(90, 90);
    c.fillCircle(45, 45, 40, kWhite);
    c.fillCircle(45, 45, 36, colour);
    c.fillCircle(45, 38, 26, Rgba{255, 255, 255, 40});
    Outlined(c, fonts.chinese(26), text, kWhite, Shade(colour, 0.5f), 45, 45, 2);
    return Save(c, path);
}

// Writes to three folders: the shop's own, the public one for the tab plate and page dots, and the
// vip one for the dialog.
bool DrawShop(Fonts& fonts, const fs::path& out) {
    const fs::path s = out / "res/Hall/shop";
    bool ok = true;
    {
        Canvas bg(1280, 800);
        bg.verticalGradient(Rgba{110, 40, 60, 255}, Rgba{40, 12, 28, 255});
        bg.fillRoundRect(30, 126, 1220, 656, 30, Rgba{255, 240, 210, 40});
        bg.strokeRoundRect(30, 126, 1220, 656, 30, 3, Rgba{236, 186, 60, 160});
        bg.grain(3, 5u);
        ok &= Save(bg, s / "sprShopBg.png");
        Canvas top(1280, 120);
        top.fillRoundRect(0, 0, 1280, 120, 0, Rgba{40, 10, 20, 230});
        top.fillRoundRect(0, 0, 1280, 8, 0, kGold);
        ok &= Save(top, s / "sprShopTop.png");
    }
    {
        Canvas tab(200, 76);
        tab.fillRoundRect(0, 0, 200, 76, 24, kGold);
        tab.fillRoundRect(4, 4, 192, 68, 20, Rgba{230, 90, 40, 255});
        ok &= Save(tab, out / "res/public/sprCommonDlgBottom2.png");
    }
    for (int look = 0; look < 2; ++look) {
        Canvas tab(180, 60);
        // The cast is needed because the value depends on look, and braces refuse to narrow an int
        // that is not a constant.
        tab.fillRoundRect(0, 0, 180, 60, 20,
                          Rgba{0, 0, 0, static_cast<Uint8>(look == 0 ? 60 : 110)});
        ok &= Save(tab, s / ("btnTab" + std::to_string(look + 1) + ".png"));
        Canvas back(80, 80);
        back.fillCircle(40, 40, 38, kGold);
        back.fillCircle(40, 40, 34, look == 0 ? Rgba{200, 70, 50, 255} : Rgba{150, 50, 35, 255});
        // An arrow to the left: the tip is at 22, 40 and the shaft runs from 44 to 58.
        back.fillPolygon({{22, 40}, {44, 20}, {44, 32}, {58, 32}, {58, 48}, {44, 48}, {44, 60}},
                         kWhite);
        ok &= Save(back, s / ("btnBack" + std::to_string(look + 1) + ".png"));
    }
    {
        Canvas money(250, 100);
        money.fillRoundRect(0, 0, 250, 100, 20, Rgba{0, 0, 0, 120});
        money.strokeRoundRect(0, 0, 250, 100, 20, 2, kGold);
        ok &= Save(money, s / "sprMoneyBg.png");
        Canvas gem(36, 36);
        // Set a little below the middle because a gem reaches further down than up: here it covers
        // about 6 to 35 of 36 rows.
        Gem(gem, 18, 19, 16, Rgba{70, 190, 240, 255});
        ok &= Save(gem, s / "sprDiamondIcon.png");
        Canvas gift(32, 32);
        // Box, lid, ribbon, bow: the lid is 2 wider on each side, and the ribbon must follow both
        // to run across them.
        gift.fillRoundRect(3, 12, 26, 18, 3, Rgba{220, 50, 60, 255});
        gift.fillRoundRect(1, 8, 30, 7, 2, Rgba{240, 80, 80, 255});
        gift.fillRoundRect(14, 8, 4, 22, 1, kGold);
        gift.fillCircle(11, 6, 5, kGold);
        gift.fillCircle(21, 6, 5, kGold);
        ok &= Save(gift, s / "sprGiftIcon.png");
        Canvas item(340, 290);
        item.fillRoundRect(0, 0, 340, 290, 26, Rgba{200, 130, 50, 255});
        item.fillRoundRect(4, 4, 332, 282, 23, Rgba{255, 246, 222, 255});
        item.fillRoundRect(4, 4, 332, 62, 23, Rgba{250, 220, 160, 255});
        // Squares off the header: the strip ends at 66 like the rounded plate above it, so the
        // lower corners are filled and just the top ones stay round.
        item.fillRoundRect(4, 46, 332, 20, 0, Rgba{250, 220, 160, 255});
        item.fillRoundRect(18, 76, 148, 148, 18, Rgba{240, 220, 190, 255});
        item.fillRoundRect(12, 226, 316, 2, 1, Rgba{220, 190, 150, 255});
        ok &= Save(item, s / "sprItemBg.png");
    }
    ok &= PlatePair(fonts, s / "btnBuy", "", 110, 50, Rgba{230, 100, 30, 255},
                    Rgba{150, 60, 20, 255});
    ok &= PlatePair(fonts, s / "btnSpecial", "", 260, 70, Rgba{180, 80, 200, 255}, kGold);
    ok &= CornerBadge(fonts, s / "cornerHot.png", "热卖", Rgba{230, 40, 40, 255});
    ok &= CornerBadge(fonts, s / "cornerBest.png", "超值", Rgba{240, 150, 20, 255});
    // Colours and words are matched by position and also number the cards: year is 1, month 2,
    // week 3.
    const Rgba vipColours[] = {{200, 140, 30, 255}, {190, 70, 160, 255}, {70, 120, 210, 255}};
    const char* const vipNames[] = {"年", "月", "周"};
    for (int i = 0; i < 3; ++i) {
        Canvas card(340, 460);
        card.fillRoundRect(0, 0, 340, 460, 30, kGold);
        card.fillRoundRect(5, 5, 330, 450, 26, vipColours[i]);
        card.fillRoundRect(5, 5, 330, 160, 26, Rgba{255, 255, 255, 40});
        card.fillCircle(170, 230, 56, Rgba{0, 0, 0, 50});
        Outlined(card, fonts.chinese(60), vipNames[i], kGold, kBrown, 170, 230, 3);
        ok &= Save(card, s / ("sprVipCard" + std::to_string(i + 1) + ".png"));
    }
    // Runs from week to year, the reverse of the cards above, which does no harm as each word
    // carries its own file name.
    const std::pair<const char*, const char*> vipGoods[] = {
        {"vipWeek.png", "周"}, {"vipMonth.png", "月"}, {"vipYear.png", "年"}};
    for (const auto& [file, word] : vipGoods) {
        Canvas c(140, 140);
        c.fillCircle(70, 70, 62, Rgba{150, 90, 10, 255});
        c.fillCircle(70, 70, 56, kGold);
        c.text(fonts.bold(34), "VIP", Rgba{130, 30, 10, 255}, 70, 52);
        c.text(fonts.chinese(34), word, Rgba{130, 30, 10, 255}, 70, 94);
        ok &= Save(c, s / file);
    }
    // Counts from 1 because i is the file number: 1 is the faint dot, 2 the gold one.
    for (int i = 1; i <= 2; ++i) {
        Canvas dot(40, 24);
        dot.fillCircle(20, 12, 10, i == 1 ? Rgba{255, 255, 255, 110} : kGold);
        ok &= Save(dot, out / ("res/public/selectPage" + std::to_string(i) + ".png"));
    }
    // The VIP dialog.
    const fs::path v = out / "res/Hall/vip";
    {
        Canvas dlg(800, 540);
        dlg.fillRoundRect(0, 0, 800, 540, 36, Rgba{150, 90, 10, 255});
        dlg.fillRoundRect(5, 5, 790, 530, 32, kCream);
        dlg.fillRoundRect(5, 5, 790, 96, 32, Rgba{200, 60, 50, 255});
        // As on the item card, a square strip fills the lower corners of the red header; both end
        // at 101.
        dlg.fillRoundRect(5, 70, 790, 31, 0, Rgba{200, 60, 50, 255});
        dlg.fillCircle(120, 190, 50, kGold);
        dlg.text(fonts.bold(32), "VIP", Rgba{130, 30, 10, 255}, 120, 190);
        ok &= Save(dlg, v / "sprVipDlgBg.png");
    }
    ok &= PlatePair(fonts, v / "btnJoin", "", 260, 72, Rgba{220, 80, 40, 255}, kGold);
    return ok;
}

// Takes the fonts just to have the same form as its siblings; the coins carry no text.
bool DrawCoins(Fonts&, const fs::path& out) {
    bool ok = true;
    for (int f = 0; f < 7; ++f) {
        Canvas c(48, 48);
        // The coin turns: its face narrows and widens again over the frames.
        const float w = 8 + 38 * std::fabs(std::cos(f * kPi / 7));
        c.fillRoundRect(24 - w / 2, 2, w, 44, w / 2, Rgba{170, 110, 20, 255});
        // The face is inset by 2. The lower limits keep width and radius positive should the coin
        // be made narrower.
        c.fillRoundRect(24 - w / 2 + 2, 4, std::max(2.0f, w - 4), 40, std::max(1.0f, w / 2 - 2),
                        Rgba{246, 196, 60, 255});
        // The mark is left out when the coin is nearly edge on, which is the case in frames 3 and
        // 4.
        if (w > 20) c.fillRoundRect(22, 14, 4, 20, 2, Rgba{200, 140, 30, 255});
        ok &= Save(c, out / ("res/public/Ani-CoinFalling/" + std::to_string(f) + ".png"));
    }
    return ok;
}

// The groups write different files and share no state but the fonts, so their order is free, and a
// failure in one does not keep the others from running.
bool DrawLobby(Fonts& fonts, const fs::path& out) {
    bool ok = DrawHall(fonts, out);
    ok &= GoodsIcons(fonts, out);
    ok &= DrawShop(fonts, out);
    ok &= DrawCoins(fonts, out);
    return ok;
}

// Passes DrawLobby on as a pointer under the name "lobby"; it is not called directly here.
static const ArtRegistration kArt{"lobby", &DrawLobby};

}  // namespace
