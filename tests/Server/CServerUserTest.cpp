/*
 * Exercises user items and the manager that owns, lists and pools them. A test logs users on
 * through the fixture, changes score, gold, status or list, and reads the result back from the
 * item, the manager or the settings file. The room options are reached through one static pointer,
 * so altering the fixture's copy changes the rules for users already logged on. Tables that log on
 * per case delete the user at the end, so the next case starts from a reset item.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Base/Clock.h"
#include "Base/SettingsStore.h"
#include "Server/CServerUserManager.h"

namespace {

class ServerUser : public ::testing::Test {
protected:
    void SetUp() override {
        base::Clock::UseManual(0, 1'700'000'000);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name in the path keeps tests from reading each other's stored score, and
        // removing a leftover file first makes a missing value mean that nothing was written.
        path = ::testing::TempDir() + "user-" + info->name() + ".txt";
        std::remove(path.c_str());
        base::SettingsStore::SetSharedPath(path);
        option = {};
        option.wServiceType = 1;
        option.lCellScore = 1;
        CServerUserItem::m_pGameServiceOption = &option;
    }
    void TearDown() override {
        // The static pointer outlives the fixture, so it is cleared before option is destroyed.
        CServerUserItem::m_pGameServiceOption = nullptr;
        std::remove(path.c_str());
        base::Clock::UseReal();
    }
    // The user ID is 100 plus bind, so binds 0 and 1 give users 100 and 101. Bind 0 gives the
    // player, bind 1 a robot.
    IServerUserItem* Logon(uint16_t bind, int64_t score = 0, const char* name = "name") {
        tagServerUserData data{};
        data.dwUserID = 100u + bind;
        data.cbUserStatus = USER_FREE;
        data.wTableID = INVALID_TABLE;
        data.wChairID = INVALID_CHAIR;
        CopyTextField(data.szName, name);
        data.UserScoreInfo.lScore = score;
        return users.ActiveUserItem(data, 0x7F000001, bind, "secret");
    }
    // What a fresh store reads from the file.
    std::string StoredScore() { return base::SettingsStore(path).GetString("UserScore", "<none>"); }

    std::string path;
    tagGameServiceOption option{};
    CServerUserManager users;
};

TEST_F(ServerUser, RatesAndPlayCount) {
    struct Case {
        const char* name;
        int32_t win, lost, draw, flee;
        // Won, lost and drawn games only; fled games are left out here, yet still count in the
        // divisor of the rates.
        uint32_t playCount;
        uint16_t winRate, lostRate, drawRate, fleeRate;
    };
    // Rates are parts of 10000 of all rounds. With 3 + 2 + 1 + 4 = 10 rounds, 3 wins give 3000;
    // with 3 rounds, 1 win gives 10000 / 3 = 3333, the fraction dropped. No rounds at all must
    // give zero.
    const Case cases[] = {
        {"no games", 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"3 won, 2 lost, 1 drawn, 4 fled", 3, 2, 1, 4, 6, 3000, 2000, 1000, 4000},
        {"integer division", 1, 2, 0, 0, 3, 3333, 6666, 0, 0},
        {"all won", 7, 0, 0, 0, 7, 10000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        IServerUserItem* user = Logon(1);
        tagUserScore* score = user->GetUserScore();
        score->lWinCount = c.win, score->lLostCount = c.lost;
        score->lDrawCount = c.draw, score->lFleeCount = c.flee;
        EXPECT_EQ(user->GetPlayCount(), c.playCount) << c.name;
        EXPECT_EQ(user->GetUserWinRate(), c.winRate) << c.name;
        EXPECT_EQ(user->GetUserLostRate(), c.lostRate) << c.name;
        EXPECT_EQ(user->GetUserDrawRate(), c.drawRate) << c.name;
        EXPECT_EQ(user->GetUserFleeRate(), c.fleeRate) << c.name;
        users.DeleteUserItem(user);
    }
}

TEST_F(ServerUser, ScoreLimitHoldsBackTheExcess) {
    option.lRestrictScore = 1000;
    IServerUserItem* user = Logon(1, 900);
    // 900 + 300 = 1200 passes the limit of 1000, so 200 goes into lExcessScore; GetScore(true)
    // counts it, GetScore(false) does not.
    ASSERT_TRUE(user->ModifyUserScore(300));
    EXPECT_EQ(user->GetScore(false), 1000);
    EXPECT_EQ(user->GetUserData()->lExcessScore, 200);
    EXPECT_EQ(user->GetScore(true), 1200);
    // The loss is taken from the whole 1200, leaving 700, which fits under the limit and empties
    // the excess.
    ASSERT_TRUE(user->ModifyUserScore(-500));
    EXPECT_EQ(user->GetScore(false), 700);
    EXPECT_EQ(user->GetUserData()->lExcessScore, 0);
    tagUserScore changes{};
    ASSERT_TRUE(user->GetUserScoreInfo(changes));
    // Changes are summed on the full score, 300 - 500 = -200, whatever part was held back in
    // between.
    EXPECT_EQ(changes.lScore, -200);
}

TEST_F(ServerUser, ScoreAndGoldChanges) {
    struct Case {
        const char* name;
        uint16_t serviceType;
        int64_t score, gold;
        bool gold_;  // ModifyUserGold (else ModifyUserScore)
        int64_t change;
        bool ok;
        int64_t scoreAfter, goldAfter;
    };
    // A refusal leaves both balances as they were. Score may go negative only when the service
    // type has neither 0x02 nor 0x08. With 0x02 either call moves both balances: a score change of
    // 7 turns 10 and 5 into 17 and 12.
    const Case cases[] = {
        {"zero score change refused", 1, 10, 5, false, 0, false, 10, 5},
        {"negative score allowed offline", 1, 10, 5, false, -20, true, -10, 5},
        {"negative score refused in a gold room", 0x02, 10, 5, false, -20, false, 10, 5},
        {"negative score refused with revenue", 0x08, 10, 5, false, -20, false, 10, 5},
        {"gold room moves gold with score", 0x02, 10, 5, false, 7, true, 17, 12},
        {"gold below zero refused", 1, 10, 5, true, -10, false, 10, 5},
        {"zero gold change refused", 1, 10, 5, true, 0, false, 10, 5},
        {"gold alone offline", 1, 10, 5, true, 3, true, 10, 8},
        {"gold room moves score with gold", 0x02, 10, 5, true, 3, true, 13, 8},
    };
    for (const Case& c : cases) {
        option.wServiceType = c.serviceType;
        IServerUserItem* user = Logon(1, c.score);
        user->GetUserScore()->lGold = c.gold;
        const bool ok = c.gold_ ? user->ModifyUserGold(c.change) : user->ModifyUserScore(c.change);
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(user->GetScore(true), c.scoreAfter) << c.name;
        EXPECT_EQ(user->GetGold(), c.goldAfter) << c.name;
        users.DeleteUserItem(user);
    }
}

TEST_F(ServerUser, WriteScoreCountsByKind) {
    struct Case {
        const char* name;
        enScoreKind kind;
        // Selects the counter that must rise to 1; null marks a kind that raises none.
        int32_t tagUserScore::*counter;
        int64_t lastScore;
        uint32_t playTime;
    };
    const Case cases[] = {
        {"win", SCORE_KIND_WIN, &tagUserScore::lWinCount, 40, 30},
        {"lost", SCORE_KIND_LOST, &tagUserScore::lLostCount, 40, 30},
        {"draw", SCORE_KIND_DRAW, &tagUserScore::lDrawCount, 40, 30},
        {"flee sets last score 0", SCORE_KIND_FLEE, &tagUserScore::lFleeCount, 0, 30},
        {"kind 5 counts nothing", SCORE_KIND_SERVICE, nullptr, -1, 0},
        {"kind 6 counts nothing", SCORE_KIND_PRESENT, nullptr, -1, 0},
    };
    option.lCellScore = 4;
    for (const Case& c : cases) {
        IServerUserItem* user = Logon(1, 100);
        // Starting from -1 tells an untouched last score apart from the 0 that fleeing writes.
        user->SetLastScore(-1);
        // Score, revenue and kind come first, then play time and title points. The score becomes
        // 100 + 40 = 140, so the revenue of 2 is recorded without being taken off it.
        ASSERT_TRUE(user->WriteScore({40, 2, c.kind}, 30, 12)) << c.name;
        const tagUserScore* score = user->GetUserScore();
        tagUserScore changes{};
        user->GetUserScoreInfo(changes);
        if (c.counter != nullptr) {
            EXPECT_EQ(score->*c.counter, 1) << c.name;
            EXPECT_EQ(changes.*c.counter, 1) << c.name;
        }
        // GetPlayCount leaves out fled games, so adding them gives the sum of all counters: 1 for
        // a counted kind and 0 for the rest.
        EXPECT_EQ(user->GetPlayCount() + static_cast<uint32_t>(score->lFleeCount),
                  c.counter != nullptr ? 1u : 0u)
            << c.name;
        EXPECT_EQ(user->GetLastScore(), c.lastScore) << c.name;
        EXPECT_EQ(user->GetScore(false), 140) << c.name;
        EXPECT_EQ(changes.lScore, 40) << c.name;
        EXPECT_EQ(user->GetUserRevenue(), 2) << c.name;
        EXPECT_EQ(user->GetPlayTimeCount(), c.playTime) << c.name;
        EXPECT_EQ(score->lTitlePoints, c.playTime != 0 ? 12 : 0) << c.name;
        auto* item = static_cast<CServerUserItem*>(user);
        EXPECT_EQ(item->GetBestScore(), 40) << c.name;
        // The multiple comes from the last WriteScore argument, not from the score, where 40 / 4
        // would give 10.
        EXPECT_EQ(item->GetBestMultiple(), 3) << c.name << ": 12 / cell score 4";
        users.DeleteUserItem(user);
    }
}

// A loss of title points is dropped only while the member order is nonzero and the expiry lies
// after the current second. A running member keeps 50 on a change of -5, an expired one falls to
// 45.
TEST_F(ServerUser, TitlePointsOfAMemberAreShieldedFromLosses) {
    struct Case {
        const char* name;
        uint8_t vip;
        uint32_t expiry;
        int64_t amount;
        int64_t points;
    };
    // Must equal the wall-clock second set in SetUp, or the expiry cases turn over.
    const uint32_t now = 1'700'000'000;
    const Case cases[] = {
        {"member, running, loss kept away", 1, now + 10, -5, 50},
        {"member, running, gain added", 1, now + 10, 5, 55},
        {"member expired, loss taken", 1, now - 10, -5, 45},
        {"no member, loss taken", 0, now + 10, -5, 45},
    };
    for (const Case& c : cases) {
        IServerUserItem* user = Logon(1);
        user->GetUserData()->cbMemberOrder = c.vip;
        user->GetUserData()->dwMemberOverDate = c.expiry;
        user->GetUserScore()->lTitlePoints = 50;
        user->WriteScore({1, 0, SCORE_KIND_WIN}, 0, c.amount);
        EXPECT_EQ(user->GetUserScore()->lTitlePoints, c.points) << c.name;
        users.DeleteUserItem(user);
    }
}

// Only the user logged on with bind 0 is saved. Each check reads through a new store, so the value
// has to have reached the file.
TEST_F(ServerUser, PlayerScoreIsWrittenToTheSettingsStore) {
    IServerUserItem* robot = Logon(1, 500);
    IServerUserItem* player = Logon(0, 500);
    EXPECT_TRUE(player->WriteScore({0, 0, SCORE_KIND_DRAW}, 0, 0));
    EXPECT_EQ(StoredScore(), "<none>") << "a zero change leaves the store alone";
    EXPECT_TRUE(robot->WriteScore({-30, 0, SCORE_KIND_LOST}, 0, 0));
    EXPECT_EQ(StoredScore(), "<none>") << "robots are not the player";
    EXPECT_TRUE(player->WriteScore({-30, 0, SCORE_KIND_LOST}, 0, 0));
    EXPECT_EQ(StoredScore(), "470");

    // The part held back above the room limit is part of the coins.
    option.lRestrictScore = 400;
    // Splits 470 into 400 usable and 70 held back. The win of 10 must then store 480, not 410.
    static_cast<CServerUserItem*>(player)->ApplyScoreLimit();
    EXPECT_TRUE(player->WriteScore({10, 0, SCORE_KIND_WIN}, 0, 0));
    EXPECT_EQ(StoredScore(), "480");
}

TEST_F(ServerUser, InactiveItemsRefuseChanges) {
    IServerUserItem* user = Logon(1);
    // Deleting returns the item to the manager's pool without freeing it, so the pointer can still
    // be asked.
    ASSERT_TRUE(users.DeleteUserItem(user));
    EXPECT_FALSE(user->IsActive());
    tagUserScore score{};
    EXPECT_FALSE(user->WriteScore({1, 0, SCORE_KIND_WIN}, 0, 0));
    EXPECT_FALSE(user->GetUserScoreInfo(score));
    EXPECT_FALSE(user->SetUserRule(tagUserRule{}));
    EXPECT_FALSE(user->SetUserStatus(USER_SEATED, 0, 0));
}

// The result is true only if status, table or chair differs from before: seating again on chair 2
// reports nothing, moving to chair 1 does.
TEST_F(ServerUser, SetUserStatusReportsChanges) {
    IServerUserItem* user = Logon(1);
    EXPECT_FALSE(user->SetUserStatus(USER_FREE)) << "unchanged";
    EXPECT_TRUE(user->SetUserStatus(USER_SEATED, 0, 2));
    EXPECT_FALSE(user->SetUserStatus(USER_SEATED, 0, 2));
    EXPECT_TRUE(user->SetUserStatus(USER_SEATED, 0, 1));
    EXPECT_TRUE(user->IsOnTable());
    struct Case {
        uint8_t status;
        bool playing, virtualPlaying, lookon;
    };
    const Case cases[] = {{USER_PLAYING, true, false, false}, {USER_DROPPED, true, true, false},
                          {USER_LEAVING, true, true, false},  {USER_WATCHING, false, false, true},
                          {USER_LIVE, false, false, true},    {USER_READY, false, false, false}};
    for (const Case& c : cases) {
        user->SetUserStatus(c.status);
        // The cast prints a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(user->IsPlaying(), c.playing) << int(c.status);
        EXPECT_EQ(user->IsVirtualPlaying(), c.virtualPlaying) << int(c.status);
        EXPECT_EQ(user->IsLookonMode(), c.lookon) << int(c.status);
    }
}

TEST_F(ServerUser, ManagerListsAndRobots) {
    IServerUserItem* player = Logon(0);
    IServerUserItem* robot = Logon(1);
    EXPECT_FALSE(player->IsAndroidUser());
    EXPECT_TRUE(robot->IsAndroidUser());
    EXPECT_EQ(users.GetAndroidCount(), 1);
    EXPECT_EQ(users.SearchOnLineUser(101), robot);
    EXPECT_EQ(users.EnumOnLineUser(2), nullptr);

    // Moves the user from the on-line to the off-line list and takes away the index. SearchUser
    // looks through both lists; a second move fails because the user is no longer on line.
    ASSERT_TRUE(users.RegOffLineUserItem(player));
    EXPECT_EQ(player->GetUserIndex(), INVALID_BIND_INDEX);
    EXPECT_EQ(users.SearchOnLineUser(100), nullptr);
    EXPECT_EQ(users.SearchOffLineUser(100), player);
    EXPECT_EQ(users.SearchUser(100), player);
    EXPECT_FALSE(users.RegOffLineUserItem(player));

    // Brings the user back on line under a new address; repeating it fails, as the off-line list
    // no longer holds the user.
    ASSERT_TRUE(users.ActiveOffLineUserItem(player, 9, 0));
    EXPECT_EQ(player->GetClientIP(), 9u);
    EXPECT_EQ(users.EnumOffLineUser(0), nullptr);
    EXPECT_FALSE(users.ActiveOffLineUserItem(player, 9, 0));
    EXPECT_FALSE(users.SwitchOnLineUserItem(nullptr, 0, 0));
    EXPECT_TRUE(users.SwitchOnLineUserItem(player, 3, 0));
    EXPECT_EQ(player->GetClientIP(), 3u);

    ASSERT_TRUE(users.SetVersionInfo(robot, 7, 8));
    EXPECT_EQ(robot->GetVersionCode(), 7u);
    EXPECT_EQ(robot->GetChannelCode(), 8u);
    ASSERT_TRUE(users.SetCardsToolInfo(robot, 4));
    EXPECT_EQ(users.GetCardsToolCount(robot), 4u);

    ASSERT_TRUE(users.DeleteUserItem(robot));
    EXPECT_EQ(users.GetAndroidCount(), 0);
    // A repeated delete must fail without lowering the robot count a second time.
    EXPECT_FALSE(users.DeleteUserItem(robot));
    EXPECT_EQ(users.GetAndroidCount(), 0);
}

TEST_F(ServerUser, PoolReusesItemsFullyReset) {
    IServerUserItem* first = Logon(1, 77, "first");
    // Dirties score, revenue, play time and seat, so that a value left over would show in the next
    // user.
    first->WriteScore({5, 3, SCORE_KIND_WIN}, 10, 10);
    first->SetUserStatus(USER_PLAYING, 0, 1);
    ASSERT_TRUE(users.DeleteUserItem(first));
    IServerUserItem* second = Logon(2, 5, "second");
    EXPECT_EQ(second, first) << "the pooled item is reused";
    EXPECT_STREQ(second->GetAccounts(), "second");
    EXPECT_EQ(second->GetScore(false), 5);
    EXPECT_EQ(second->GetUserRevenue(), 0);
    EXPECT_EQ(second->GetPlayTimeCount(), 0u);
    // The born score is the score at logon, so it must be the new user's 5 and not the first
    // user's 77.
    EXPECT_EQ(second->GetUserBornScore()->lScore, 5);
    EXPECT_STREQ(second->GetPassword(), "secret");
    EXPECT_EQ(second->GetUserIndex(), 2);
}

TEST_F(ServerUser, ResetReturnsOffLineUsersToThePoolToo) {
    IServerUserItem* dropped = Logon(0);
    Logon(1);
    ASSERT_TRUE(users.RegOffLineUserItem(dropped));
    ASSERT_TRUE(users.ResetUserManager());
    EXPECT_EQ(users.GetOnLineCount(), 0);
    EXPECT_EQ(users.GetOffLineCount(), 0);
    EXPECT_EQ(users.GetFreeCount(), 2);
    EXPECT_EQ(users.GetAndroidCount(), 0);
    EXPECT_FALSE(dropped->IsActive());
}

TEST_F(ServerUser, NamesAreCutToThirtyTwoBytesAndTerminated) {
    struct Case {
        const char* name;
        std::string source;
        std::string stored;
    };
    const std::string han = "天地玄黄宇宙洪荒日月盈昃辰宿列张";  // 16 characters of 3 bytes
    // The 32-byte limit falls inside the eleventh three-byte character, so the cut moves back to
    // 10 * 3 = 30 bytes.
    const Case cases[] = {
        {"short", "abc", "abc"},
        {"exactly 32", std::string(32, 'a'), std::string(32, 'a')},
        {"40 cut to 32", std::string(40, 'b'), std::string(32, 'b')},
        {"never inside a character", han, han.substr(0, 30)},
    };
    for (const Case& c : cases) {
        tagServerUserData data{};
        // Fill the whole field, terminator included, as a careless sender would.
        std::memset(data.szName, 'z', sizeof(data.szName));
        std::memcpy(data.szName, c.source.data(), std::min(c.source.size(), sizeof(data.szName)));
        // Only a source shorter than the field gets a terminator; a longer one leaves the field
        // full, and the stored name must still end at 32 bytes.
        if (c.source.size() < sizeof(data.szName)) data.szName[c.source.size()] = '\0';
        IServerUserItem* user = users.ActiveUserItem(data, 0, 1, c.source.c_str());
        EXPECT_EQ(std::string(user->GetAccounts()), c.stored) << c.name;
        EXPECT_EQ(std::string(user->GetPassword()), c.stored) << c.name;
        users.DeleteUserItem(user);
    }
}

TEST_F(ServerUser, InterfaceQueries) {
    IServerUserItem* user = Logon(1);
    struct Case {
        const char* name;
        IUnknownEx* object;
        const _GUID* id;
        void* expected;
    };
    // Held as the interface, so that the expected void pointer is the interface address, which may
    // differ from the address of the object itself.
    IServerUserManager* manager = &users;
    const _GUID unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    const Case cases[] = {
        {"user as itself", user, &IID_IServerUserItem, user},
        {"user as IUnknownEx", user, &IID_IUnknownEx, static_cast<IUnknownEx*>(user)},
        {"user as the manager", user, &IID_IServerUserManager, nullptr},
        {"user, unknown id", user, &unknown, nullptr},
        {"manager as itself", manager, &IID_IServerUserManager, manager},
        {"manager as IUnknownEx", manager, &IID_IUnknownEx, static_cast<IUnknownEx*>(manager)},
        {"manager as a user", manager, &IID_IServerUserItem, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.object->QueryInterface(*c.id, 0x12345), c.expected) << c.name;
    }
}

}  // namespace
