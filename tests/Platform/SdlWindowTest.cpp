/*
 * Tests SdlWindow directly, without a scene graph: pictures and text, scaling from design space to
 * the window, and input. A drawing test calls beginFrame, draws, takes the screenshot and then
 * calls endFrame, after which Shot loads the saved PNG for pixel checks. The input test pushes
 * events into SDL's own queue and reads them back as touches through pollEvents.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "Base/Log.h"
#include "Engine/Sdl/SdlWindow.h"

namespace {

using engine::SdlColor;
using engine::SdlInputEvent;
using engine::SdlRect;
using engine::SdlWindow;

const SdlColor kFelt{20, 110, 60, 255};
const std::string kArt = std::string(ZEVAD_BINARY_DIR) + "/res-gen/";

// The frame rectangle from the generated sheet description.
SdlRect FrameOf(const std::string& name) {
    std::ifstream in(kArt + "Game/sprGameCard.json");
    std::stringstream text;
    text << in.rdbuf();
    // Finds the name followed by four whole numbers in brackets in the JSON text; they fill
    // SdlRect in the order in which they stand.
    const std::regex entry("\"" + name + "\": \\[(\\d+), (\\d+), (\\d+), (\\d+)\\]");
    std::smatch match;
    const std::string all = text.str();
    // An unknown name, or a file that cannot be read and so leaves the text empty, gives a default
    // rectangle.
    if (!std::regex_search(all, match, entry)) return {};
    return SdlRect{std::stof(match[1]), std::stof(match[2]), std::stof(match[3]),
                   std::stof(match[4])};
}

class Shot {
public:
    explicit Shot(const std::string& path) : m_surface(IMG_Load(path.c_str())) {
        if (m_surface != nullptr) {
            // at() reads pixels as 32-bit values, so the picture is brought to one fixed format.
            // The first surface is freed once the copy is made, and m_surface is null afterwards
            // if the conversion failed, which ok() reports.
            SDL_Surface* const converted =
                SDL_ConvertSurfaceFormat(m_surface, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(m_surface);
            m_surface = converted;
        }
    }
    ~Shot() { SDL_FreeSurface(m_surface); }
    bool ok() const { return m_surface != nullptr; }
    int width() const { return m_surface->w; }
    int height() const { return m_surface->h; }
    // Pixel at design-like coordinates of the picture (origin bottom left).
    SdlColor at(const int x, const int yUp) const {
        // Rows are stored from the top, so yUp 0 is row h - 1.
        const int y = m_surface->h - 1 - yUp;
        const Uint32 p = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(m_surface->pixels) + y * m_surface->pitch)[x];
        // Each cast keeps only the low byte: shifting an ARGB value by 16 leaves red there,
        // shifting by 8 leaves green.
        return SdlColor{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                        static_cast<uint8_t>(p), 255};
    }

private:
    SDL_Surface* m_surface;
};

bool Near(const SdlColor a, const SdlColor b, const int tolerance = 12) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

class SdlWindowTest : public testing::Test {
protected:
    // Runs once before the tests of the suite, and so before SDL starts its video and reads the
    // driver name.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 1); }

    std::unique_ptr<SdlWindow> Open(const int width, const int height) {
        SdlWindow::Options options;
        options.windowWidth = width;
        options.windowHeight = height;
        std::string error;
        auto window = SdlWindow::open(options, &error);
        // This check does not stop the test, so each caller tests the returned window for null
        // itself.
        EXPECT_NE(window, nullptr) << error;
        return window;
    }

    // A card, a missing picture and a caption on the felt.
    void DrawTable(SdlWindow& window) {
        // Leaves the frame open: the caller must call endFrame and can take a screenshot before
        // that.
        window.beginFrame(kFelt);
        window.drawPicture("Game/sprGameCard.png", kArt + "Game/sprGameCard.png",
                           FrameOf("bCardFront.png"), SdlRect{100, 100, 197, 268});
        // With no file path to load, the window draws its magenta placeholder and logs the name.
        window.drawPicture("Game/none.png", "", {}, SdlRect{800, 500, 100, 100});
        window.drawText("出牌 ♠", 40, SdlRect{500, 100, 300, 60}, engine::SdlTextAlign::Center,
                        SdlColor{255, 255, 0, 255});
    }
};

TEST_F(SdlWindowTest, ScreenshotShowsPicturesPlaceholderAndText) {
    std::vector<std::string> logged;
    base::Log::ForgetOnce();
    base::Log::SetSink([&](base::LogLevel, const std::string& line) { logged.push_back(line); });
    auto window = Open(1280, 800);
    ASSERT_NE(window, nullptr);
    const std::string path = std::string(ZEVAD_BINARY_DIR) + "/sdl_window_test.png";
    // The table is drawn in two frames, so the missing picture is met twice and the single log
    // line checked below means something. The screenshot belongs to the second frame and is taken
    // before that frame ends.
    DrawTable(*window);
    window->endFrame();
    DrawTable(*window);
    ASSERT_TRUE(window->screenshot(path));
    window->endFrame();
    base::Log::SetSink({});

    Shot shot(path);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot.width(), 1280);
    EXPECT_EQ(shot.height(), 800);
    EXPECT_TRUE(Near(shot.at(20, 20), kFelt));
    // About the middle of the card: 100 + 197 / 2 is 198.5 and 100 + 268 / 2 is 234.
    EXPECT_TRUE(Near(shot.at(198, 234), SdlColor{252, 250, 244, 255})) << "card face";
    EXPECT_TRUE(Near(shot.at(810, 580), SdlColor{255, 0, 255, 255})) << "placeholder";
    int yellow = 0;
    // Scans the rectangle given to drawText, 300 x 60 from (500, 100), since the exact place of
    // the strokes depends on the font.
    for (int x = 500; x < 800; ++x) {
        for (int y = 100; y < 160; ++y)
            yellow += Near(shot.at(x, y), SdlColor{255, 255, 0, 255}, 40);
    }
    EXPECT_GT(yellow, 200) << "the caption is drawn";
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "picture missing: Game/none.png"), 1)
        << "a missing picture is logged once";
}

TEST_F(SdlWindowTest, DesignSpaceScalesToTheWindowWithBars) {
    auto window = Open(1000, 800);  // wider design area shrinks to 1000 x 625, bars above and below
    ASSERT_NE(window, nullptr);
    const std::string path = std::string(ZEVAD_BINARY_DIR) + "/sdl_window_scaled.png";
    window->beginFrame(kFelt);
    // The scale is 1000 / 1280 = 0.78125 and each bar is (800 - 625) / 2 = 87.5 high. The red area
    // therefore ends at x 500 and spans 87.5 to 400 from the bottom: (10, 100) is red, while (600,
    // 100) to its right and (10, 500) above it are felt.
    window->fillRect(SdlRect{0, 0, 640, 400}, SdlColor{255, 0, 0, 255});  // bottom-left quarter
    ASSERT_TRUE(window->screenshot(path));
    window->endFrame();
    Shot shot(path);
    ASSERT_TRUE(shot.ok());
    EXPECT_TRUE(Near(shot.at(500, 5), SdlColor{0, 0, 0, 255})) << "bar below";
    EXPECT_TRUE(Near(shot.at(10, 100), SdlColor{255, 0, 0, 255}));
    EXPECT_TRUE(Near(shot.at(600, 100), kFelt));
    EXPECT_TRUE(Near(shot.at(10, 500), kFelt));

    float x = 0, y = 0;
    // The middle of the window must give the middle of the design area: 500 / 0.78125 = 640 and
    // (400 - 87.5) / 0.78125 = 400.
    window->windowToDesign(500, 400, x, y);
    EXPECT_FLOAT_EQ(x, 640);
    EXPECT_FLOAT_EQ(y, 400);
}

TEST_F(SdlWindowTest, MouseIsTouchAndEscapeIsBack) {
    auto window = Open(640, 400);  // half the design size
    ASSERT_NE(window, nullptr);
    window->pollEvents();  // drop what the window made on opening
    // Takes the event by value because SDL_PushEvent wants a pointer to a non-const event; SDL
    // copies it into its queue.
    auto push = [](SDL_Event event) { SDL_PushEvent(&event); };
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 100;
    down.button.y = 300;
    push(down);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 110;
    move.motion.y = 300;
    push(move);
    // The copy keeps the button and y 300, so only the type and x differ from the press.
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    up.button.x = 120;
    push(up);
    SDL_Event key{};
    key.type = SDL_KEYUP;
    // A key release alone, with no press before it, is enough to give Back.
    key.key.keysym.sym = SDLK_ESCAPE;
    push(key);

    const std::vector<SdlInputEvent> events = window->pollEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, SdlInputEvent::Kind::TouchBegan);
    // Each window pixel is two design units, and SDL counts y from the top: x is 100 * 2 = 200 and
    // y is (400 - 300) * 2 = 200. The release at x 120 gives 240 in the same way.
    EXPECT_FLOAT_EQ(events[0].x, 200);
    EXPECT_FLOAT_EQ(events[0].y, 200);
    EXPECT_EQ(events[1].kind, SdlInputEvent::Kind::TouchMoved);
    EXPECT_EQ(events[2].kind, SdlInputEvent::Kind::TouchEnded);
    EXPECT_FLOAT_EQ(events[2].x, 240);
    EXPECT_EQ(events[3].kind, SdlInputEvent::Kind::Back);
}

}  // namespace
