// Runs the desktop program under the offscreen video driver and reads its
// screenshot: the cards of the hand stand where the layout and the hand rule
// put them, and a tapped card is raised.

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::string kZevad = std::string(ZEVAD_BINARY_DIR) + "/apps/zevad";
const std::string kLayout = std::string(ZEVAD_SOURCE_DIR) + "/res/layout/DemoTable.json";
const std::string kFelt = std::string(ZEVAD_BINARY_DIR) + "/res-gen/Game/sprGameBg.png";

// The hand rule for 17 cards: 67 pixels apart, the first at x = 5; 197 x 268.
constexpr int kCards = 17;
constexpr int kSpacing = 67;
constexpr int kFirstX = 5;
constexpr int kCardWidth = 197;
constexpr int kCardHeight = 268;
constexpr int kRaise = 20;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

int Distance(const Rgb a, const Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// A PNG read with SDL_image; pixels addressed with the origin at the bottom left.
class Png {
public:
    explicit Png(const std::string& path) {
        if (SDL_Surface* const loaded = IMG_Load(path.c_str())) {
            m_surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Png() { SDL_FreeSurface(m_surface); }
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;
    bool ok() const { return m_surface != nullptr; }
    int width() const { return m_surface->w; }
    int height() const { return m_surface->h; }
    Rgb at(const int x, const int yUp) const {
        const int y = m_surface->h - 1 - yUp;
        const Uint32 p = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(m_surface->pixels) + y * m_surface->pitch)[x];
        return Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                   static_cast<int>(p & 0xFF)};
    }

private:
    SDL_Surface* m_surface = nullptr;
};

// Where the layout puts a node of the table (a direct child of the root).
bool LayoutPosition(const std::string& name, int& x, int& y) {
    std::ifstream in(kLayout);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("root")) return false;
    for (const auto& child : doc["root"]["children"].GetArray()) {
        if (child.HasMember("name") && std::string(child["name"].GetString()) == name) {
            x = child["pos"][0].GetInt();
            y = child["pos"][1].GetInt();
            return true;
        }
    }
    return false;
}

int RunZevad(const std::string& arguments) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen " +
                                std::string("SDL_AUDIODRIVER=dummy ") + kZevad + " " + arguments +
                                " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ZevadScreenshot, CardsStandWhereTheLayoutPutsThemAndATapRaisesOne) {
    int panelX = 0, panelY = 0;
    ASSERT_TRUE(LayoutPosition("HandCardPanel", panelX, panelY)) << kLayout;
    const int tapped = 4;
    const int tapX = panelX + kFirstX + tapped * kSpacing + kSpacing / 2;
    const int tapY = panelY + kCardHeight / 2;
    const std::string shot = std::string(ZEVAD_BINARY_DIR) + "/zevad_screenshot_test.png";
    std::remove(shot.c_str());
    ASSERT_EQ(RunZevad("--screenshot " + shot + " --frames 12 --seed 7 --tap " +
                       std::to_string(tapX) + "," + std::to_string(tapY)),
              0);

    const Png screen(shot);
    const Png felt(kFelt);
    ASSERT_TRUE(screen.ok()) << shot;
    ASSERT_TRUE(felt.ok()) << kFelt;
    ASSERT_EQ(screen.width(), 1280);
    ASSERT_EQ(screen.height(), 800);
    ASSERT_EQ(felt.width(), 1280);
    ASSERT_EQ(felt.height(), 800);
    auto differs = [&](const int x, const int y) {
        return Distance(screen.at(x, y), felt.at(x, y)) > 60;
    };

    // Away from the cards and the buttons the felt shows as it is.
    EXPECT_FALSE(differs(200, 650));
    EXPECT_FALSE(differs(1100, 600));
    // Every card covers its visible strip, the last one its whole width.
    for (int i = 0; i < kCards; ++i) {
        const int left = panelX + kFirstX + i * kSpacing;
        const int visible = i + 1 == kCards ? kCardWidth : kSpacing;
        int covered = 0, samples = 0;
        for (int dx = 8; dx < visible - 8; dx += 8) {
            for (int dy = 20; dy < kCardHeight - 20; dy += 40) {
                covered += differs(left + dx, panelY + dy);
                ++samples;
            }
        }
        EXPECT_GT(covered * 10, samples * 9) << "card " << i << " at x " << left;
    }
    // Right of the hand the felt is back.
    EXPECT_FALSE(
        differs(panelX + kFirstX + (kCards - 1) * kSpacing + kCardWidth + 3, panelY + 100));

    // The tapped card stands 20 pixels higher than the others (its whole
    // width shows above the row).
    const int aboveRow = panelY + kCardHeight + kRaise / 2;
    const int tappedLeft = panelX + kFirstX + tapped * kSpacing;
    EXPECT_TRUE(differs(tappedLeft + kSpacing / 2, aboveRow)) << "raised";
    EXPECT_TRUE(differs(tappedLeft + kCardWidth - 10, aboveRow)) << "raised";
    EXPECT_FALSE(differs(tappedLeft + kCardWidth + 10, aboveRow)) << "not raised";
    EXPECT_FALSE(differs(tappedLeft - kSpacing / 2, aboveRow)) << "not raised";
}

TEST(ZevadScreenshot, HintRaisesTheLeastLead) {
    int panelX = 0, panelY = 0, hintX = 0, hintY = 0;
    ASSERT_TRUE(LayoutPosition("HandCardPanel", panelX, panelY)) << kLayout;
    ASSERT_TRUE(LayoutPosition("btnPrompt", hintX, hintY)) << kLayout;
    const std::string shot = std::string(ZEVAD_BINARY_DIR) + "/zevad_hint_test.png";
    std::remove(shot.c_str());
    ASSERT_EQ(RunZevad("--screenshot " + shot + " --frames 12 --seed 7 --tap " +
                       std::to_string(hintX) + "," + std::to_string(hintY)),
              0);
    const Png screen(shot);
    const Png felt(kFelt);
    ASSERT_TRUE(screen.ok() && felt.ok());
    auto raised = [&](const int card) {
        const int x = panelX + kFirstX + card * kSpacing + kSpacing / 2;
        const int y = panelY + kCardHeight + kRaise / 2;
        return Distance(screen.at(x, y), felt.at(x, y)) > 60;
    };
    // The hand is sorted big to small: the least lead is the single card on the right.
    EXPECT_TRUE(raised(kCards - 1));
    for (int i = 0; i + 1 < kCards; ++i) EXPECT_FALSE(raised(i)) << "card " << i;
}

TEST(ZevadScreenshot, CommandLine) {
    struct Case {
        const char* arguments;
        int status;
    };
    for (const Case& c : {Case{"--help", 0}, Case{"--frames 0 --screenshot x.png", 2},
                          Case{"--seed", 2}, Case{"--tap 5000,1", 2}, Case{"--bogus", 2},
                          Case{"--screenshot /nonexistent-dir/x.png", 1}})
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
