/*
 * Runs engine actions on nodes of a live scene, moving time forward by hand and reading the node
 * afterwards. Each test starts a scene, adds a node, gives it an action and then calls step with a
 * frame length and, where needed, a frame count. The time passed is therefore known exactly, and
 * end states, callback times and running counts can be compared with worked-out numbers. The
 * director is shared between the table cases, so it is reset before each one.
 */
#include <functional>
#include <string>
#include <vector>

#include "Engine/Actions.h"
#include "Engine/FrameCache.h"
#include "Engine/Sprite.h"
#include "Engine/TextureCache.h"
#include "EngineFixture.h"

using namespace engine;

using Actions = EngineTest;

namespace {

// One action with the state it must reach. The action comes from a factory so that it is built
// only after the director was reset for its case. The atEnd check must still be false one frame
// before the duration, or the early check fails.
struct EndCase {
    const char* name;
    std::function<ActionPtr()> make;
    float duration;
    std::function<bool(const Node&)> atEnd;
};

}  // namespace

TEST_F(Actions, ReachEndStateExactlyAtTheirDuration) {
    const std::vector<EndCase> cases = {
        {"moveTo",
         [] {
             return act::moveTo(0.5f, {300, 400});
         },
         0.5f, [](const Node& n) { return n.position() == Vec2(300, 400); }},
        {"moveBy",
         [] {
             return act::moveBy(0.1f, {0, 20});
         },
         0.1f, [](const Node& n) { return n.position() == Vec2(100, 120); }},
        {"scaleTo", [] { return act::scaleTo(0.2f, 0.7f); }, 0.2f,
         [](const Node& n) { return n.scaleX() == 0.7f && n.scaleY() == 0.7f; }},
        {"rotateBy", [] { return act::rotateBy(0.3f, 360); }, 0.3f,
         [](const Node& n) { return n.rotation() == 360; }},
        {"fadeOut", [] { return act::fadeOut(1); }, 1,
         [](const Node& n) { return n.opacity() == 0; }},
        {"tintTo",
         [] {
             return act::tintTo(0.4f, {126, 126, 126});
         },
         0.4f,
         [](const Node& n) {
             return n.color() == Color3{126, 126, 126};
         }},
        {"easeExpOut(moveTo)",
         [] {
             return act::easeExpOut(act::moveTo(0.5f, {1380, 100}));
         },
         0.5f, [](const Node& n) { return n.position() == Vec2(1380, 100); }},
        {"easeBounceOut(moveBy)",
         [] {
             return act::easeBounceOut(act::moveBy(0.8f, {0, 150}));
         },
         0.8f, [](const Node& n) { return n.position() == Vec2(100, 250); }},
        {"sequence",
         [] {
             // The delay and the two scalings take 0.5 + 0.2 + 0.2 = 0.9 s and hide adds no time.
             // A scale of 1 also holds during the delay, so visibility is what tells the end
             // apart.
             return act::sequence(
                 {act::delay(0.5f), act::scaleTo(0.2f, 2), act::scaleTo(0.2f, 1), act::hide()});
         },
         0.9f, [](const Node& n) { return n.scaleX() == 1 && !n.isVisible(); }},
        {"spawn",
         [] {
             // Parts run side by side, so the longest one sets the duration: the scale is there at
             // 0.2 s, the position only at 0.3 s.
             return act::spawn({act::moveTo(0.3f, {690, 760}), act::scaleTo(0.2f, 0.245f)});
         },
         0.3f,
         [](const Node& n) { return n.position() == Vec2(690, 760) && n.scaleX() == 0.245f; }},
        {"repeat",
         [] {
             return act::repeat(act::moveBy(0.1f, {10, 0}), 3);
         },
         0.3f, [](const Node& n) { return n.position() == Vec2(130, 100); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        director().reset();
        auto scene = runScene();
        auto node = Node::create();
        // The relative cases count from this place: three moves by 10 give x = 130, and a move by
        // 150 gives y = 250.
        node->setPosition(100, 100);
        scene->addChild(node);
        node->runAction(c.make());
        // Frames of 1/60 s up to just before the end: not there yet.
        const int frames = static_cast<int>(c.duration * 60.0f + 0.5f);
        // Adding 0.5 rounds to the nearest frame: 0.5 s gives 30, so 29 frames run here and the
        // 30th runs below.
        step(1 / 60.0f, frames - 1);
        EXPECT_FALSE(c.atEnd(*node)) << "reached its end early";
        EXPECT_EQ(node->runningActionCount(), 1u);
        step(1 / 60.0f);
        // The checks compare exactly, so the last frame must set the target itself, even where the
        // summed 1/60 s steps miss the duration by a rounding error.
        EXPECT_TRUE(c.atEnd(*node));
        step(1 / 60.0f);
        EXPECT_EQ(node->runningActionCount(), 0u);
    }
}

TEST_F(Actions, SequenceRunsCallsAtTheirVirtualTimes) {
    auto scene = runScene();
    auto node = Node::create();
    scene->addChild(node);
    std::vector<std::pair<std::string, double>> log;
    node->runAction(act::sequence(
        {act::delay(1), act::call([&] { log.emplace_back("a", director().elapsed()); }),
         act::delay(1), act::call([&] { log.emplace_back("b", director().elapsed()); })}));
    // 0.25 has an exact binary form, so the fourth and eighth frames end at exactly 1.0 and 2.0 s.
    step(0.25f, 12);  // one long run of frames, 3 s in all
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].first, "a");
    EXPECT_DOUBLE_EQ(log[0].second, 1.0);
    EXPECT_DOUBLE_EQ(log[1].second, 2.0);
}

