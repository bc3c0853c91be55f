/*
 * Draws small scenes into the headless backend and reads back its records: which picture, which
 * part of it, where on screen, and with what colour, opacity and clip. Each test names its nodes,
 * steps one frame of zero length to draw, and then finds the records by node name or by picture.
 * The written PNG files hold only a header, which is enough because just the size of a picture
 * matters here.
 */
#include "Engine/ClipNode.h"
#include "Engine/ColorLayer.h"
#include "Engine/DigitLabel.h"
#include "Engine/HeadlessBackend.h"
#include "Engine/Label.h"
#include "Engine/NineSlice.h"
#include "Engine/Sprite.h"
#include "EngineFixture.h"

using namespace engine;

using Drawing = EngineTest;

TEST_F(Drawing, SpritesFromFramesLandWhereTheyArePlaced) {
    writePng("Game/sprGameCard.png", 400, 300);
    std::string error;
    writeFile(
        "Game/sprGameCard.plist",
        R"({"texture": "sprGameCard.png", "frames": {"bCardBack.png": [0, 0, 197, 268], "bCardFront.png": [197, 0, 197, 268]}})");
    ASSERT_TRUE(FrameCache::shared().addSheet("Game/sprGameCard.plist", &error)) << error;
    auto scene = runScene();
    auto card = Sprite::create("bCardBack.png");
    card->setName("card");
    card->setAnchor({0, 0});
    card->setPosition(541, 0);
    scene->addChild(card);
    step(0);
    const DrawRecord* r = director().headless().byNode("card");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->texture, "Game/sprGameCard.png");
    EXPECT_EQ(r->frame, "bCardBack.png");
    EXPECT_EQ(r->source, Rect(0, 0, 197, 268));
    EXPECT_EQ(r->rect, Rect(541, 0, 197, 268));
    EXPECT_FALSE(r->missing);

    card->setPicture("bCardFront.png");  // texture swap keeps the place
    card->setScale(0.5f);
    card->setColor({126, 126, 126});
    step(0);
    // Looked up again because the frame was drawn anew and the earlier pointer belongs to the one
    // before.
    r = director().headless().byNode("card");
    EXPECT_EQ(r->source.origin.x, 197);
    // The anchor is the corner at (0, 0), so scaling by 0.5 shrinks the card toward (541, 0): 197
    // by 268 becomes 98.5 by 134.
    EXPECT_EQ(r->rect, Rect(541, 0, 98.5f, 134));
    EXPECT_EQ(r->color, (Color3{126, 126, 126}));
}

TEST_F(Drawing, HiddenClippedFadedAndMissingPictures) {
    auto scene = runScene();
    auto dim = ColorLayer::create(colors::kBlack, 100);
    dim->setName("dim");
    scene->addChild(dim);
    auto clip = ClipNode::create({100, 100});
    clip->setPosition(50, 50);
    clip->setOpacity(128);
    scene->addChild(clip);
    auto inside = Sprite::create("nowhere.png");
    inside->setName("inside");
    clip->addChild(inside);
    auto hidden = Sprite::create("nowhere.png");
    hidden->setName("hidden");
    hidden->setVisible(false);
    scene->addChild(hidden);
    step(0);
    const auto& h = director().headless();
    ASSERT_NE(h.byNode("dim"), nullptr);
    EXPECT_EQ(h.byNode("dim")->kind, DrawRecord::Kind::Fill);
    EXPECT_EQ(h.byNode("dim")->opacity, 100);
    const DrawRecord* in = h.byNode("inside");
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(in->missing);
    // A picture that cannot be found is still drawn, at the placeholder's size, and flagged as
    // missing.
    EXPECT_EQ(in->rect.size, Size(TextureCache::kPlaceholderSize, TextureCache::kPlaceholderSize));
    EXPECT_TRUE(in->clipped);
    // The clip is the node's box at its place in the scene: position (50, 50), size 100 by 100.
    EXPECT_EQ(in->clip, Rect(50, 50, 100, 100));
    // The sprite sets no opacity of its own; the 128 comes down from the clip node.
    EXPECT_EQ(in->opacity, 128);
    // A hidden node leaves no record at all.
    EXPECT_EQ(h.byNode("hidden"), nullptr);
}

TEST_F(Drawing, DigitStripsCutTheirCells) {
    writePng("Game/sprSurplusNum1.png", 290, 30);
    auto scene = runScene();
    // The strip is 290 wide and a cell 29, so it holds ten digits starting at '0'.
    auto count = DigitLabel::create("17", "Game/sprSurplusNum1.png", 29, 30, '0');
    count->setName("count");
    count->setPosition(10, 10);
    scene->addChild(count);
    step(0);
    const auto cells = director().headless().byPicture("Game/sprSurplusNum1.png");
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0]->source, Rect(29, 0, 29, 30));
    // '7' is seven cells in, at x = 203. On screen it follows the first digit: 10 + 29 = 39.
    EXPECT_EQ(cells[1]->source, Rect(7 * 29, 0, 29, 30));
    EXPECT_EQ(cells[1]->rect, Rect(39, 10, 29, 30));
    count->setText("+5");  // '+' has no cell: a gap, the text reads back as set
    EXPECT_EQ(count->text(), "+5");
    step(0);
    // Only the '5' is drawn.
    EXPECT_EQ(director().headless().byPicture("Game/sprSurplusNum1.png").size(), 1u);
}

TEST_F(Drawing, LabelsWrapInTheirBox) {
    auto scene = runScene();
    auto label = Label::create("您的钻石不足,无法补充体力", 20);
    // The box is 100 wide, and its height of 0 sets no limit: all three lines are kept. At font
    // size 20 five characters fit, so 13 split into 5, 5 and 3.
    label->setBox({100, 0});
    label->setName("tip");
    scene->addChild(label);
    step(0);
    EXPECT_EQ(label->lines().size(), 3u);  // 13 wide characters, 5 to a line
    size_t lines = 0;
    for (const auto& r : director().headless().records())
        if (r.nodeName == "tip") ++lines;
    // Each line is drawn as a record of its own under the label's name.
    EXPECT_EQ(lines, 3u);
}

TEST_F(Drawing, NineSliceKeepsCorners) {
    writePng("panel.png", 30, 30);
    auto scene = runScene();
    auto bg = NineSlice::create("panel.png", {10, 10, 10, 10}, {300, 100});
    bg->setName("bg");
    bg->setAnchor({0, 0});
    scene->addChild(bg);
    step(0);
    std::vector<const DrawRecord*> parts;
    for (const auto& r : director().headless().records())
        if (r.nodeName == "bg") parts.push_back(&r);
    ASSERT_EQ(parts.size(), 9u);
    // The parts run row by row from the top, and y grows upward: the top row starts at 100 - 10 =
    // 90.
    EXPECT_EQ(parts[0]->rect, Rect(0, 90, 10, 10));    // top left corner
    // The centre takes what the borders leave: 300 - 20 = 280 by 100 - 20 = 80.
    EXPECT_EQ(parts[4]->rect, Rect(10, 10, 280, 80));  // the centre stretches
}
