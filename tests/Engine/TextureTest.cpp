/*
 * Checks how pictures and frame sheets enter the shared caches and how bad input is reported.
 * Loaded pictures wait for a director frame before their callbacks run; undecodable bytes give
 * null, an unusable path gives a texture marked missing, and a malformed sheet gives false with an
 * error text.
 */
#include "Engine/Sprite.h"
#include "Engine/TextureCache.h"
#include "EngineFixture.h"

using namespace engine;

using Textures = EngineTest;

TEST_F(Textures, AsyncLoadsArriveInTheFrameAndSkipGoneOwners) {
    writePng("res/headPic/1.png", 96, 96);
    runScene();
    int delivered = 0;
    TexturePtr got;
    TextureCache::shared().loadAsync("res/headPic/1.png", [&](const TexturePtr& t) {
        ++delivered;
        got = t;
    });
    // Dropped after loading has finished but before the frame, so the owner has to be looked at on
    // delivery, not only when the load is requested.
    auto owner = std::make_shared<int>(0);
    TextureCache::shared().loadAsync(
        "res/headPic/1.png", [&](const TexturePtr&) { ++delivered; }, owner);
    TextureCache::shared().waitForLoads();
    EXPECT_EQ(delivered, 0);  // not before the frame
    owner.reset();
    // A frame of zero length is enough to deliver; only the request without an owner gets through,
    // hence 1 and not 2.
    step(0);
    EXPECT_EQ(delivered, 1);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->width, 96);
    EXPECT_FALSE(got->missing);
    EXPECT_EQ(TextureCache::shared().find("res/headPic/1.png"), got);
}

TEST_F(Textures, PicturesFromBytesAndBadInput) {
    const std::string png = pngHeader(48, 66);
    const std::vector<uint8_t> bytes(png.begin(), png.end());
    TexturePtr t = TextureCache::shared().addFromBytes("avatar:42", bytes);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->height, 66);
    EXPECT_EQ(Sprite::fromTexture(t)->size(), Size(48, 66));
    EXPECT_EQ(TextureCache::shared().addFromBytes("x", {1, 2, 3}), nullptr);
    // A width of 1,048,576 pixels is refused from the size alone, however small the data.
    std::string huge = pngHeader(1u << 20, 10);
    EXPECT_EQ(
        TextureCache::shared().addFromBytes("x", std::vector<uint8_t>(huge.begin(), huge.end())),
        nullptr);
    EXPECT_TRUE(TextureCache::shared().get("../etc/passwd")->missing);
}

TEST_F(Textures, MalformedFrameSheetsAddNothing) {
    writePng("s.png", 100, 100);
    struct Case {
        const char* text;
        const char* expected;
    };
    // In the last sheet "ok" fits the 100 x 100 picture but "b" ends at 90 + 20 = 110. The final
    // size of 0 shows that a sheet is taken whole or not at all: "ok" must not stay behind.
    for (const Case& c :
         {Case{"{", "not a frame sheet"}, Case{R"({"frames": {}})", "needs \"texture\""},
          Case{R"({"texture": "s.png", "frames": {"a": [0, 0, 10]}})", "needs [x, y, w, h]"},
          Case{R"({"texture": "s.png", "frames": {"ok": [0,0,1,1], "b": [90, 90, 20, 20]}})",
               "outside"}}) {
        std::string error;
        EXPECT_FALSE(FrameCache::shared().addSheetText(c.text, "sheet.plist", &error));
        EXPECT_NE(error.find("sheet.plist"), std::string::npos);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    EXPECT_EQ(FrameCache::shared().size(), 0u);
}
