/*
 * Drives the director through scene changes frame by frame and checks which scene runs, what its
 * timers and actions have counted, and in what order enter and exit handlers fire. Scene requests
 * are only queued by the calls, and the following step applies them, so the tests step before they
 * look at the result. The later tests cover time stopping in the background and the main thread
 * queue, which is drained by the same frames.
 */
#include <string>
#include <thread>
#include <vector>

#include "Engine/Actions.h"
#include "Engine/Director.h"
#include "Engine/MainThreadQueue.h"
#include "EngineFixture.h"

using namespace engine;

using Scenes = EngineTest;

namespace {
std::shared_ptr<Scene> loggingScene(const std::string& name, std::vector<std::string>& log) {
    auto s = Scene::create();
    // Each handler copies the name but holds the log by reference, so the log has to outlive the
    // scene.
    s->setEnterHandler([&log, name](Node&) { log.push_back(name + ":enter"); });
    s->setExitHandler([&log, name](Node&) { log.push_back(name + ":exit"); });
    return s;
}
}  // namespace

TEST_F(Scenes, APushedSceneCoversAndPausesTheOneBelow) {
    std::vector<std::string> log;
    auto lobby = loggingScene("lobby", log);
    director().runWithScene(lobby);
    // A frame of zero seconds applies the queued scene without moving any timer.
    step(0);
    auto clock = Node::create();
    lobby->addChild(clock);
    int ticks = 0;
    clock->schedule("t", 1, [&](float) { ++ticks; });
    clock->runAction(act::moveBy(10, {100, 0}));
    step(1, 2);
    EXPECT_EQ(ticks, 2);

    auto table = loggingScene("table", log);
    director().pushScene(table);
    EXPECT_EQ(director().runningScene(), lobby.get());  // takes effect at the next frame
    step(1, 3);
    EXPECT_EQ(director().runningScene(), table.get());
    EXPECT_EQ(ticks, 2);
    // The move covers 100 in 10 seconds. Two seconds ran before the push, giving x = 20; the three
    // under the table add nothing.
    EXPECT_EQ(clock->position(), Vec2(20, 0));
    EXPECT_FALSE(lobby->isRunning());

    director().popScene();
    step(1);
    EXPECT_EQ(director().runningScene(), lobby.get());
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"lobby:enter", "lobby:exit", "table:enter",
                                             "table:exit", "lobby:enter"}));
    director().reset();  // the handlers write to this test's log
}

TEST_F(Scenes, ReplaceCleansUpTheOldSceneAndPoppingTheLastEnds) {
    std::vector<std::string> log;
    auto login = loggingScene("login", log);
    director().runWithScene(login);
    step(0);
    int fired = 0;
    login->schedule("t", 0.5f, [&](float) { ++fired; });
    director().replaceScene(loggingScene("lobby", log));
    // One second is past the 0.5 interval, yet the timer does not fire: the old scene is cleaned
    // up before its timers would run.
    step(1);
    EXPECT_EQ(director().sceneCount(), 1u);
    EXPECT_FALSE(login->isScheduled("t"));
    EXPECT_EQ(fired, 0);
    director().popScene();
    step(0);
    EXPECT_TRUE(director().hasEnded());
    EXPECT_EQ(director().runningScene(), nullptr);
    director().reset();
}

TEST_F(Scenes, BackgroundStopsTimeAndSendsEvents) {
    auto scene = runScene();
    int ticks = 0;
    scene->schedule("t", 1, [&](float) { ++ticks; });
    std::vector<std::string> events;
    director().events().addCustomListener(kEventBackground,
                                          [&](const CustomEvent&) { events.push_back("bg"); });
    director().events().addCustomListener(kEventForeground,
                                          [&](const CustomEvent&) { events.push_back("fg"); });
    director().enterBackground();
    int posted = 0;
    MainThreadQueue::shared().post([&] { ++posted; });
    step(1, 5);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(posted, 1);  // the queue still drains
    director().enterForeground();
    // The five background seconds are not made up for: one foreground second gives one tick.
    step(1);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"bg", "fg"}));
}

TEST_F(Scenes, MainThreadQueueRunsPostsFromOtherThreadsInTheFrame) {
    runScene();
    std::vector<int> order;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            MainThreadQueue::shared().post([&order, i] { order.push_back(i); });
    });
    // Joining first puts all 100 posts in the queue before the frame and leaves the vector to one
    // thread.
    worker.join();
    EXPECT_TRUE(order.empty());
    step(0);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    // A task posted while draining waits for the next frame.
    int nested = 0;
    MainThreadQueue::shared().post([&] { MainThreadQueue::shared().post([&] { ++nested; }); });
    step(0);
    EXPECT_EQ(nested, 0);
    step(0);
    EXPECT_EQ(nested, 1);
}
