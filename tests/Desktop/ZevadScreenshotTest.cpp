// Runs the desktop program under the offscreen video driver and reads its
// screenshot: the cards of the hand stand where the layout and the hand rule
// put them, and a tapped card is raised.

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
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

// Which of the 17 cards stand raised in a screenshot taken after the given actions.
std::vector<bool> RaisedAfter(const std::string& name, const std::string& actions) {
    int panelX = 0, panelY = 0;
    EXPECT_TRUE(LayoutPosition("HandCardPanel", panelX, panelY)) << kLayout;
    const std::string shot = std::string(ZEVAD_BINARY_DIR) + "/zevad_" + name + "_test.png";
    std::remove(shot.c_str());
    EXPECT_EQ(RunZevad("--screenshot " + shot + " --frames 12 " + actions), 0) << actions;
    const Png screen(shot);
    const Png felt(kFelt);
    if (!screen.ok() || !felt.ok()) return {};
    // In the band above the row only raised cards show. A raised card shows its face there
    // and, at its left edge, its darker outline (a raised card to its left shows only face).
    const int y = panelY + kCardHeight + kRaise / 2;
    const auto brightness = [&](const int x) {
        const Rgb p = screen.at(x, y);
        return p.r + p.g + p.b;
    };
    std::vector<bool> raised;
    for (int card = 0; card < kCards; ++card) {
        const int left = panelX + kFirstX + card * kSpacing;
        const bool face = Distance(screen.at(left + 12, y), felt.at(left + 12, y)) > 60;
        int edge = brightness(left + 12);
        for (int x = left - 1; x <= left + 3; ++x) edge = std::min(edge, brightness(x));
        raised.push_back(face && brightness(left + 12) - edge > 90);
    }
    return raised;
}

std::vector<bool> Only(const std::initializer_list<int> cards) {
    std::vector<bool> out(kCards, false);
    for (const int card : cards) out[static_cast<size_t>(card)] = true;
    return out;
}

std::string HintTaps(const int presses) {
    int x = 0, y = 0;
    EXPECT_TRUE(LayoutPosition("btnPrompt", x, y)) << kLayout;
    std::string out;
    for (int i = 0; i < presses; ++i)
        out += " --tap " + std::to_string(x) + "," + std::to_string(y);
    return out;
}

// Seed 7 deals A A K Q J J 9 7 7 7 6 6 5 5 5 5 3, sorted big to small.
TEST(ZevadScreenshot, HintStepsThroughTheLeastPlays) {
    // The least lead is the single card on the right; the next press the least single that
    // beats it without breaking a group (the 9).
    EXPECT_EQ(RaisedAfter("hint", "--seed 7" + HintTaps(1)), Only({16}));
    EXPECT_EQ(RaisedAfter("hint2", "--seed 7" + HintTaps(2)), Only({6}));
}

// Seed 1 deals b 2 2 A A A K Q Q T 9 7 6 5 5 4 3.
TEST(ZevadScreenshot, SwipeRaisesTheLongestStraight) {
    int panelX = 0, panelY = 0;
    ASSERT_TRUE(LayoutPosition("HandCardPanel", panelX, panelY)) << kLayout;
    const auto middle = [&](const int card) {
        return std::to_string(panelX + kFirstX + card * kSpacing + kSpacing / 2) + "," +
               std::to_string(panelY + 100);
    };
    // 9 7 6 5 5 4 3 make no play: the straight 3-7 is raised, with one of the 5s.
    const std::vector<bool> line =
        RaisedAfter("swipe", "--seed 1 --swipe " + middle(10) + "," + middle(16));
    ASSERT_EQ(line.size(), static_cast<size_t>(kCards));
    EXPECT_FALSE(line[10]) << "the 9 is not in the straight";
    EXPECT_TRUE(line[11] && line[12] && line[15] && line[16]);
    EXPECT_NE(line[13], line[14]) << "one 5";
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(line[static_cast<size_t>(i)]) << "card " << i;
    // A swipe over cards without a straight flips them: K Q Q T are all raised.
    EXPECT_EQ(RaisedAfter("swipe2", "--seed 1 --swipe " + middle(6) + "," + middle(9)),
              Only({6, 7, 8, 9}));
}

TEST(ZevadScreenshot, CommandLine) {
    struct Case {
        const char* arguments;
        int status;
    };
    for (const Case& c : {Case{"--help", 0}, Case{"--frames 0 --screenshot x.png", 2},
                          Case{"--seed", 2}, Case{"--tap 5000,1", 2}, Case{"--swipe 1,2,3", 2},
                          Case{"--bogus", 2}, Case{"--screenshot /nonexistent-dir/x.png", 1}})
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
