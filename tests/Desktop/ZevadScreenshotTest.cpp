// Runs the desktop program under the offscreen video driver and reads its
// screenshots: the room choice, and an offline table whose cards stand where
// the hand rule puts them, a tapped card raised and a swipe raising a run.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Support/PngImage.h"

namespace {

const std::string kZevad = std::string(ZEVAD_BINARY_DIR) + "/apps/zevad";
const std::string kFelt = std::string(ZEVAD_BINARY_DIR) + "/res-gen/Game/sprGameBg.png";

// The hand rule for 17 cards: 67 pixels apart, the first at x = 5; 197 x 268.
constexpr int kCards = 17;
constexpr int kSpacing = 67;
constexpr int kFirstX = 5;
constexpr int kCardWidth = 197;
constexpr int kCardHeight = 268;
constexpr int kRaise = 20;

using testsupport::Distance;
using testsupport::Png;
using testsupport::Rgb;

int RunZevad(const std::string& arguments) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen " +
                                std::string("SDL_AUDIODRIVER=dummy ") + kZevad + " " + arguments +
                                " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The hand stands at the bottom of the screen, centred by the hand rule.
constexpr int kPanelX = 0, kPanelY = 0;
// Well after the deal: the hand is sorted and face up (the bids show above it).
constexpr int kTouchFrame = 300;
constexpr int kShotFrame = 330;

std::string CardMiddle(const int card, const int dy = 120) {
    return std::to_string(kPanelX + kFirstX + card * kSpacing + kSpacing / 2) + "," +
           std::to_string(kPanelY + dy);
}

int Shot(const std::string& name, const std::string& actions) {
    const std::string shot = std::string(ZEVAD_BINARY_DIR) + "/zevad_" + name + "_test.png";
    std::remove(shot.c_str());
    return RunZevad("--offline classic --seed 7 --screenshot " + shot + " --frames " +
                    std::to_string(kShotFrame) + " --touch-frame " + std::to_string(kTouchFrame) +
                    " --settings " + std::string(ZEVAD_BINARY_DIR) + "/zevad_" + name +
                    "_settings.txt " + actions);
}

TEST(ZevadScreenshot, CardsStandWhereTheHandRulePutsThemAndATapRaisesOne) {
    const int tapped = 4;
    ASSERT_EQ(Shot("table", "--tap " + CardMiddle(tapped)), 0);
    const Png screen(std::string(ZEVAD_BINARY_DIR) + "/zevad_table_test.png");
    const Png felt(kFelt);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(felt.ok()) << kFelt;
    ASSERT_EQ(screen.width(), 1280);
    ASSERT_EQ(screen.height(), 800);
    auto differs = [&](const int x, const int y) {
        return Distance(screen.at(x, y), felt.at(x, y)) > 60;
    };
    // Between the seats the felt shows as it is.
    EXPECT_FALSE(differs(640, 200 + 300));
    // Every card covers its visible strip, the last one its whole width.
    for (int i = 0; i < kCards; ++i) {
        const int left = kPanelX + kFirstX + i * kSpacing;
        const int visible = i + 1 == kCards ? kCardWidth : kSpacing;
        int covered = 0, samples = 0;
        for (int dx = 8; dx < visible - 8; dx += 8) {
            for (int dy = 20; dy < kCardHeight - 20; dy += 40) {
                covered += differs(left + dx, kPanelY + dy);
                ++samples;
            }
        }
        EXPECT_GT(covered * 10, samples * 9) << "card " << i << " at x " << left;
    }
    EXPECT_FALSE(
        differs(kPanelX + kFirstX + (kCards - 1) * kSpacing + kCardWidth + 3, kPanelY + 100));
    // The tapped card stands 20 pixels higher than the others.
    const int aboveRow = kPanelY + kCardHeight + kRaise / 2;
    const int tappedLeft = kPanelX + kFirstX + tapped * kSpacing;
    EXPECT_TRUE(differs(tappedLeft + kSpacing / 2, aboveRow)) << "raised";
    EXPECT_TRUE(differs(tappedLeft + kCardWidth - 10, aboveRow)) << "raised";
    EXPECT_FALSE(differs(tappedLeft + kCardWidth + 10, aboveRow)) << "not raised";
    EXPECT_FALSE(differs(tappedLeft - kSpacing / 2, aboveRow)) << "not raised";
    // The seats: both robots' heads and the player's show over the felt.
    EXPECT_TRUE(differs(80, 610));
    EXPECT_TRUE(differs(1200, 610));
    EXPECT_TRUE(differs(80, 420));
    // The three bottom cards stand face down at the top.
    EXPECT_TRUE(differs(555 + 39, 758));
    EXPECT_TRUE(differs(555 + 135, 758));
}

// Which of the 17 cards stand raised.
std::vector<bool> Raised(const std::string& name) {
    const Png screen(std::string(ZEVAD_BINARY_DIR) + "/zevad_" + name + "_test.png");
    const Png felt(kFelt);
    if (!screen.ok() || !felt.ok()) return {};
    const int y = kPanelY + kCardHeight + kRaise / 2;
    const auto brightness = [&](const int x) {
        const Rgb p = screen.at(x, y);
        return p.r + p.g + p.b;
    };
    std::vector<bool> raised;
    for (int card = 0; card < kCards; ++card) {
        const int left = kPanelX + kFirstX + card * kSpacing;
        const bool face = Distance(screen.at(left + 12, y), felt.at(left + 12, y)) > 60;
        int edge = brightness(left + 12);
        for (int x = left - 1; x <= left + 3; ++x) edge = std::min(edge, brightness(x));
        raised.push_back(face && brightness(left + 12) - edge > 90);
    }
    return raised;
}

// A swipe over fewer than five cards flips each card it passed.
TEST(ZevadScreenshot, SwipeRaisesTheCardsItPassed) {
    ASSERT_EQ(Shot("swipe", "--swipe " + CardMiddle(12) + "," + CardMiddle(14)), 0);
    const std::vector<bool> up = Raised("swipe");
    ASSERT_EQ(up.size(), static_cast<size_t>(kCards));
    for (int i = 0; i < kCards; ++i)
        EXPECT_EQ(up[static_cast<size_t>(i)], i >= 12 && i <= 14) << "card " << i;
}

TEST(ZevadScreenshot, WithoutArgumentsTheGameStartsAndOfflineLeadsToTheRoomChoice) {
    // Nothing answers at the web root: after the splash (180 frames) the
    // update check fails, and the dialog's offline button (its second one,
    // at 780,270) opens the room choice.
    const std::string shot = std::string(ZEVAD_BINARY_DIR) + "/zevad_rooms_test.png";
    std::remove(shot.c_str());
    ASSERT_EQ(RunZevad("--web http://127.0.0.1:1/vextr/ --screenshot " + shot +
                       " --frames 280 --touch-frame 260 --tap 780,270 --settings " +
                       std::string(ZEVAD_BINARY_DIR) + "/zevad_rooms_settings.txt"),
              0);
    const Png screen(shot);
    ASSERT_TRUE(screen.ok());
    // The two room buttons: purple (wild) on the left, orange (classic) on the right.
    const Rgb wild = screen.at(290, 400), classic = screen.at(730, 400);
    EXPECT_GT(wild.b, wild.g) << "wild room";
    EXPECT_GT(classic.r, classic.b) << "classic room";
}

TEST(ZevadScreenshot, CommandLine) {
    struct Case {
        const char* arguments;
        int status;
    };
    for (const Case& c :
         {Case{"--help", 0}, Case{"--frames 0 --screenshot x.png", 2}, Case{"--seed", 2},
          Case{"--tap 5000,1", 2}, Case{"--swipe 1,2,3", 2}, Case{"--bogus", 2},
          Case{"--offline", 2}, Case{"--offline mixed", 2}, Case{"--server 1.2.3.4", 2},
          Case{"--server host:80", 2}, Case{"--server 1.2.3.4:0", 2},
          Case{"--server 300.1.1.1:80", 2}, Case{"--user 0", 2}, Case{"--touch-frame x", 2},
          Case{"--window-shot 0", 2}, Case{"--window-shot 5", 2}, Case{"--web ftp://x/", 2},
          Case{"--web", 2}, Case{"--screenshot /nonexistent-dir/x.png", 1}})
        EXPECT_EQ(RunZevad(c.arguments), c.status) << c.arguments;
}

TEST(ZevadScreenshot, WithoutADisplayTheWindowRefusesClearly) {
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + kZevad + " 2>&1 >/dev/null";
    FILE* const pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_NE(output.find("no display"), std::string::npos) << output;
}

}  // namespace
