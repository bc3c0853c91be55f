/*
 * Checks that a frame sheet can be asked for by either of its two extensions and is found under
 * the one that exists on disk. The first test goes through real files and the frames they hold,
 * the second through the name swap alone.
 */
#include "Engine/FrameCache.h"
#include "Engine/Sprite.h"
#include "EngineFixture.h"

using namespace engine;

using FrameSheetNames = EngineTest;

// The game asks for "Game/sprGameCard.plist"; the art tool writes the same
// format as "Game/sprGameCard.json". Either name finds whichever file exists.
TEST_F(FrameSheetNames, PlistNameReadsTheJsonSheetBesideIt) {
    writePng("Game/sprGameCard.png", 400, 300);
    writeFile("Game/sprGameCard.json",
              R"({"texture": "sprGameCard.png", "frames": {"bCardBack.png": [0, 0, 197, 268]}})");
    writePng("Other/o.png", 10, 10);
    writeFile("Other/o.plist", R"({"texture": "o.png", "frames": {"o1.png": [0, 0, 5, 5]}})");

    std::string error;
    ASSERT_TRUE(FrameCache::shared().addSheet("Game/sprGameCard.plist", &error)) << error;
    EXPECT_TRUE(FrameCache::shared().hasSheet("Game/sprGameCard.plist"));
    const FramePtr back = FrameCache::shared().frame("bCardBack.png");
    ASSERT_NE(back, nullptr);
    // The sheet names its texture relative to its own folder, so the key gains "Game/".
    EXPECT_EQ(back->texture->key, "Game/sprGameCard.png");
    EXPECT_FALSE(back->texture->missing);
    EXPECT_EQ(Sprite::create("bCardBack.png")->size(), Size(197, 268));

    // The reverse case: only the .plist file exists here.
    ASSERT_TRUE(FrameCache::shared().addSheet("Other/o.json", &error)) << error;
    EXPECT_TRUE(FrameCache::shared().has("o1.png"));

    // With neither file present, the error carries the name that was asked for.
    EXPECT_FALSE(FrameCache::shared().addSheet("Game/none.plist", &error));
    EXPECT_NE(error.find("Game/none.plist"), std::string::npos) << error;
}

TEST_F(FrameSheetNames, AlternateNames) {
    struct Case {
        const char* sheet;
        const char* alternate;
    };
    // Only the two sheet extensions swap. Another extension, a bare extension or a name without a
    // dot gives an empty alternate.
    for (const Case& c :
         {Case{"Game/sprGameCard.plist", "Game/sprGameCard.json"}, Case{"a.json", "a.plist"},
          Case{"a.png", ""}, Case{".plist", ""}, Case{"plist", ""}})
        EXPECT_EQ(FrameCache::sheetAlternate(c.sheet), c.alternate) << c.sheet;
}
