// The table's seats, tips, panels, icons and effects, and the pictures of the
// end-of-hand panel and the offline room choice.

#include <cmath>

#include "ArtKit.h"

namespace {

const Rgba kInk{70, 40, 15, 255};
const Rgba kWood{140, 80, 30, 255};

// A rounded plate with one line of text.
bool Plate(Fonts& fonts, const fs::path& path, const std::string& text, const int w, const int h,
           const Rgba fill, const Rgba edge, const Rgba ink, const float fontScale = 0.55f) {
    Canvas c(w, h);
    c.fillRoundRect(0, 0, w, h, h / 2.6f, edge);
    c.fillRoundRect(3, 3, w - 6, h - 6, h / 2.6f - 3, fill);
    if (!text.empty())
        c.text(fonts.chinese(static_cast<int>(h * fontScale)), text, ink, w / 2.0f, h / 2.0f,
               w - 12.0f);
    return Save(c, path);
}

// A round icon with a glyph (pressed: darker; disabled: grey).
bool RoundIcon(Fonts& fonts, const fs::path& path, const std::string& glyph, const int look,
               const Rgba base) {
    const int s = 60;
    Canvas c(s, s);
    const Rgba fill = look == 2 ? Rgba{140, 140, 140, 255}
                      : look == 1
                          ? Rgba{static_cast<Uint8>(base.r * 0.7), static_cast<Uint8>(base.g * 0.7),
                                 static_cast<Uint8>(base.b * 0.7), 255}
                          : base;
    c.fillCircle(s / 2.0f, s / 2.0f, s / 2.0f, Rgba{40, 30, 20, 220});
    c.fillCircle(s / 2.0f, s / 2.0f, s / 2.0f - 3, fill);
    c.text(fonts.chinese(30), glyph, kWhite, s / 2.0f, s / 2.0f, s - 10.0f);
    return Save(c, path);
}

bool Clock(Fonts& fonts, const fs::path& path) {
    Canvas c(80, 80);
    c.fillCircle(40, 42, 36, Rgba{120, 60, 20, 255});
    c.fillCircle(40, 42, 31, Rgba{255, 236, 170, 255});
    c.fillRoundRect(30, 0, 20, 12, 4, Rgba{120, 60, 20, 255});
    (void)fonts;
    return Save(c, path);
}

bool Coin(const fs::path& path) {
    Canvas c(30, 30);
    c.fillCircle(15, 15, 14, Rgba{170, 110, 20, 255});
    c.fillCircle(15, 15, 11, Rgba{250, 200, 60, 255});
    c.fillRoundRect(11, 8, 8, 14, 3, Rgba{200, 140, 30, 255});
    return Save(c, path);
}

bool CardBackSmall(const fs::path& path, const int w, const int h) {
    Canvas c(w, h);
    c.fillRoundRect(0, 0, w, h, w / 10.0f, kWhite);
    c.fillRoundRect(w / 14.0f, w / 14.0f, w - w / 7.0f, h - w / 7.0f, w / 16.0f,
                    Rgba{30, 72, 150, 255});
    c.fillCircle(w / 2.0f, h / 2.0f, w / 4.0f, Rgba{236, 186, 60, 255});
    c.fillCircle(w / 2.0f, h / 2.0f, w / 4.0f - 3, Rgba{180, 30, 40, 255});
    return Save(c, path);
}

bool Star(Fonts& fonts, const fs::path& path, const std::string& word, const Rgba a, const Rgba b,
          const int w, const int h) {
    Canvas c(w, h);
    c.fillRoundRect(0, h * 0.15f, w, h * 0.7f, h * 0.3f, a);
    c.fillRoundRect(6, h * 0.15f + 6, w - 12, h * 0.7f - 12, h * 0.3f - 6, b);
    for (const auto& [dx, dy] : {std::pair{-3.0f, 0.0f}, {3.0f, 0.0f}, {0.0f, -3.0f}, {0.0f, 3.0f}})
        c.text(fonts.chinese(static_cast<int>(h * 0.45f)), word, Rgba{90, 20, 10, 255},
               w / 2.0f + dx, h / 2.0f + dy, w - 20.0f);
    c.text(fonts.chinese(static_cast<int>(h * 0.45f)), word, Rgba{255, 240, 120, 255}, w / 2.0f,
           h / 2.0f, w - 20.0f);
    return Save(c, path);
}

bool Gift(Fonts& fonts, const fs::path& path, const std::string& glyph, const Rgba colour) {
    Canvas c(64, 64);
    c.fillCircle(32, 32, 30, Rgba{255, 255, 255, 200});
    c.text(fonts.symbol(40), glyph, colour, 32, 32, 56);
    return Save(c, path);
}

bool DrawSeats(Fonts& fonts, const fs::path& out) {
    bool ok = true;
    const fs::path g = out / "Game";
    ok &= Panel(g / "sprGameHeadBg.png", 124, 124, 22, Rgba{30, 50, 40, 200},
                Rgba{236, 186, 60, 255});
    ok &= Plate(fonts, g / "sprGameIdentityLord.png", "地主", 64, 36, Rgba{230, 70, 40, 255}, kGold,
                kWhite, 0.62f);
    ok &= Plate(fonts, g / "sprGameIdentityFarmer.png", "农民", 64, 36, Rgba{60, 140, 70, 255},
                kGold, kWhite, 0.62f);
    ok &= Coin(g / "sprGameCoin.png");
    ok &= Clock(fonts, g / "sprGameClock.png");
    ok &= CardBackSmall(g / "sprSurplusCard.png", 50, 68);
    ok &= CardBackSmall(g / "sprDealingBackCard.png", 98, 134);
    ok &= Plate(fonts, g / "sprGameBaseBg.png", "底分", 150, 36, Rgba{0, 0, 0, 150},
                Rgba{236, 186, 60, 200}, Rgba{255, 230, 160, 255});
    ok &= Plate(fonts, g / "sprGameMultiBg.png", "倍数", 150, 36, Rgba{0, 0, 0, 150},
                Rgba{236, 186, 60, 200}, Rgba{255, 230, 160, 255});
    // The labels sit on the right half of the plates: the words move left.
    for (const char* name : {"sprGameBaseBg.png", "sprGameMultiBg.png"}) {
        Canvas c(150, 36);
        c.fillRoundRect(0, 0, 150, 36, 14, Rgba{236, 186, 60, 200});
        c.fillRoundRect(2, 2, 146, 32, 12, Rgba{0, 0, 0, 150});
        c.text(fonts.chinese(20), std::string(name)[7] == 'B' ? "底分" : "倍数",
               Rgba{255, 230, 160, 255}, 40, 18);
        ok &= Save(c, g / name);
    }
    // Seat tips and table tips.
    const std::pair<const char*, const char*> seatTips[] = {
        {"CallLord", "叫地主"}, {"NoCallLord", "不叫"}, {"RobLord", "抢地主"},
        {"NoRobLord", "不抢"},  {"BrightCard", "明牌"}, {"NoBrightCard", "不明牌"},
        {"Pass0", "不出"},      {"Pass1", "要不起"},    {"Pass2", "过"}};
    for (const auto& [name, text] : seatTips)
        ok &= Plate(fonts, g / (std::string("sprUserTips") + name + ".png"), text, 150, 56,
                    Rgba{255, 246, 220, 240}, Rgba{200, 120, 30, 255}, Rgba{180, 60, 20, 255});
    const std::pair<const char*, const char*> tableTips[] = {
        {"WaitUser", "正在等待其他玩家..."},        {"WaitCallLord1", "等待上家叫地主..."},
        {"WaitCallLord2", "等待下家叫地主..."},     {"WaitRobLord1", "等待上家抢地主..."},
        {"WaitRobLord2", "等待下家抢地主..."},      {"WaitBright1", "是否明牌？"},
        {"WaitBright2", "等待地主明牌..."},         {"Restore", "正在恢复牌局..."},
        {"NetDelay", "网络不稳定，正在重新连接..."}};
    for (const auto& [name, text] : tableTips)
        ok &= Plate(fonts, g / (std::string("sprTableTip") + name + ".png"), text, 420, 50,
                    Rgba{0, 0, 0, 170}, Rgba{255, 255, 255, 90}, Rgba{255, 240, 200, 255}, 0.5f);
    ok &= Plate(fonts, g / "sprNoLargerCard.png", "没有牌大过上家", 360, 50, Rgba{0, 0, 0, 170},
                Rgba{255, 255, 255, 90}, Rgba{255, 220, 120, 255}, 0.5f);
    ok &= Plate(fonts, g / "sprGameGuide1.png", "牌不太好，先看看再说", 300, 50,
                Rgba{255, 250, 220, 240}, kWood, kInk, 0.45f);
    ok &= Plate(fonts, g / "sprGameGuide2.png", "好牌！试试翻倍卡", 260, 50,
                Rgba{255, 250, 220, 240}, kWood, kInk, 0.45f);
    ok &= Plate(fonts, g / "sprLaiZiTipBg.png", "癞子", 110, 44, Rgba{120, 40, 140, 230}, kGold,
                kWhite, 0.5f);
    ok &= Panel(g / "sprPanelBg.png", 120, 120, 20, Rgba{20, 30, 40, 225}, Rgba{236, 186, 60, 255});
    ok &= Panel(g / "sprChatBubble.png", 300, 80, 24, Rgba{255, 255, 240, 240},
                Rgba{150, 120, 60, 255});
    ok &= Plate(fonts, g / "sprChatLine1.png", "", 380, 44, Rgba{255, 246, 220, 255}, kWood, kInk);
    ok &= Plate(fonts, g / "sprChatLine2.png", "", 380, 44, Rgba{220, 200, 160, 255}, kWood, kInk);
    ok &=
        Panel(g / "sprResultBg.png", 760, 560, 30, Rgba{30, 24, 50, 240}, Rgba{236, 186, 60, 255});
    // Icons of the top bar: chat, trustee, settings, leave.
    const char* const glyphs[] = {"聊", "托", "设", "退"};
    for (int i = 0; i < 4; ++i)
        for (int look = 0; look < 3; ++look)
            ok &= RoundIcon(fonts,
                            g / ("menuGameTopIcon" + std::to_string(i) + "_" +
                                 std::to_string(look + 1) + ".png"),
                            glyphs[i], look, Rgba{60, 120, 190, 255});
    for (int look = 0; look < 2; ++look) {
        ok &= RoundIcon(fonts, g / ("menuGameRedouble" + std::to_string(look + 1) + ".png"), "倍",
                        look, Rgba{210, 80, 40, 255});
        ok &= RoundIcon(fonts, g / ("menuGameGetGold" + std::to_string(look + 1) + ".png"), "金",
                        look, Rgba{220, 160, 30, 255});
        ok &= RoundIcon(fonts, g / ("menuLordBrightCard" + std::to_string(look + 1) + ".png"), "看",
                        look, Rgba{180, 60, 60, 255});
        ok &= RoundIcon(fonts, g / ("btnClose" + std::to_string(look + 1) + ".png"), "×", look,
                        Rgba{170, 50, 40, 255});
        ok &= ButtonBackground(g / ("btnResult" + std::to_string(look + 1) + ".png"), 200, 72,
                               look == 0 ? Rgba{120, 190, 255, 255} : Rgba{80, 130, 200, 255},
                               Rgba{40, 110, 210, 255}, Rgba{20, 50, 110, 255});
        ok &= ButtonBackground(g / ("btnResultMain" + std::to_string(look + 1) + ".png"), 200, 72,
                               look == 0 ? Rgba{255, 214, 110, 255} : Rgba{220, 170, 80, 255},
                               Rgba{236, 140, 30, 255}, Rgba{120, 60, 10, 255});
    }
    ok &= ButtonBackground(g / "btnResult3.png", 200, 72, Rgba{200, 200, 200, 255},
                           Rgba{140, 140, 140, 255}, Rgba{80, 80, 80, 255});
    ok &= Caption(fonts, g / "menuGameStopTrust1.png", "取消托管", kWhite, 220, 60);
    ok &=
        Caption(fonts, g / "menuGameStopTrust2.png", "取消托管", Rgba{190, 190, 190, 255}, 220, 60);
    for (const int x : {2, 4, 8})
        ok &= Plate(fonts, g / ("sprGameRedoubleX" + std::to_string(x) + ".png"),
                    "×" + std::to_string(x), 120, 80, Rgba{230, 80, 40, 255}, kGold, kWhite, 0.6f);
    ok &= Plate(fonts, g / "totalMultiIcon.png", "倍", 54, 54, Rgba{230, 80, 40, 255}, kGold,
                kWhite, 0.6f);
    // Effects of the card types.
    const std::pair<const char*, const char*> effects[] = {{"Shunzi", "顺子"},
                                                           {"Liandui", "连对"},
                                                           {"Plane", "飞机"},
                                                           {"Bomb", "炸弹"},
                                                           {"Rocket", "王炸"}};
    for (const auto& [name, word] : effects)
        ok &= Star(fonts, g / (std::string("sprEffect") + name + ".png"), word, kGold,
                   Rgba{210, 40, 30, 255}, 320, 140);
    // Gifts.
    ok &= Gift(fonts, g / "sprGameAniEgg1.png", "\u25CF", Rgba{240, 230, 200, 255});
    ok &= Gift(fonts, g / "sprGameAniEgg2.png", "\u25CF", Rgba{250, 200, 80, 255});
    ok &= Gift(fonts, g / "sprGameAniFlower1.png", "\u273F", Rgba{230, 60, 120, 255});
    ok &= Gift(fonts, g / "Ani_Loveness/heart1.png", "\u2665", Rgba{230, 40, 60, 255});
    ok &= Gift(fonts, g / "Ani_Loveness/kiss1.png", "\u2764", Rgba{240, 80, 120, 255});
    ok &= Gift(fonts, g / "Ani_Loveness/stone1.png", "\u25C6", Rgba{120, 120, 120, 255});
    ok &= Gift(fonts, g / "Ani_Loveness/slipper1.png", "\u25AC", Rgba{90, 60, 160, 255});
    // The card counter: its button, the strip of counts with the ranks above, its digits.
    for (int look = 0; look < 2; ++look)
        ok &= RoundIcon(fonts, g / ("menuGameRecord" + std::to_string(look + 1) + ".png"), "记",
                        look, Rgba{40, 150, 110, 255});
    {
        Canvas c(650, 60);
        c.fillRoundRect(0, 0, 650, 60, 14, Rgba{236, 186, 60, 220});
        c.fillRoundRect(2, 2, 646, 56, 12, Rgba{20, 30, 40, 225});
        const char* const ranks[] = {"3", "4", "5", "6", "7", "8",  "9", "10",
                                     "J", "Q", "K", "A", "2", "小", "大"};
        for (int i = 0; i < 15; ++i)
            c.text(fonts.chinese(18), ranks[i], Rgba{255, 230, 160, 255},
                   610.0f - 40.0f * i + 10.5f, 16);
        ok &= Save(c, g / "sprGameRecordBg.png");
    }
    ok &= DigitStrip(fonts, g / "sprGameRecordNum.png", 21, 26, '0', '9', kWhite,
                     Rgba{20, 60, 40, 255});
    {
        Canvas c(120, 36);
        c.text(fonts.chinese(24), "马上购买", Rgba{60, 220, 90, 255}, 60, 18);
        ok &= Save(c, g / "menuBuyRecord.png");
    }
    // Missions and the lucky chest.
    for (int look = 0; look < 2; ++look) {
        ok &= RoundIcon(fonts, g / ("menuGameMission" + std::to_string(look + 1) + ".png"), "任",
                        look, Rgba{200, 120, 40, 255});
        ok &= RoundIcon(fonts, g / ("Chest/menuChest" + std::to_string(look + 1) + ".png"), "宝",
                        look, Rgba{200, 150, 30, 255});
    }
    ok &= Panel(g / "sprGameMissionProgress1.png", 180, 18, 9, Rgba{80, 200, 90, 255},
                Rgba{40, 100, 40, 255});
    ok &= Panel(g / "sprGameMissionProgress2.png", 180, 18, 9, Rgba{90, 90, 100, 255},
                Rgba{50, 50, 60, 255});
    ok &= Plate(fonts, g / "sprGameMissionMenu1.png", "领取", 110, 46, Rgba{230, 140, 30, 255},
                kGold, kWhite);
    ok &= Plate(fonts, g / "sprGameMissionMenu2.png", "领取", 110, 46, Rgba{130, 130, 130, 255},
                Rgba{90, 90, 90, 255}, Rgba{200, 200, 200, 255});
    ok &= Panel(g / "Chest/sprChestTipsBg.png", 120, 44, 20, Rgba{0, 0, 0, 170},
                Rgba{236, 186, 60, 200});
    const char* const chestParts[] = {"sprChestShine",      "sprChestClose", "sprChestFlash",
                                      "sprChestOpen",       "sprChestStar",  "sprChestGiftBg",
                                      "sprChestGiftTitleBg"};
    for (const char* part : chestParts) {
        Canvas c(260, 200);
        const bool shine = part[8] == 'S' || part[8] == 'F';
        if (shine)
            c.fillCircle(130, 100, 95, Rgba{255, 230, 120, 80});
        else if (std::string(part).find("Gift") != std::string::npos)
            c.fillRoundRect(10, 20, 240, 160, 24, Rgba{60, 30, 80, 200});
        else {
            c.fillRoundRect(50, 70, 160, 100, 14, Rgba{160, 90, 30, 255});
            c.fillRoundRect(50, 50, 160, 40, 14, Rgba{200, 120, 40, 255});
            c.fillRoundRect(120, 80, 20, 30, 5, kGold);
        }
        ok &= Save(c, g / ("Chest/" + std::string(part) + ".png"));
    }
    ok &= Coin(out / "propIcon/sprGoodsIcon05.png");
    ok &= Plate(fonts, out / "propIcon/sprGoodsIcon18.png", "券", 60, 60, Rgba{60, 160, 220, 255},
                kGold, kWhite, 0.55f);
    ok &= Gift(fonts, out / "propIcon/sprGoodsIcon36.png", "\u25CF", Rgba{250, 160, 200, 255});
    // Chat tabs.
    ok &= Plate(fonts, g / "sprChatTab1.png", "", 160, 44, Rgba{60, 80, 110, 255},
                Rgba{120, 140, 170, 255}, kWhite);
    ok &= Plate(fonts, g / "sprChatTab2.png", "", 160, 44, Rgba{200, 120, 40, 255}, kGold, kWhite);
    // VIP: the seat's button, the parked car, head frames.
    ok &= Plate(fonts, g / "gameTableIcon8.png", "VIP", 64, 32, Rgba{200, 40, 60, 255}, kGold,
                Rgba{255, 230, 120, 255}, 0.6f);
    {
        Canvas car(120, 60);
        car.fillRoundRect(6, 20, 108, 26, 10, Rgba{200, 30, 40, 255});
        car.fillRoundRect(28, 6, 56, 22, 9, Rgba{230, 60, 70, 255});
        car.fillRoundRect(34, 10, 20, 14, 4, Rgba{170, 220, 255, 255});
        car.fillRoundRect(58, 10, 20, 14, 4, Rgba{170, 220, 255, 255});
        car.fillCircle(30, 48, 10, kBlack);
        car.fillCircle(90, 48, 10, kBlack);
        car.fillCircle(30, 48, 4, Rgba{200, 200, 200, 255});
        car.fillCircle(90, 48, 4, Rgba{200, 200, 200, 255});
        ok &= Save(car, out / "res/carAni/inAni/25.png");
    }
    const Rgba frames[] = {{200, 200, 210, 255},
                           {236, 186, 60, 255},
                           {120, 200, 255, 255},
                           {230, 80, 160, 255},
                           {160, 90, 230, 255}};
    for (int f = 0; f < 5; ++f) {
        Canvas c(124, 124);
        c.strokeRoundRect(1, 1, 122, 122, 22, 5, frames[f]);
        ok &= Save(c, out / ("res/headPic/frame" + std::to_string(f + 1) + ".png"));
    }
    // Check box.
    ok &= Panel(out / "Public/chkBox.png", 44, 44, 8, Rgba{255, 255, 255, 255},
                Rgba{120, 80, 30, 255});
    {
        Canvas c(44, 44);
        c.text(fonts.symbol(36), "\u2714", Rgba{40, 150, 60, 255}, 22, 22);
        ok &= Save(c, out / "Public/chkMark.png");
    }
    // The end-of-hand panel.
    const fs::path e = out / "res/gamePanel/game";
    ok &= Panel(e / "sprGameEndTitleBg1.png", 420, 90, 40, Rgba{220, 60, 40, 255}, kGold);
    ok &= Panel(e / "sprGameEndTitleBg2.png", 420, 90, 40, Rgba{80, 90, 120, 255},
                Rgba{190, 190, 200, 255});
    {
        Canvas w(300, 80), l(300, 80);
        w.text(fonts.chinese(56), "胜 利", Rgba{255, 240, 120, 255}, 150, 40);
        l.text(fonts.chinese(56), "失 败", Rgba{220, 230, 255, 255}, 150, 40);
        ok &= Save(w, e / "sprGameEndWin.png");
        ok &= Save(l, e / "sprGameEndLost.png");
    }
    const std::pair<const char*, const char*> roles[] = {{"Lorder", "地主"}, {"Farmer", "农民"}};
    for (const auto& [name, word] : roles) {
        ok &= Plate(fonts, e / (std::string("sprGameEnd") + name + "1.png"), word, 130, 60,
                    Rgba{230, 80, 40, 255}, kGold, kWhite, 0.55f);
        ok &= Plate(fonts, e / (std::string("sprGameEnd") + name + "2.png"), word, 130, 60,
                    Rgba{100, 110, 130, 255}, Rgba{190, 190, 200, 255}, kWhite, 0.55f);
    }
    // The end screen's light, headings, drops, crying faces, guide and stamina.
    {
        Canvas light(420, 420);
        for (int ray = 0; ray < 12; ++ray) {
            const float a = ray * 3.14159f / 6;
            for (float r = 30; r < 200; r += 6)
                light.fillCircle(210 + r * std::cos(a), 210 + r * std::sin(a), 10 - r / 25,
                                 Rgba{255, 230, 120, 90});
        }
        ok &= Save(light, e / "sprGameEndLight.png");
    }
    const char* const headings[] = {"金币结算", "训练券结算", "积分结算", "比赛结算"};
    for (int i = 0; i < 4; ++i)
        ok &= Plate(fonts, e / ("sprGameEndScore" + std::to_string(i + 1) + ".png"), headings[i],
                    260, 44, Rgba{60, 50, 90, 255}, kGold, Rgba{255, 230, 160, 255}, 0.5f);
    ok &= Gift(fonts, e / "sprGameColorEgg.png", "\u25CF", Rgba{250, 160, 200, 255});
    ok &= Plate(fonts, e / "sprGameSpinTicket.png", "奖券", 70, 44, Rgba{230, 80, 40, 255}, kGold,
                kWhite, 0.5f);
    for (const char* who : {"Lord", "Farmer"}) {
        for (int f = 1; f <= 2; ++f) {
            Canvas c(150, 150);
            c.fillCircle(75, 75, 70, Rgba{250, 220, 190, 255});
            c.fillRoundRect(40, 55, 20, 6, 3, kBlack);
            c.fillRoundRect(90, 55, 20, 6, 3, kBlack);
            c.fillRoundRect(55, 100, 40, 8, 4, Rgba{150, 60, 40, 255});
            for (int t = 0; t < 3; ++t)
                c.fillCircle(48 + 2 * f, 70 + t * 14 + f * 5, 5, Rgba{90, 160, 255, 255}),
                    c.fillCircle(102 - 2 * f, 70 + t * 14 + f * 5, 5, Rgba{90, 160, 255, 255});
            if (who[0] == 'L') c.fillRoundRect(30, 8, 90, 24, 8, kGold);
            ok &= Save(c, e / (std::string("Ani-") + who + "Cry/" + std::to_string(f) + ".png"));
        }
    }
    ok &= Plate(fonts, out / "res/Guide/sprGuideTips1.png", "恭喜获得抽奖券，快去抽奖吧！", 420, 60,
                Rgba{255, 250, 220, 240}, kWood, kInk, 0.4f);
    ok &= Gift(fonts, out / "res/Guide/sprGuideClick1.png", "\u261D", Rgba{250, 200, 120, 255});
    ok &= Gift(fonts, out / "res/Guide/sprGuideClick2.png", "\u261D", Rgba{230, 170, 90, 255});
    ok &= Plate(fonts, out / "res/Activity/activity/menuIcon1.png", "券", 56, 56,
                Rgba{60, 160, 220, 255}, kGold, kWhite, 0.55f);
    ok &= Gift(fonts, out / "res/Arena/sprStamina.png", "\u2665", Rgba{230, 60, 60, 255});
    for (int f = 1; f <= 10; ++f) {
        Canvas c(64, 64);
        const Uint8 alpha = static_cast<Uint8>(255 - f * 22);
        c.fillCircle(32 - f * 1.5f, 32, 14, Rgba{230, 60, 60, alpha});
        c.fillCircle(32 + f * 1.5f, 32, 14, Rgba{230, 60, 60, alpha});
        ok &= Save(c, out / ("res/Arena/Ani-Broken/" + std::to_string(f) + ".png"));
    }
    // The offline room choice.
    const fs::path s = out / "res/Hall/Single";
    {
        Canvas title(520, 90);
        for (const auto& [dx, dy] :
             {std::pair{-3.0f, 0.0f}, {3.0f, 0.0f}, {0.0f, -3.0f}, {0.0f, 3.0f}})
            title.text(fonts.chinese(64), "单机斗地主", Rgba{90, 30, 10, 255}, 260 + dx, 45 + dy);
        title.text(fonts.chinese(64), "单机斗地主", Rgba{255, 220, 90, 255}, 260, 45);
        ok &= Save(title, s / "sprSingleTitle.png");
    }
    const std::pair<const char*, const char*> rooms[] = {{"Wild", "癞子场"}, {"Classic", "经典场"}};
    for (const auto& [name, word] : rooms) {
        for (int look = 0; look < 2; ++look) {
            Canvas c(340, 420);
            const bool wild = name[0] == 'W';
            const Rgba top = wild ? Rgba{170, 80, 210, 255} : Rgba{230, 120, 40, 255};
            const Rgba fill =
                look == 0 ? top
                          : Rgba{static_cast<Uint8>(top.r * 0.75), static_cast<Uint8>(top.g * 0.75),
                                 static_cast<Uint8>(top.b * 0.75), 255};
            c.fillRoundRect(0, 0, 340, 420, 36, kGold);
            c.fillRoundRect(6, 6, 328, 408, 32, fill);
            c.fillCircle(170, 170, 95, Rgba{255, 255, 255, 60});
            c.text(fonts.chinese(120), wild ? "癞" : "经", kWhite, 170, 170);
            c.text(fonts.chinese(56), word, kWhite, 170, 330);
            c.text(fonts.chinese(26), wild ? "百搭牌，随机一个点数" : "原汁原味的斗地主",
                   Rgba{255, 240, 200, 255}, 170, 385);
            ok &= Save(c, s / (std::string("btnRoom") + name + std::to_string(look + 1) + ".png"));
        }
    }
    const std::pair<const char*, const char*> menus[] = {
        {"Menu", "菜单"}, {"Setting", "设置"}, {"Help", "帮助"}, {"Feedback", "反馈"}};
    for (const auto& [name, word] : menus)
        for (int look = 0; look < 2; ++look)
            ok &= Plate(fonts, s / (std::string("btn") + name + std::to_string(look + 1) + ".png"),
                        word, 150, 54, look == 0 ? Rgba{60, 120, 190, 255} : Rgba{40, 80, 140, 255},
                        kGold, kWhite);
    for (int look = 0; look < 2; ++look)
        ok &= Plate(fonts, s / ("btnQuickStart" + std::to_string(look + 1) + ".png"), "快速开始",
                    300, 90, look == 0 ? Rgba{80, 180, 70, 255} : Rgba{60, 140, 50, 255}, kGold,
                    kWhite, 0.5f);
    for (int f = 1; f <= 6; ++f) {
        Canvas c(60, 60);
        const float a = static_cast<float>(f) * 60.0f * 3.14159f / 180.0f;
        c.fillCircle(30 + 18 * std::cos(a), 30 + 18 * std::sin(a), 10, Rgba{255, 240, 120, 255});
        c.fillCircle(30, 30, 8, Rgba{255, 255, 255, 200});
        ok &= Save(c, out / ("res/Hall/Hall/Ani-QuickStart/" + std::to_string(f) + ".png"));
    }
    return ok;
}

const ArtRegistration kSeats{"table seats", &DrawSeats};

}  // namespace
