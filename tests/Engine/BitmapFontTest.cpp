// Bitmap fonts: reading the text form, laying text out from a small atlas
// (offsets, kerning, lines, alignment, characters the font lacks), refusing
// malformed fonts, and the label drawing its characters from the page.

#include "Engine/BitmapFont.h"
#include "Engine/BitmapLabel.h"
#include "Engine/HeadlessBackend.h"
#include "Engine/LayoutLoader.h"
#include "EngineFixture.h"

using namespace engine;

namespace {

// A, V and 1 on one 64 x 32 page; A then V moves 2 pixels closer.
const char* kFont =
    "info face=\"Tiny\" size=10 bold=0 charset=\"\" padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=12 base=10 scaleW=64 scaleH=32 pages=1 packed=0\n"
    "page id=0 file=\"tiny.png\"\n"
    "chars count=3\n"
    "char id=65 x=0  y=0 width=8 height=10 xoffset=0 yoffset=2 xadvance=9 page=0 chnl=15\n"
    "char id=86 x=8  y=0 width=8 height=10 xoffset=1 yoffset=2 xadvance=9 page=0 chnl=15\n"
    "char id=49 x=16 y=4 width=5 height=8  xoffset=1 yoffset=4 xadvance=6 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65 second=86 amount=-2\n";

// Parses the font from memory, so no file is needed; the path given only places the page name and
// marks error messages. It returns null after a failed parse, which is why callers assert on the
// result before using it.
std::shared_ptr<const BitmapFont> Tiny() {
    std::string error;
    auto font = BitmapFont::parse(kFont, "fonts/tiny.fnt", &error);
    EXPECT_NE(font, nullptr) << error;
    return font;
}

}  // namespace

using BitmapFonts = EngineTest;

TEST_F(BitmapFonts, TheTextFormIsRead) {
    auto font = Tiny();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->face(), "Tiny");
    EXPECT_EQ(font->lineHeight(), 12);
    EXPECT_EQ(font->pages(), std::vector<std::string>{"fonts/tiny.png"}) << "beside the font";
    EXPECT_EQ(font->glyphCount(), 3u);
    const BitmapGlyph* one = font->glyph('1');
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->source, Rect(16, 4, 5, 8));
    // Kerning depends on order: the pair is stored for A followed by V, and the reverse gives 0.
    EXPECT_EQ(font->kerning('A', 'V'), -2);
    EXPECT_EQ(font->kerning('V', 'A'), 0);
    EXPECT_EQ(font->glyph('Z'), nullptr);
}

