// The scene graph drawn through SdlDrawSink into an offscreen window, read
// back from its screenshot.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Engine/ClipNode.h"
#include "Engine/FrameCache.h"
#include "Engine/Panel.h"
#include "Engine/RenderContext.h"
#include "Engine/Scene.h"
#include "Engine/Sdl/SdlDrawSink.h"
#include "Engine/Sdl/SdlTextMetrics.h"
#include "Engine/Sprite.h"
#include "Engine/Text.h"
#include "Engine/TextureCache.h"

namespace {

using namespace engine;

// SetUp makes this folder the search path, so names such as "Game/sprGameCard.plist" are found
// below it.
const std::string kArt = std::string(ZEVAD_BINARY_DIR) + "/res-gen/";
constexpr Color3 kFelt{20, 110, 60};

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// Each channel is compared by itself: with the default tolerance 252 still matches 238 but not
// 237.
bool Near(const Rgb a, const Rgb b, const int tolerance = 14) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Loads a screenshot and reads its pixels with y counted upwards, as in the scene. ok() must be
// checked before at(), which uses the surface without a test for null.
class Shot {
public:
    explicit Shot(const std::string& path) {
        if (SDL_Surface* const loaded = IMG_Load(path.c_str())) {
            // One fixed 32-bit format lets at() read a pixel as a Uint32 whatever format the PNG
            // had. Only the converted copy is kept and owned.
            m_surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Shot() { SDL_FreeSurface(m_surface); }
    // A copy would free the same surface a second time.
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    bool ok() const { return m_surface != nullptr; }
    Rgb at(const int x, const int yUp) const {
        // Surface rows run from the top: in a picture 800 high, yUp 20 is row 779.
        const int y = m_surface->h - 1 - yUp;
        // The pitch is in bytes and can be larger than four times the width, so the row is stepped
        // on a byte pointer and x is applied only after the cast.
        const Uint32 p = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(m_surface->pixels) + y * m_surface->pitch)[x];
        return Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                   static_cast<int>(p & 0xFF)};
    }

private:
    SDL_Surface* m_surface = nullptr;
};

// An encoded PNG of one colour, made with SDL_image.
std::vector<uint8_t> SolidPng(const int size, const Uint8 r, const Uint8 g, const Uint8 b) {
    SDL_Surface* const surface =
        SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, r, g, b, 255));
    const std::string path = std::string(ZEVAD_BINARY_DIR) + "/sdl_sink_solid.png";
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    // Read back in binary, so the caller gets the encoded file and not raw pixels; the texture
    // cache then has to decode it.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::shared_ptr<Panel> Block(const Size size, const Color3 color) {
    auto panel = Panel::create(size);
    // Opacity 255 lets the pixel checks see the panel's own colour with nothing of the background
    // mixed in.
    panel->setBackgroundColor(color, 255);
    return panel;
}

class SdlDrawSinkTest : public testing::Test {
protected:
    void SetUp() override {
        // SDL reads the driver name when video starts, so this comes before the window is opened;
        // the offscreen driver needs no display.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        base::FileUtils::SetSearchPaths({kArt});
        // Both caches are shared by the whole process, so entries left by an earlier test are
        // dropped before this one loads its sheet.
        FrameCache::shared().clear();
        TextureCache::shared().clear();
        base::Log::ForgetOnce();
        base::Log::SetSink(
            [this](base::LogLevel, const std::string& line) { m_log.push_back(line); });
        std::string error;
        m_window = SdlWindow::open(SdlWindow::Options{}, &error);
        // A fatal failure in SetUp keeps the test body from running, so the tests use m_window
        // without checking it for null.
        ASSERT_NE(m_window, nullptr) << error;
        ASSERT_TRUE(FrameCache::shared().addSheet("Game/sprGameCard.plist", &error)) << error;
    }
    void TearDown() override {
        // The installed metrics may refer to the window they were built with, so they are taken
        // out before the window is destroyed.
        TextMetrics::install(nullptr);
        m_window.reset();
        FrameCache::shared().clear();
        TextureCache::shared().clear();
        base::FileUtils::SetSearchPaths({});
        base::Log::SetSink({});
    }

    std::unique_ptr<SdlWindow> m_window;
    std::vector<std::string> m_log;
};

