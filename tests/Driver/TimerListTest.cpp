// The service timers of the driver: repeat counts, one firing per update, refusals, and
// handlers that change the list while an update fires.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "../Server/TableDoubles.h"
#include "Server/CServiceTimerList.h"

namespace {

struct Firing {
    uint32_t id;
    uint32_t param;
    float interval;
};

class TimerFrame : public doubles::RecordingServiceFrame {
public:
    std::vector<Firing> fired;
    std::function<void(uint32_t)> onTimer;
    bool OnTimer(uint32_t id, uint32_t param, float interval) override {
        fired.push_back({id, param, interval});
        if (onTimer) onTimer(id);
        return true;
    }
};

class TimerListTest : public ::testing::Test {
protected:
    std::vector<uint32_t> Step(const float dt) {
        frame.fired.clear();
        timers.Update(dt, &frame);
        std::vector<uint32_t> ids;
        for (const Firing& f : frame.fired) ids.push_back(f.id);
        return ids;
    }
    CServiceTimerList timers;
    TimerFrame frame;
};

TEST_F(TimerListTest, RepeatCountFiresThatManyTimesThenFreesTheItem) {
    ASSERT_TRUE(timers.SetTimer(7, 500, 2, 42));
    EXPECT_TRUE(Step(0.25f).empty());
    EXPECT_EQ(Step(0.25f), std::vector<uint32_t>{7});
    EXPECT_EQ(frame.fired[0].param, 42u);
    EXPECT_FLOAT_EQ(frame.fired[0].interval, 0.5f);
    EXPECT_TRUE(Step(0.25f).empty());
    EXPECT_EQ(Step(0.25f), std::vector<uint32_t>{7});
    EXPECT_EQ(timers.GetActiveCount(), 0);
    EXPECT_EQ(timers.GetFreeCount(), 1);
    EXPECT_TRUE(Step(1.0f).empty());
    // The free item is taken again by the next timer.
    ASSERT_TRUE(timers.SetTimer(8, 100, 1, 0));
    EXPECT_EQ(timers.GetFreeCount(), 0);
}

TEST_F(TimerListTest, LongFrameFiresOnceAndForeverKeepsRunning) {
    ASSERT_TRUE(timers.SetTimer(101, 100, TIMER_REPEAT_FOREVER, 0));
    EXPECT_EQ(Step(2.0f), std::vector<uint32_t>{101});
    EXPECT_EQ(timers.GetActiveCount(), 1);
    EXPECT_EQ(timers.FindTimer(101)->dwRepeatTimes, TIMER_REPEAT_FOREVER);
}

TEST_F(TimerListTest, RefusalsAndRestart) {
    EXPECT_FALSE(timers.SetTimer(7, 500, 0, 0));
    EXPECT_EQ(timers.GetActiveCount() + timers.GetFreeCount(), 0);
    EXPECT_FALSE(timers.KillTimer(7));
    EXPECT_TRUE(Step(-1.0f).empty());

    ASSERT_TRUE(timers.SetTimer(7, 500, 1, 0));
    Step(0.4f);
    ASSERT_TRUE(timers.SetTimer(7, 1000, 3, 9));  // restart: one item, new values
    EXPECT_EQ(timers.GetActiveCount(), 1);
    EXPECT_TRUE(Step(0.6f).empty());
    EXPECT_EQ(Step(0.4f), std::vector<uint32_t>{7});
    EXPECT_EQ(frame.fired[0].param, 9u);
    EXPECT_TRUE(timers.KillTimer(7));
    EXPECT_TRUE(timers.KillAllTimer());
    EXPECT_EQ(timers.GetActiveCount(), 0);
}

// Handlers kill, restart and reuse timers while an update fires: a pending firing of a
// timer that changed does not happen, nothing fires twice, the list stays whole.
struct HandlerCase {
    const char* name;
    std::function<void(CServiceTimerList&, uint32_t)> handler;
    std::vector<uint32_t> firstFrame;  // ids fired by the first update (last set fires first)
    int activeAfter;
};
// Cases print as their name, not as a byte dump, in test lists and failures.
void PrintTo(const HandlerCase& c, std::ostream* os) {
    *os << c.name;
}

class TimerHandlerTest : public TimerListTest, public ::testing::WithParamInterface<HandlerCase> {};

TEST_P(TimerHandlerTest, PendingFiringsFollowTheList) {
    const HandlerCase& c = GetParam();
    ASSERT_TRUE(timers.SetTimer(1, 100, 1, 0));
    ASSERT_TRUE(timers.SetTimer(2, 100, 1, 0));
    ASSERT_TRUE(timers.SetTimer(3, 100, TIMER_REPEAT_FOREVER, 0));
    frame.onTimer = [&](const uint32_t id) { c.handler(timers, id); };
    EXPECT_EQ(Step(0.1f), c.firstFrame);
    EXPECT_EQ(timers.GetActiveCount(), c.activeAfter);
    frame.onTimer = nullptr;
    EXPECT_EQ(timers.GetActiveCount() + timers.GetFreeCount(), 3 + (c.activeAfter > 3 ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimerHandlerTest,
    ::testing::Values(
        HandlerCase{"NothingChanges", [](CServiceTimerList&, uint32_t) {}, {3, 2, 1}, 1},
        HandlerCase{"KillAllInFirst",
                    [](CServiceTimerList& t, uint32_t id) {
                        if (id == 3) t.KillAllTimer();
                    },
                    {3},
                    0},
        // The turn time-out kills the other one-shot and sets it again: it starts over.
        HandlerCase{"KillAndSetAgain",
                    [](CServiceTimerList& t, uint32_t id) {
                        if (id == 3) {
                            t.KillTimer(1);
                            t.SetTimer(1, 300, 1, 0);
                        }
                    },
                    {3, 2},
                    2},
        // A freed one-shot's item is reused by a new timer before its firing came.
        HandlerCase{"ReuseFreedItem",
                    [](CServiceTimerList& t, uint32_t id) {
                        if (id == 3) t.SetTimer(9, 100, 1, 0);
                    },
                    {3, 2, 1},
                    2},
        HandlerCase{"KillOneShotPending",
                    [](CServiceTimerList& t, uint32_t id) {
                        if (id == 3) t.KillTimer(2);
                    },
                    {3, 1},
                    1},
        // A handler that pumps the list again does not fire anything a second time.
        HandlerCase{"NestedUpdate",
                    [](CServiceTimerList& t, uint32_t) { t.Update(5.0f, nullptr); },
                    {3, 2, 1},
                    1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