// Checks positions worked out by hand from the font's numbers. The pen moves on by xadvance plus
// any kerning, and a glyph's left edge is the pen plus its xoffset.
TEST_F(BitmapFonts, TextIsLaidOutFromTheAtlas) {
    auto font = Tiny();
    ASSERT_NE(font, nullptr);
    struct Case {
        const char* name;
        const char* text;
        HAlign align;
        // With y pointing up, a glyph's bottom within its line is lineHeight - yoffset - height:
        // 12 - 2 - 10 = 0 for A and 12 - 4 - 8 = 0 for 1.
        std::vector<Rect> dest;  // label space, origin bottom left
        // The width is that of the widest line, summed from advances and kerning, not from the
        // drawn pixels; the height is 12 for each line, and empty text still counts as one line.
        Size size;
        size_t missing;
    };
    // In AV the pen goes to 9, back by 2 to 7, and V's offset puts it at 8; the width is 7 + 9 =
    // 16. In A?V the unknown character adds no width but breaks the pair, so V lands at 9 + 1 =
    // 10. Centring the 6 wide line under the 9 wide one shifts it by 1.5, and the offset of 1
    // gives 2.5. On the right, 16 - 6 + 1 = 11.
    const std::vector<Case> cases = {
        {"one character sits at its offsets", "A", HAlign::Left, {{0, 0, 8, 10}}, {9, 12}, 0},
        {"a kerning pair moves closer",
         "AV",
         HAlign::Left,
         {{0, 0, 8, 10}, {8, 0, 8, 10}},
         {16, 12},
         0},
        {"the other order has no pair",
         "VA",
         HAlign::Left,
         {{1, 0, 8, 10}, {9, 0, 8, 10}},
         {18, 12},
         0},
        {"an unknown character draws nothing and ends the pair",
         "A?V",
         HAlign::Left,
         {{0, 0, 8, 10}, {10, 0, 8, 10}},
         {18, 12},
         1},
        {"characters outside ASCII and broken bytes are unknown too",
         "中\xff"
         "1",
         HAlign::Left,
         {{1, 0, 5, 8}},
         {6, 12},
         2},
        {"lines stack downwards, centred on the widest",
         "A\n1",
         HAlign::Center,
         {{0, 12, 8, 10}, {2.5f, 0, 5, 8}},
         {9, 24},
         0},
        {"right alignment",
         "AV\n1",
         HAlign::Right,
         {{0, 12, 8, 10}, {8, 12, 8, 10}, {11, 0, 5, 8}},
         {16, 24},
         0},
        {"nothing", "", HAlign::Left, {}, {0, 12}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BitmapTextLayout layout = LayOutBitmapText(*font, c.text, c.align);
        // Stops here on a wrong count, since the loop below indexes both lists by the expected
        // one.
        ASSERT_EQ(layout.quads.size(), c.dest.size());
        for (size_t i = 0; i < c.dest.size(); ++i) EXPECT_EQ(layout.quads[i].dest, c.dest[i]) << i;
        EXPECT_EQ(layout.size, c.size);
        EXPECT_EQ(layout.missing, c.missing);
    }
}

TEST_F(BitmapFonts, MalformedFontsAreRefusedWithTheirFault) {
    // These two records are valid by themselves, so a case built on them fails only through the
    // line it adds or the order it puts them in.
    const std::string common = "common lineHeight=12 scaleW=64 scaleH=32 pages=1\n";
    const std::string page = "page id=0 file=\"tiny.png\"\n";
    struct Case {
        const char* name;
        std::string text;
        // A piece of the expected message, so the wording around it may change without breaking
        // the case.
        const char* fault;
    };
    // The limits are hit closely: a char at x = 60 and 8 wide ends at 68 on a 64 wide page, and
    // 1114112 is 0x110000, one past the last Unicode code point. With two pages announced and only
    // page 0 given, the fault is found for page 1.
    const std::vector<Case> cases = {
        {"no common record", "info face=\"Tiny\"\n", "no common record"},
        {"a page before the common record", page + common, "before the common record"},
        {"no line height", "common scaleW=64 pages=1\n" + page, "lineHeight"},
        {"a page beyond the count", common + "page id=1 file=\"b.png\"\n", "id=1"},
        {"a page without its file", "common lineHeight=12 pages=2\n" + page, "page 1 has no file"},
        {"a page outside the folder", common + "page id=0 file=\"../../etc/x.png\"\n",
         "leaves the font's folder"},
        {"an absolute page", common + "page id=0 file=\"/tmp/x.png\"\n", "leaves"},
        {"a char off its page", common + page + "char id=65 x=60 y=0 width=8 height=10\n",
         "outside its page"},
        {"a char on a missing page", common + page + "char id=65 width=8 height=10 page=3\n",
         "page=3"},
        {"a huge glyph", common + page + "char id=65 width=99999 height=10\n", "width=99999"},
        {"a number that is not one", common + page + "char id=6x5 width=8\n", "id=6x5"},
        {"a code point beyond Unicode", common + page + "char id=1114112\n", "id=1114112"},
        {"an open quote", "info face=\"Tiny\n" + common + page, "not closed"},
        {"too many pages", "common lineHeight=12 pages=17\n", "pages=17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(BitmapFont::parse(c.text, "tiny.fnt", &error), nullptr);
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with the file name.
        EXPECT_EQ(error.rfind("tiny.fnt", 0), 0u) << "the message names the file: " << error;
    }
    // Unknown records and keys are not faults.
    EXPECT_NE(BitmapFont::parse(
                  common + page + "future x=1\nchar id=65 width=8 height=10 alpha=3\n", "tiny.fnt"),
              nullptr);
}

TEST_F(BitmapFonts, ALabelDrawsItsCharactersFromThePage) {
    // The page has the size the font declares and lies beside it, because the page name is
    // resolved against the font's folder.
    writePng("fonts/tiny.png", 64, 32);
    writeFile("fonts/tiny.fnt", kFont);
    auto scene = runScene();
    auto label = BitmapLabel::create("AV1", "fonts/tiny.fnt");
    ASSERT_TRUE(label->hasFont());
    label->setName("score");
    label->setColor({255, 255, 0});
    label->setPosition(640, 400);
    scene->addChild(label);
    // A step of no time still draws a frame, which lays the label out and fills the records read
    // below.
    step(0);
    // Centred on its place: 9 - 2 + 9 + 6 = 22 wide, one line high.
    EXPECT_EQ(label->size(), Size(22, 12));
    const auto records = director().headless().byPicture("fonts/tiny.png");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]->source, Rect(0, 0, 8, 10));
    EXPECT_EQ(records[2]->source, Rect(16, 4, 5, 8));
    // The label's lower left corner is its position less half its size, 629 and 394, and A sits at
    // 0, 0 inside it.
    EXPECT_EQ(records[0]->rect, Rect(640 - 11, 400 - 6, 8, 10));
    EXPECT_EQ(records[0]->color, (Color3{255, 255, 0}));
    label->setText("V");
    step(0);
    // One record, not four: the lookup covers the latest frame only.
    EXPECT_EQ(director().headless().byPicture("fonts/tiny.png").size(), 1u);
    // The font is read once and forgotten when no label holds it.
    EXPECT_EQ(BitmapFont::load("fonts/tiny.fnt").get(), BitmapFont::load("fonts/tiny.fnt").get());
    // Both references to the label, the scene's and the local one, have to go before removeUnused,
    // or the font would still be in use and stay cached.
    label->removeFromParent();
    label.reset();
    BitmapFont::removeUnused();
    EXPECT_EQ(BitmapFont::cachedCount(), 0u);
    // A missing font leaves the label empty; a layout can name a font.
    EXPECT_FALSE(BitmapLabel::create("1", "fonts/none.fnt")->hasFont());
    const LayoutResult built = LayoutLoader::parse(
        R"({"layout": 1, "root": {"type": "BitmapLabel", "font": "fonts/tiny.fnt", "text": "1A"}})",
        "inline.json");
    ASSERT_TRUE(built.ok()) << built.error;
    // A borrowed pointer: the layout result keeps owning the label, so it must outlive these
    // checks.
    auto* fromLayout = dynamic_cast<BitmapLabel*>(built.root.get());
    ASSERT_NE(fromLayout, nullptr);
    EXPECT_EQ(fromLayout->layout().quads.size(), 2u);
    // Empties the font cache so that a later test using the same path does not get this font.
    BitmapFont::clearCache();
}
