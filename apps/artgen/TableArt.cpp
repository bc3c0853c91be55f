// The table's pictures: digit strips, operation buttons and captions, dialog
// buttons, the felt, backgrounds, alert panels and the loading bar.

#include "ArtKit.h"

namespace {

// Card ranks A..K in cells, for the wild-rank banner.
bool RankStrip(Fonts& fonts, const fs::path& path, const int cellW, const int cellH) {
    Canvas strip(cellW * 13, cellH);
    for (int v = 1; v <= 13; ++v) {
        strip.text(fonts.bold(v == 10 ? 20 : 26), kValueText[v], Rgba{255, 236, 150, 255},
                   cellW * (v - 0.5f), cellH / 2.0f, cellW - 2.0f);
    }
    return Save(strip, path);
}

bool FeltTable(const fs::path& path) {
    Canvas felt(1280, 800);
    felt.verticalGradient(Rgba{22, 118, 64, 255}, Rgba{12, 86, 46, 255});
    felt.grain(6, 20240601u);
    // The table's rim: a lighter oval around the play area.
    felt.strokeRoundRect(60, 40, 1160, 720, 340, 5, Rgba{110, 190, 120, 90});
    felt.vignette(0.55f);
    return Save(felt, path);
}

bool DrawTable(Fonts& fonts, const fs::path& out) {
    bool ok = true;
    const Rgba yellow{255, 222, 90, 255}, brown{110, 60, 10, 255};
    ok &= DigitStrip(fonts, out / "Game/totalMultiFont.png", 46, 54, '/', '9', yellow, brown);
    ok &= DigitStrip(fonts, out / "Game/sprMultiBaseNum.png", 15, 21, '0', '9', yellow, brown);
    ok &= DigitStrip(fonts, out / "Game/sprSurplusNum1.png", 29, 30, '0', '9', kWhite,
                     Rgba{20, 60, 30, 255});
    ok &= DigitStrip(fonts, out / "Game/sprSurplusNum2.png", 29, 30, '0', '9',
                     Rgba{255, 90, 70, 255}, Rgba{70, 10, 10, 255});
    ok &= DigitStrip(fonts, out / "res/gamePanel/game/sprGameEndWinNum.png", 24, 32, '+', '9',
                     yellow, brown);
    ok &= DigitStrip(fonts, out / "res/gamePanel/game/sprGameEndLostNum.png", 24, 32, '-', '9',
                     Rgba{170, 210, 255, 255}, Rgba{20, 40, 90, 255});
    ok &= RankStrip(fonts, out / "Game/sprLaiZiTipNum.png", 29, 31);

    // Table buttons: two backgrounds and a disabled one, captions in two looks.
    ok &= ButtonBackground(out / "Game/menuGameOperate1.png", 180, 76, Rgba{120, 190, 255, 255},
                           Rgba{40, 110, 210, 255}, Rgba{20, 50, 110, 255});
    ok &= ButtonBackground(out / "Game/menuGameOperate2.png", 180, 76, Rgba{255, 214, 110, 255},
                           Rgba{236, 140, 30, 255}, Rgba{120, 60, 10, 255});
    ok &= ButtonBackground(out / "Game/menuGameOperate3.png", 180, 76, Rgba{200, 200, 200, 255},
                           Rgba{140, 140, 140, 255}, Rgba{80, 80, 80, 255});
    const std::pair<const char*, const char*> captions[] = {
        {"NoCallLord", "不叫"}, {"CallLord", "叫地主"},     {"NoRobLord", "不抢"},
        {"RobLord", "抢地主"},  {"NoBrightCard", "不明牌"}, {"BrightCard", "明牌"},
        {"PassCard", "不出"},   {"Rechoose", "重选"},       {"Prompt", "提示"},
        {"OutCard", "出牌"},    {"StopTrust", "取消托管"}};
    for (const auto& [name, text] : captions) {
        const std::string stem = std::string("Game/menuGame") + name;
        ok &= Caption(fonts, out / (stem + "1.png"), text, kWhite, 150, 48);
        ok &= Caption(fonts, out / (stem + "2.png"), text, Rgba{170, 170, 170, 255}, 150, 48);
    }
    ok &= DialogButton(fonts, out / "res/public/menuConfirm1.png", "确定", false, true);
    ok &= DialogButton(fonts, out / "res/public/menuConfirm2.png", "确定", true, true);
    ok &= DialogButton(fonts, out / "res/public/menuCancel1.png", "取消", false, false);
    ok &= DialogButton(fonts, out / "res/public/menuCancel2.png", "取消", true, false);

    ok &= FeltTable(out / "Game/sprGameBg.png");
    ok &= HallBackground(out / "Public/sprBackground3.png", Rgba{40, 70, 140, 255},
                         Rgba{14, 24, 60, 255});
    ok &= HallBackground(out / "res/public/sprBackground2.png", Rgba{120, 40, 40, 255},
                         Rgba{40, 10, 20, 255});
    ok &= Panel(out / "Public/AlertLayer/spr9AlertBg.png", 86, 32, 14, Rgba{0, 0, 0, 170},
                Rgba{255, 255, 255, 90});
    ok &= Panel(out / "Loading/sprLoadingTrack.png", 600, 24, 12, Rgba{30, 30, 40, 220},
                Rgba{200, 200, 200, 255});
    ok &= Panel(out / "Loading/sprLoadingProgress.png", 600, 24, 12, Rgba{250, 190, 50, 255},
                Rgba{250, 220, 120, 255});
    return ok;
}

const ArtRegistration kTable{"table", &DrawTable};

}  // namespace
