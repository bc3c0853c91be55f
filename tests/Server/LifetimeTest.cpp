// Users, tables and games created, used and released in loops: under the dev
// preset LeakSanitizer and AddressSanitizer watch every round.

#include <gtest/gtest.h>

#include "TableFixture.h"

namespace {

using Lifetime = TableFixture;

// Each round builds its own manager and frame, plays one game to one of three endings, then
// empties the seats before releasing the frame.
TEST_F(Lifetime, TablesUsersAndGamesComeAndGo) {
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        CServerUserManager manager;
        CTableFrame::ResetConfig();
        CTableFrame* frame = new CTableFrame();
        ASSERT_TRUE(frame->InitTableFrame(0, Parameter()));
        // Initialising the frame made this game through the module, so lastSink has to be read
        // after it. The pointer is good until the frame is released.
        auto* game = module.lastSink;

        IServerUserItem* users_[3];
        for (uint16_t chair = 0; chair < 3; ++chair) {
            tagServerUserData data{};
            data.dwUserID = 100u + chair;
            data.wTableID = INVALID_TABLE;
            data.wChairID = INVALID_CHAIR;
            data.cbUserStatus = USER_FREE;
            users_[chair] = manager.ActiveUserItem(data, 0, static_cast<uint16_t>(chair + 1), "");
            ASSERT_TRUE(frame->PerformSitDownAction(chair, users_[chair], nullptr));
        }
        for (IServerUserItem* user : users_) frame->OnEventSocketFrame(2, nullptr, 0, user);
        ASSERT_TRUE(frame->IsGameStarted());
        frame->WriteUserScore(uint16_t{0}, 5, 0, SCORE_KIND_WIN, 5, -1);
        if (round % 3 == 0) {
            // A player drops and the game ends without him.
            frame->OnUserOffLine(1);
            manager.RegOffLineUserItem(users_[1]);
            // Turns the frame's delete request into a real delete. The lambda holds a reference to
            // this round's manager, so it is cleared again before the manager goes out of scope.
            service.onDeleteUser = [&manager](IServerUserItem* user) {
                manager.DeleteUserItem(user);
            };
            frame->ConcludeGame(false);
            service.onDeleteUser = nullptr;
        } else if (round % 3 == 1) {
            frame->PerformStandUpAction(users_[2], true);  // ends the game
        } else {
            frame->DismissGame("bye");
        }
        EXPECT_FALSE(frame->IsGameStarted());
        EXPECT_EQ(game->Of("start").size(), 1u);
        for (IServerUserItem* user : users_) {
            frame->PerformStandUpAction(user, false);
            manager.DeleteUserItem(user);
        }
        EXPECT_EQ(frame->GetSitUserCount(), 0);
        frame->Release();
        // Even rounds reset the manager explicitly; odd rounds leave the cleanup to its
        // destructor.
        if (round % 2 == 0) manager.ResetUserManager();
        // The log holds pointers to this round's users, which must not be carried into the next
        // round.
        service.calls.clear();
    }
    EXPECT_EQ(module.released, module.created - 1) << "all but the fixture's own table game";
}

TEST_F(Lifetime, PoolKeepsItemsAcrossManyLogons) {
    for (int round = 0; round < 500; ++round) {
        IServerUserItem* a = Logon(0);
        IServerUserItem* b = Logon(1);
        // One user leaves by way of the offline list and the other is deleted directly, so both
        // paths must return their item to the pool.
        ASSERT_TRUE(users.RegOffLineUserItem(a));
        ASSERT_TRUE(users.DeleteUserItem(a));
        ASSERT_TRUE(users.DeleteUserItem(b));
    }
    // 1000 logons end with two free items, which shows that the same two were reused.
    EXPECT_EQ(users.GetFreeCount(), 2);
    EXPECT_EQ(users.GetOnLineCount(), 0);
}

}  // namespace