TEST_F(Actions, AFrameLongerThanTheActionStillEndsIt) {
    auto scene = runScene();
    auto node = Node::create();
    scene->addChild(node);
    int calls = 0;
    node->runAction(act::sequence(
        {act::moveTo(0.1f, {5, 5}), act::call([&] { ++calls; }), act::fadeTo(0.1f, 10)}));
    // One frame of 5 s covers all 0.2 s of the sequence: time left over from a part has to pass on
    // to the next one, and the call must still run just once.
    step(5);
    EXPECT_EQ(node->position(), Vec2(5, 5));
    EXPECT_EQ(node->opacity(), 10);
    EXPECT_EQ(calls, 1);
}

TEST_F(Actions, ForeverKeepsGoingAndRemoveSelfEndsEverything) {
    auto scene = runScene();
    auto node = Node::create();
    scene->addChild(node);
    int ticks = 0;
    node->runAction(act::forever(act::sequence({act::delay(1), act::call([&] { ++ticks; })})));
    // The calls are due at 1, 2, 3 and 4 s; the fifth would come at 5 s.
    step(0.5f, 9);  // 4.5 s
    EXPECT_EQ(ticks, 4);

    auto gone = Node::create();
    scene->addChild(gone);
    bool after = false;
    gone->runAction(
        act::sequence({act::delay(0.5f), act::removeSelf(), act::call([&] { after = true; })}));
    std::weak_ptr<Node> watch = gone;
    // Drops the test's own reference; otherwise the node would outlive its removal from the scene
    // and the weak pointer could not expire.
    gone.reset();
    step(1);
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(after);
}

TEST_F(Actions, EasingCurvesMeetTheirEnds) {
    // The tolerance leaves room for exponential curves that come close to 0 or 1 without touching
    // them.
    for (auto curve : {act::expOut, act::expIn, act::bounceOut, act::bounceIn}) {
        EXPECT_NEAR(curve(0), 0, 1e-3);
        EXPECT_NEAR(curve(1), 1, 1e-3);
    }
    EXPECT_GT(act::expOut(0.1f), 0.4f);  // fast start
    EXPECT_LT(act::expIn(0.5f), 0.05f);  // slow start
}

TEST_F(Actions, AnimateShowsEachFrameInTurn) {
    writePng("ani.png", 60, 20);
    FrameCache::shared().addSheetText(
        R"({"texture": "ani.png", "frames": {"f1": [0,0,20,20], "f2": [20,0,20,20], "f3": [40,0,20,20]}})",
        "ani.plist");
    auto scene = runScene();
    auto sprite = Sprite::create("f1");
    scene->addChild(sprite);
    sprite->runAction(act::animate({"f1", "f2", "f3"}, 0.1f, 1));
    std::vector<std::string> seen;
    // The picture is read after each step, so f1 is already over at the first reading: f2 from 0.1
    // s, f3 from 0.2 s, and at 0.3 s the run ends with f3 still showing.
    for (int i = 0; i < 3; ++i) {
        step(0.1f);
        seen.push_back(sprite->pictureName());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"f2", "f3", "f3"}));
    EXPECT_EQ(sprite->runningActionCount(), 0u);

    // Without end, restarting from the first frame.
    sprite->runAction(act::animate({"f1", "f2", "f3"}, 0.1f, 0));
    // After 0.1 s steps the pictures are f2, f3, f1 again at 0.3 s, and f2 at 0.4 s.
    step(0.1f, 4);
    EXPECT_EQ(sprite->pictureName(), "f2");
}

TEST_F(Actions, StoppingByTagAndEndlessPartsRefused) {
    auto scene = runScene();
    auto node = Node::create();
    scene->addChild(node);
    node->runAction(act::moveTo(1, {100, 0}), 5);
    step(0.5f);
    node->stopActionByTag(5);
    // Long enough to reach x = 100 if the action were still running; it was stopped halfway, at
    // 50.
    step(1);
    EXPECT_EQ(node->position(), Vec2(50, 0));
    // An endless action cannot sit inside a sequence: it is left out.
    node->runAction(act::sequence({act::forever(act::delay(1)), act::moveTo(0.1f, {0, 0})}));
    // The move takes 0.1 s and can finish here only if the endless delay before it was dropped.
    step(0.2f);
    EXPECT_EQ(node->position(), Vec2(0, 0));
}
