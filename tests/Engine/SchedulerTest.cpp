/*
 * Drives node timers through scenes stepped by hand, so the expected counts follow from simulated
 * seconds alone. A test puts a node on a running scene, schedules callbacks under string keys,
 * steps frames of a chosen length and compares what the callbacks recorded. The records are locals
 * captured by reference, so frames have to be stepped while the test body is still running.
 */
#include <vector>

#include "Engine/Scheduler.h"
#include "EngineFixture.h"

using namespace engine;

using Timers = EngineTest;

namespace {
struct TimerCase {
    const char* name;
    float interval;
    int count;
    float delay;
    float frame;
    int frames;
    int expected;
};
}  // namespace

TEST_F(Timers, FireTheRightNumberOfTimes) {
    // The first firing comes at delay + interval: 2 + 1 = 3 s in the delayed row. One frame of 1 s
    // holds 25 intervals of 0.04 s, so there the count of 10 is the limit. With interval 0 the
    // frame that reaches the delay fires too: 1 s is frame 4 of 8, so frames 4 to 8 give 5.
    const std::vector<TimerCase> cases = {
        {"every second for 5.5 s", 1, Node::kForever, 0, 0.5f, 11, 5},
        {"counted: 3 of them", 0.1f, 3, 0, 0.05f, 40, 3},
        {"with a delay", 1, Node::kForever, 2, 0.5f, 10, 3},  // at 3, 4, 5
        {"long frame catches up", 0.04f, 10, 0, 1, 1, 10},    // coin batches in one big frame
        {"every frame", 0, Node::kForever, 0, 0.016f, 7, 7},
        {"every frame after a delay", 0, Node::kForever, 1, 0.25f, 8, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        director().reset();
        auto scene = runScene();
        auto node = Node::create();
        scene->addChild(node);
        int fired = 0;
        node->schedule(
            "t", c.interval, [&](float) { ++fired; }, c.count, c.delay);
        step(c.frame, c.frames);
        EXPECT_EQ(fired, c.expected);
    }
}

TEST_F(Timers, NeverFireAfterTheirNodeIsGone) {
    auto scene = runScene();
    int removedFires = 0, destroyedFires = 0, selfFires = 0;

    auto removed = Node::create();  // kept alive by the test, taken off the stage
    scene->addChild(removed);
    removed->schedule("t", 0.1f, [&](float) { ++removedFires; });

    auto destroyed = Node::create();
    scene->addChild(destroyed);
    destroyed->schedule("t", 0.1f, [&](float) { ++destroyedFires; });

    auto self = Node::create();
    scene->addChild(self);
    // A plain pointer, because `self` is already reset when the callback runs, and a captured copy
    // of it would be one more owner.
    Node* raw = self.get();
    self->schedule("t", 0.1f, [&, raw](float) {
        ++selfFires;
        raw->removeFromParent();  // the last owner lets go inside the callback
    });
    self.reset();

    step(0.1f);
    EXPECT_EQ(selfFires, 1);
    removed->removeFromParent();
    scene->removeChild(destroyed.get());
    destroyed.reset();
    step(0.1f, 10);
    EXPECT_EQ(removedFires, 1);
    EXPECT_EQ(destroyedFires, 1);
    EXPECT_EQ(selfFires, 1);
    // Zero although the test still holds `removed`: leaving the stage is enough to drop a timer.
    EXPECT_EQ(director().scheduler().timerCount(), 0u);
}

TEST_F(Timers, OneShotsAreReplacedAndCancelledByKey) {
    auto scene = runScene();
    auto node = Node::create();
    scene->addChild(node);
    std::vector<int> fired;
    node->scheduleOnce("stamina", 2, [&](float) { fired.push_back(1); });
    step(1.5f);
    // Moves the due time from 2 s to 1.5 + 2 = 3.5 s: nothing has fired at 2.5 s, and at 3.5 s
    // only the second callback runs.
    node->scheduleOnce("stamina", 2, [&](float) { fired.push_back(2); });  // restart
    step(1);
    EXPECT_TRUE(fired.empty());
    step(1);
    EXPECT_EQ(fired, std::vector<int>{2});
    EXPECT_FALSE(node->isScheduled("stamina"));

    node->scheduleOnce("x", 1, [&](float) { fired.push_back(3); });
    node->unschedule("x");
    step(2);
    EXPECT_EQ(fired, std::vector<int>{2});
}

TEST_F(Timers, PausedNodesAndUpdatesWithFrameTime) {
    auto scene = runScene();
    auto node = Node::create();
    scene->addChild(node);
    float total = 0;
    int updates = 0;
    node->setUpdateHandler([&](Node&, float dt) {
        total += dt;
        ++updates;
    });
    step(0.25f, 4);
    EXPECT_EQ(updates, 4);
    EXPECT_FLOAT_EQ(total, 1.0f);
    node->pause();
    step(0.25f, 4);
    EXPECT_EQ(updates, 4);
    node->resume();
    // Paused time is not made up: one step after resuming brings one update, not five.
    step(0.25f);
    EXPECT_EQ(updates, 5);
}

TEST_F(Timers, CallbackMayRescheduleItsOwnKey) {
    auto scene = runScene();
    auto node = Node::create();
    scene->addChild(node);
    int ticks = 0;
    std::function<void(float)> tick = [&](float) {
        ++ticks;
        if (ticks < 3) node->scheduleOnce("clock", 1, tick);  // the turn clock re-arms itself
    };
    node->scheduleOnce("clock", 1, tick);
    // Fires at 1, 2 and 3 s; the third firing does not re-arm, so the last three steps must add
    // nothing.
    step(1, 6);
    EXPECT_EQ(ticks, 3);
}