TEST_F(SdlDrawSinkTest, RecordsBecomePixels) {
    auto scene = Scene::create();
    // Added first and so drawn first: the felt lies behind everything else, and a probe that finds
    // it shows that nothing was drawn there.
    scene->addChild(Block({1280, 800}, kFelt));

    auto card = Sprite::create("bCardFront.png");  // a frame of the card sheet
    card->setPosition(300, 400);
    scene->addChild(card);
    auto gray = Sprite::create("bCardFront.png");
    gray->setPosition(900, 400);
    // The tint multiplies each channel by 126/255, so a card face of 252, 250, 244 comes out near
    // 124, 123, 120, as checked below.
    gray->setColor({126, 126, 126});
    scene->addChild(gray);
    auto hidden = Sprite::create("bCardFront.png");
    hidden->setPosition(600, 400);
    hidden->setOpacity(0);
    scene->addChild(hidden);
    auto missing = Sprite::create("Game/none.png");
    missing->setPosition(1100, 650);
    scene->addChild(missing);

    const TexturePtr blue =
        TextureCache::shared().addFromBytes("mem:blue", SolidPng(20, 0, 0, 255));
    ASSERT_NE(blue, nullptr);
    auto memory = Sprite::fromTexture(blue);
    memory->setPosition(150, 650);
    memory->setScale(5);  // 100 x 100
    scene->addChild(memory);

    auto bar = Block({200, 40}, {255, 0, 0});  // turned upright about its centre
    bar->setAnchor({0.5f, 0.5f});
    bar->setPosition(640, 650);
    // Turned about (640, 650), the 200 x 40 bar covers x 620 to 660 and y 550 to 750. The probe
    // (640, 735) is therefore inside, while (735, 650), which the unturned bar would cover, is
    // outside.
    bar->setRotation(90);
    scene->addChild(bar);

    auto clip = ClipNode::create({100, 100});
    clip->setPosition(450, 100);
    // Unclipped, this child would reach x 750 and y 400. The clip leaves 450 to 550 across and 100
    // to 200 up, so the probes (600, 150) and (500, 300) hit the child's area but must show felt.
    clip->addChild(Block({300, 300}, {255, 255, 0}));
    scene->addChild(clip);

    // Installed before the caption is created, so that its box can come from the real font rather
    // than from the estimate.
    TextMetrics::install(std::make_shared<SdlTextMetrics>(*m_window));
    auto caption = Text::create("出牌", 40);
    caption->setColor({255, 255, 255});
    caption->setPosition(900, 120);
    scene->addChild(caption);

    SdlDrawSink sink(*m_window);
    const std::string path = std::string(ZEVAD_BINARY_DIR) + "/sdl_draw_sink_test.png";
    // Has to be asked for before rendering: the sink takes the picture during the render and then
    // clears the pending state.
    sink.requestScreenshot(path);
    EXPECT_TRUE(sink.screenshotPending());
    SceneRenderer::render(*scene, sink, {1280, 800});
    EXPECT_FALSE(sink.screenshotPending());
    ASSERT_TRUE(sink.lastScreenshotOk());

    const Shot shot(path);
    ASSERT_TRUE(shot.ok());
    const Rgb felt{kFelt.r, kFelt.g, kFelt.b};
    EXPECT_TRUE(Near(shot.at(20, 20), felt));
    EXPECT_TRUE(Near(shot.at(300, 350), Rgb{252, 250, 244})) << "card face";
    EXPECT_TRUE(Near(shot.at(900, 350), Rgb{124, 123, 120})) << "greyed card";
    EXPECT_TRUE(Near(shot.at(600, 350), felt)) << "transparent card";
    EXPECT_TRUE(Near(shot.at(1100, 660), Rgb{255, 0, 255})) << "placeholder";
    EXPECT_TRUE(Near(shot.at(150, 650), Rgb{0, 0, 255})) << "picture from bytes";
    EXPECT_TRUE(Near(shot.at(640, 735), Rgb{255, 0, 0})) << "turned bar, upright";
    EXPECT_TRUE(Near(shot.at(735, 650), felt)) << "turned bar, not lying";
    EXPECT_TRUE(Near(shot.at(500, 150), Rgb{255, 255, 0})) << "inside the clip";
    EXPECT_TRUE(Near(shot.at(600, 150), felt)) << "outside the clip";
    EXPECT_TRUE(Near(shot.at(500, 300), felt)) << "outside the clip";
    // Glyph shapes depend on the font, so near-white pixels are counted over the whole caption box
    // instead of probing single points; the wider tolerance of 40 also takes in some softened
    // edges.
    int white = 0;
    const Rect box = caption->worldBox();
    for (int x = static_cast<int>(box.minX()); x < static_cast<int>(box.maxX()); ++x)
        for (int y = static_cast<int>(box.minY()); y < static_cast<int>(box.maxY()); ++y)
            white += Near(shot.at(x, y), Rgb{255, 255, 255}, 40);
    EXPECT_GT(white, 150) << "the caption is drawn in its box";
    EXPECT_EQ(std::count_if(m_log.begin(), m_log.end(),
                            [](const std::string& l) { return l.find("Game/none.png") != l.npos; }),
              1)
        << "a missing picture is logged once";
}

TEST_F(SdlDrawSinkTest, RealFontWidthsReplaceTheEstimate) {
    const SdlTextMetrics metrics(*m_window);
    const float narrow = metrics.width("iiii", 40, "");
    const float wide = metrics.width("WWWW", 40, "");
    EXPECT_GT(narrow, 0);
    // Both strings have four characters, so an estimate by character count would give equal widths
    // and fail here.
    EXPECT_GT(wide, narrow * 1.5f) << "measured, not the half-size estimate for both";
    EXPECT_EQ(metrics.width("", 40, ""), 0);
    // Unlike the widths, the line height has to stay equal to the one from the base class.
    EXPECT_FLOAT_EQ(metrics.lineHeight(40, ""), TextMetrics().lineHeight(40, ""));
}

}  // namespace
