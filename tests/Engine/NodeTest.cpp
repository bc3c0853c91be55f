/*
 * Checks the node tree without drawing anything: lookup, parent and child links, geometry, draw
 * order and cloning. Nodes are held by shared pointers in the test, while lookups hand back raw
 * pointers, so results are compared through get(). Only the clone test needs a running scene,
 * because timers advance with the director's frames.
 */
#include <cmath>

#include "Engine/Actions.h"
#include "Engine/Label.h"
#include "Engine/Node.h"
#include "Engine/Sprite.h"
#include "EngineFixture.h"

using namespace engine;

namespace {

NodePtr named(const std::string& name, const int tag = Node::kNoTag) {
    auto n = Node::create();
    n->setName(name);
    n->setTag(tag);
    return n;
}

// Compares each axis with a small tolerance, since scaling and rotation leave rounding errors that
// an exact match would reject.
bool near(const Vec2 a, const Vec2 b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f;
}

}  // namespace

using NodeTree = EngineTest;

TEST_F(NodeTree, LooksUpByTagNameAndPath) {
    auto root = named("root");
    auto bottom = named("bgBottom", 7);
    auto price = named("txtPrice", 3);
    auto deep = named("deepItem");
    bottom->addChild(price);
    price->addChild(deep);
    root->addChild(bottom);
    root->addChild(named("bgTop", 8));

    EXPECT_EQ(root->find("bgBottom/txtPrice"), price.get());
    EXPECT_EQ(root->find("bgBottom/txtPrice/deepItem"), deep.get());
    EXPECT_EQ(root->find("bgBottom/nothing"), nullptr);
    EXPECT_EQ(root->find("txtPrice"), nullptr);  // paths start at direct children
    EXPECT_EQ(root->find(""), nullptr);
    EXPECT_EQ(root->findDeep("deepItem"), deep.get());
    EXPECT_EQ(root->childByTag(8), root->childByName("bgTop"));
    // Tag lookup covers direct children only; tag 3 belongs to a grandchild and is found from
    // bottom instead.
    EXPECT_EQ(root->childByTag(3), nullptr);
    EXPECT_EQ(bottom->childByTag(3), price.get());

    // The test's own pointer keeps the node alive after removal, so its parent can still be asked
    // for.
    price->removeFromParent();
    EXPECT_EQ(root->find("bgBottom/txtPrice"), nullptr);
    EXPECT_EQ(price->parent(), nullptr);
}

TEST_F(NodeTree, RefusesLoopsAndReparents) {
    auto a = named("a");
    auto b = named("b");
    auto c = named("c");
    a->addChild(b);
    b->addChild(c);
    // The tree is a > b > c at this point. The call is refused and a stays without a parent.
    c->addChild(a);  // would make a loop
    EXPECT_EQ(a->parent(), nullptr);
    a->addChild(c);  // moves c from b to a
    EXPECT_EQ(c->parent(), a.get());
    EXPECT_TRUE(b->children().empty());
}

TEST_F(NodeTree, GeometryFollowsAnchorScaleAndRotation) {
    auto parent = Node::create();
    parent->setPosition(100, 50);
    auto card = Node::create();
    card->setSize({197, 268});
    card->setAnchor({0.5f, 0.5f});
    card->setPosition(200, 134);
    card->setScale(0.5f);
    parent->addChild(card);

    const Rect box = card->boundingBox();
    // The anchor is the centre, so the edge lies half the scaled width away: 197 * 0.5 / 2 =
    // 49.25, giving 150.75. The height works the same way: 134 - 67 = 67.
    EXPECT_FLOAT_EQ(box.minX(), 200 - 197 / 4.0f);
    EXPECT_FLOAT_EQ(box.minY(), 134 - 268 / 4.0f);
    EXPECT_FLOAT_EQ(box.size.width, 98.5f);
    // The parent's position adds to the card's: (100 + 200, 50 + 134) = (300, 184).
    EXPECT_TRUE(card->containsWorldPoint({300, 184}));        // the centre in design space
    // The right edge is at 300 + 49.25 = 349.25, so 350 misses.
    EXPECT_FALSE(card->containsWorldPoint({300 + 50, 184}));  // just past the right edge
    // Node space is measured before scaling, so the centre reads as half of 197 by 268 although
    // the card is drawn at half size.
    EXPECT_TRUE(near(card->toNodeSpace({300, 184}), {98.5f, 134}));
    EXPECT_TRUE(near(card->toWorldSpace({0, 0}), {300 - 49.25f, 184 - 67}));

    card->setScale(1);
    card->setRotation(90);  // clockwise: the card lies on its side
    const Rect turned = card->boundingBox();
    // A quarter turn swaps width and height in the bounding box.
    EXPECT_NEAR(turned.size.width, 268, 1e-3);
    EXPECT_NEAR(turned.size.height, 197, 1e-3);
    EXPECT_TRUE(near(card->toWorldSpace({98.5f, 134}), {300, 184}));
    // The card's top (local +y) points to the right after a clockwise quarter turn.
    EXPECT_GT(card->toWorldSpace({98.5f, 268}).x, 300);
}

TEST_F(NodeTree, DrawOrderIsZThenArrival) {
    auto root = Node::create();
    auto a = named("a"), b = named("b"), c = named("c");
    root->addChild(a, 1);
    root->addChild(b, -1);
    root->addChild(c, 1);
    auto order = root->childrenInDrawOrder();
    ASSERT_EQ(order.size(), 3u);
    // b has the lowest z. a and c share z 1, so the one added first is drawn first.
    EXPECT_EQ(order[0], b.get());
    EXPECT_EQ(order[1], a.get());
    EXPECT_EQ(order[2], c.get());
    // Changing z on a child already in the tree reorders it: a now comes after c.
    a->setZ(2);
    EXPECT_EQ(root->childrenInDrawOrder().back(), a.get());
}

TEST_F(NodeTree, CloneCopiesPropertiesAndChildrenButNotTimers) {
    auto scene = runScene();
    auto panel = named("panel", 4);
    panel->setPosition(10, 20);
    panel->setOpacity(100);
    auto label = Label::create("99", 20);
    label->setName("txt");
    panel->addChild(label, 3);
    scene->addChild(panel);
    int fired = 0;
    panel->schedule("tick", 1, [&](float) { ++fired; });

    NodePtr copy = panel->clone();
    EXPECT_EQ(copy->tag(), 4);
    EXPECT_EQ(copy->position(), Vec2(10, 20));
    EXPECT_EQ(copy->opacity(), 100);
    auto* copiedLabel = copy->find<Label>("txt");
    ASSERT_NE(copiedLabel, nullptr);
    // The child is copied too, not shared with the original panel.
    EXPECT_NE(copiedLabel, label.get());
    EXPECT_EQ(copiedLabel->text(), "99");
    EXPECT_EQ(copiedLabel->z(), 3);
    EXPECT_FALSE(copy->isScheduled("tick"));
    scene->addChild(copy);
    step(1);
    // Both panels are in the scene for this second. A copied timer would have made it 2.
    EXPECT_EQ(fired, 1);
}
