// The daily tasks against the test web service: items from the answer,
// collecting a finished task's reward, refreshing one for gold.

#include <gtest/gtest.h>

#include "Engine/DigitLabel.h"
#include "FeatureFixture.h"
#include "Hall/Task/TaskItemLayer.h"
#include "Hall/Task/TaskScene.h"

namespace {

// The first task stands at 2 of 3 and the second at 3 of 3, one unfinished and one ready for its
// reward. Their types, 1 and 0, differ from their positions, 0 and 1, so a request that sent the
// position would be noticed.
constexpr const char* kTasks =
    R"({"action":"get_task_info","result":1,"info":[)"
    R"({"TaskTimes":1,"TaskType":1,"TaskID":11,"EndCount":2,"Repeat":3,"Name":"连胜","Description":"赢三局","Award":"金币X500"},)"
    R"({"TaskTimes":1,"TaskType":0,"TaskID":12,"EndCount":3,"Repeat":3,"Name":"出牌","Description":"打三局","Award":"金币X300"}]})";

class TaskTest : public FeatureTest {
protected:
    // The answer must be set before the screen opens, because opening it sends the request. The
    // wait covers the two items and the end of the cover, so taps are accepted afterwards.
    TaskScene* OpenTasks() {
        service.SetAnswer("get_task_info", kTasks);
        TaskScene* const tasks = Open<TaskScene>(kHallWindowTask);
        EXPECT_NE(tasks, nullptr);
        EXPECT_TRUE(Until([&] { return tasks->items().size() == 2 && !tasks->hasWaitingCover(); }));
        return tasks;
    }
    static std::string Progress(const TaskItemLayer* item) {
        const auto* digits = item->root()->findDeep<engine::DigitLabel>("txtProgress");
        return digits != nullptr ? digits->text() : "<none>";
    }
};

TEST_F(TaskTest, ItemsShowProgressOrTheRewardButton) {
    TaskScene* const tasks = OpenTasks();
    EXPECT_EQ(service.Last("get_task_info")->field("userid"), "10001");
    const TaskItemLayer* unfinished = tasks->items()[0];
    EXPECT_EQ(Progress(unfinished), "2:3");
    EXPECT_TRUE(Shown(unfinished->root(), "unfinishPanel"));
    EXPECT_FALSE(Shown(unfinished->root(), "btnGeiReward"));
    EXPECT_EQ(TextOf(unfinished->root(), "taskName"), "连胜");
    const TaskItemLayer* done = tasks->items()[1];
    EXPECT_FALSE(Shown(done->root(), "unfinishPanel"));
    EXPECT_TRUE(Shown(done->root(), "btnGeiReward"));
    // The second item alone makes this true, as the first lacks one round.
    EXPECT_TRUE(tasks->hasFinishedTask());
}

TEST_F(TaskTest, RewardReplacesTheTaskOnlyWhenTheServiceGivesIt) {
    TaskScene* const tasks = OpenTasks();
    service.SetAnswer("get_task_prize",
                      R"({"action":"get_task_prize","result":0,"info":"奖励已领取"})");
    // The refusal comes first: the task must keep its place and its ID 12, so that the same button
    // can be tapped again below.
    Tap(tasks->items()[1]->root()->findDeep("btnGeiReward"));
    ASSERT_TRUE(Until([&] { return !tasks->hasWaitingCover(); }));
    const WebCall call = *service.Last("get_task_prize");
    EXPECT_EQ(call.field("tasktype"), "0");
    EXPECT_EQ(call.field("taskid"), "12");
    EXPECT_EQ(tasks->items()[1]->task().nTaskID, 12);
    EXPECT_EQ(TipOn(tasks), "奖励已领取");

    // The service's usual answer: a new task and 500 gold.
    service.SetAnswer("get_task_prize", TestWebAnswers::Default("get_task_prize", {}));
    Tap(tasks->items()[1]->root()->findDeep("btnGeiReward"));
    // The item is fetched anew on each turn of the wait, because the answer puts another task at
    // this position.
    ASSERT_TRUE(Until([&] { return tasks->items()[1]->task().nTaskID == 13; }));
    EXPECT_FALSE(tasks->hasWaitingCover());
    EXPECT_EQ(Progress(tasks->items()[1]), "0:3");
    EXPECT_EQ(TipOn(tasks), "获得金币×500 ");
    // What is left is 2 of 3 and 0 of 3, so nothing can be collected.
    EXPECT_FALSE(tasks->hasFinishedTask());
    // The hall asks for the treasure that the prize changed.
    EXPECT_TRUE(Until([&] { return CallCount("get_treasure_info") == 1; }));
}

TEST_F(TaskTest, RefreshNeedsAHundredGold) {
    TaskScene* const tasks = OpenTasks();
    // One below the price: the tap is refused on the device, with no cover and no request.
    HallDataManager::getInstance()->getMyTreasure().lGold = 99;
    Tap(tasks->items()[0]->root()->findDeep("btnRefresh"));
    EXPECT_EQ(TipOn(tasks), "金币不足!");
    EXPECT_FALSE(tasks->hasWaitingCover());
    EXPECT_EQ(CallCount("refresh_task"), 0u);

    // Exactly 100 is enough, so the limit itself is allowed.
    HallDataManager::getInstance()->getMyTreasure().lGold = 100;
    Tap(tasks->items()[0]->root()->findDeep("btnRefresh"));
    // Checked directly after the tap, before any waiting: the cover goes up with the request, not
    // with the answer.
    EXPECT_TRUE(tasks->hasWaitingCover());
    ASSERT_TRUE(Until(
        [&] { return tasks->items()[0]->task().nTaskID == 12 && !tasks->hasWaitingCover(); }));
    // The request names the old task, type 1 and ID 11, although the item at position 0 already
    // shows the new one.
    const WebCall call = *service.Last("refresh_task");
    EXPECT_EQ(call.field("tasktype"), "1");
    EXPECT_EQ(call.field("taskid"), "11");
    EXPECT_EQ(Progress(tasks->items()[0]), "0:5");
}

}  // namespace
