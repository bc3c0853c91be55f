// Whole offline hands played by touch from the room choice: the player's
// cards are tapped and swept, the hint is pressed through every beating play
// until it wraps, turns are passed and plays are made, against the robots of
// the in-process room, to the end-of-hand panel and into the next hand.

#include <algorithm>
#include <set>

#include "Base/SettingsStore.h"
#include "Engine/Button.h"
#include "Engine/CheckBox.h"
#include "Engine/MenuItem.h"
#include "Game/Table/GameResultScene.h"
#include "Hall/SingleScene.h"
#include "Logic/CLandLogic.h"
#include "Server/CAndroidUserItemSink.h"
#include "Server/CSingleManager.h"
#include "TableTestFixture.h"

namespace {

class OfflineHandTest : public TableTest {
protected:
    // Plays from the room choice to the end-of-hand panel.
    HandStats playHand(const int room, const long seed) {
        srand48(seed);
        director().runWithScene(SingleScene::scene());
        step(2);
        engine::Node* const root = director().runningScene();
        engine::Node* const roomButton = root->findDeep("btnSingleRoom" + std::to_string(room));
        EXPECT_NE(roomButton, nullptr);
        if (roomButton == nullptr) return {};
        tapNode(*roomButton);
        EXPECT_TRUE(stepUntil(
            [&] { return table() != nullptr && table()->getGamePhase() != PHASE_IDLE; }, 20));
        EXPECT_TRUE(g_bIsOfflineMode);
        EXPECT_EQ(g_nCurrentGameKind, room);
        HandStats stats;
        int turnNo = 0;
        for (float t = 0; t < 900 && result() == nullptr; t += kFrame) {
            if (::testing::Test::HasFatalFailure()) return stats;
            act(stats, turnNo, seed);
        }
        EXPECT_NE(result(), nullptr) << "the hand ended";
        return stats;
    }
};

TEST_F(OfflineHandTest, WholeHandsByTouchInBothRooms) {
    struct Case {
        int room;
        long seed;
    };
    HandStats total;
    for (const Case c : {Case{0, 3}, Case{1, 4}, Case{0, 11}, Case{1, 20}}) {
        SCOPED_TRACE("room " + std::to_string(c.room) + " seed " + std::to_string(c.seed));
        m_sent.clear();
        const HandStats stats = playHand(c.room, c.seed);
        if (HasFatalFailure()) return;
        EXPECT_GT(stats.plays + stats.passes, 0) << "the player had turns";
        total.plays += stats.plays;
        total.hintCycles += stats.hintCycles;
        total.swipes += stats.swipes;
        total.taps += stats.taps;
        total.passes += stats.passes;
        ASSERT_NE(result(), nullptr);
        // The end record adds up: what one side won the other lost.
        const tagGameResult& end = table()->getEndRecord();
        EXPECT_EQ(end.lGameScore[0] + end.lGameScore[1] + end.lGameScore[2], 0);
        if (c.room == 0) {
            EXPECT_NE(table()->getWildCard(), 0) << "a wild-card hand";
        } else {
            EXPECT_EQ(table()->getWildCard(), 0) << "a classic hand";
        }
        // Again: the player sits down and the next hand is dealt.
        ASSERT_TRUE(stepUntil([&] { return result()->isReady(); }, 3));
        auto* again = result()->findDeep<engine::Button>("btnAgain");
        ASSERT_NE(again, nullptr);
        tapNode(*again);
        EXPECT_EQ(result(), nullptr);
        EXPECT_TRUE(stepUntil([&] { return table()->getGamePhase() == PHASE_DEALING; }, 30))
            << "the next hand is dealt";
        director().reset();
        step();
    }
    // Over the seeds every kind of input was used.
    EXPECT_GT(total.plays, 3);
    EXPECT_GT(total.hintCycles, 0);
    EXPECT_GT(total.swipes, 0);
    EXPECT_GT(total.taps, 0);
    EXPECT_GT(total.passes, 0);
}

// The room choice's settings panel chooses the robots' level: the check box
// stores RobotLevel for both rooms, shows what is stored, and a hand against
// the strong robots plays to its end.
TEST_F(OfflineHandTest, TheSettingsPanelChoosesTheRobots) {
    base::SettingsStore& store = base::SettingsStore::Shared();
    store.Remove(kRobotLevelKey);
    const auto checkBox = [&]() {
        director().runWithScene(SingleScene::scene());
        step(2);
        return director().runningScene()->findDeep<engine::CheckBox>("chkStrongRobots");
    };
    engine::CheckBox* box = checkBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isSelected()) << "the specified robots are the default";
    auto* settings = director().runningScene()->findDeep("SettingPanel");
    ASSERT_NE(settings, nullptr);
    settings->setVisible(true);
    step();
    tapNode(*box);
    EXPECT_TRUE(box->isSelected());
    EXPECT_EQ(store.GetString(kRobotLevelKey), "strong");
    EXPECT_EQ(ReadRobotLevel(CSingleManager::FIRST_ROOM_NUMBER, 101), ROBOT_LEVEL_STRONG);
    EXPECT_EQ(ReadRobotLevel(CSingleManager::SECOND_ROOM_NUMBER, 102), ROBOT_LEVEL_STRONG);
    director().reset();
    step();
    box = checkBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isSelected()) << "a new room choice shows the stored level";
    director().reset();
    step();
    m_sent.clear();
    playHand(0, 7);
    if (HasFatalFailure()) return;
    ASSERT_NE(result(), nullptr);
    const tagGameResult& end = table()->getEndRecord();
    EXPECT_EQ(end.lGameScore[0] + end.lGameScore[1] + end.lGameScore[2], 0);
    director().reset();
    step();
    box = checkBox();
    ASSERT_NE(box, nullptr);
    director().runningScene()->findDeep("SettingPanel")->setVisible(true);
    step();
    tapNode(*box);
    EXPECT_EQ(store.GetString(kRobotLevelKey), "standard");
    store.Remove(kRobotLevelKey);
    director().reset();
    step();
}

}  // namespace
