// Room lists and entry, the relief of the lowest room, arena matches and rankings.

#include "ServiceFixture.h"

namespace {

using optest::Reply;
using optest::ServiceTest;

// Takes one player through the room list, room entry with its relief payment, an arena match with
// its ranking prize, and the update check. The clock is fixed before the player is registered, and
// the tests move it by hand, since relief depends on waiting times and ranking prizes on the
// change of day. enter() asks for a room with or without the digest; the other requests go through
// act(), as() or post(). Scores, balances and room servers are written straight to the database,
// because no hand is played here.
class RoomTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        base::Clock::UseManual(0, 1'750'000'000);
        registerPlayer();
    }
    void TearDown() override {
        base::Clock::UseReal();
        ServiceTest::TearDown();
    }
    Reply enter(const std::string& type, const bool withPassword) {
        optest::Fields f = {{"userid", std::to_string(userId)}, {"nolaizi", "0"}, {"type", type}};
        if (withPassword) f.push_back({"password", digest});
        return act("get_server_ip", f);
    }
};

TEST_F(RoomTest, RoomListAndEntryNameTheRoomServer) {
    const Reply list = act("get_servers", {{"nolaizi", "0"}, {"userid", std::to_string(userId)}});
    ASSERT_TRUE(list.ok()) << list.body;
    ASSERT_EQ(list.at("info").Size(), 4u);
    const Reply r = enter("2", false);
    ASSERT_TRUE(r.ok()) << r.body;
    EXPECT_STREQ(r.at("info")["ip"].GetString(), "127.0.0.1");
    EXPECT_STREQ(r.at("info")["port"].GetString(), "5999");
    EXPECT_EQ(r.num("info", "roomtype"), 2);
    // Looks at one bit, so other bits of servertype may be set as well.
    EXPECT_EQ(r.num("info", "servertype") & 2, 2);
    // These members have to be present even when there is nothing to report; their values are not
    // looked at here.
    for (const char* key :
         {"minscore", "maxscore", "nolaizi", "relief", "lefttime", "ReliefCount", "MaxReliefCount"})
        EXPECT_TRUE(r.at("info").HasMember(key)) << key;
    // Type 9 is not among the rooms, so entry is refused instead of falling back to another one.
    EXPECT_FALSE(enter("9", false).ok());
}

TEST_F(RoomTest, RegisteredRoomServersAreHandedOutByLoad) {
    // a is at 90 of 100 and b at 10 of 100. c is empty, but its last report lies 1,000,000 seconds
    // (over 11 days) before the fixed clock, so it must lose to b in spite of its lower load.
    sql("INSERT INTO room_servers (name, address, port, rooms, players, capacity, reported_at) "
        "VALUES ('a', '10.0.0.5', 7001, '', 90, 100, ?), ('b', '10.0.0.6', 7002, '', 10, 100, ?), "
        "('c', '10.0.0.7', 7003, '', 0, 100, ?)",
        {int64_t{1'750'000'000}, int64_t{1'750'000'000}, int64_t{1'749'000'000}});
    const Reply r = enter("1", false);
    EXPECT_STREQ(r.at("info")["ip"].GetString(), "10.0.0.6");  // c stopped reporting
}

TEST_F(RoomTest, ReliefNeedsTheDigestAndComesAFewTimesADay) {
    sql("UPDATE users SET gold = 10 WHERE id = ?", {userId});
    // Without the digest the room is named but no coins change hands.
    EXPECT_EQ(enter("1", false).num("info", "relief"), 0);
    EXPECT_EQ(gold(), 10);
    const Reply first = enter("1", true);
    EXPECT_EQ(first.num("info", "relief"), settings.reliefGold);
    EXPECT_EQ(first.num("info", "ReliefCount"), 1);
    EXPECT_EQ(gold(), 10 + settings.reliefGold);
    // Puts the gold back to 10, so that the waiting time is what stands in the way of the next
    // relief.
    sql("UPDATE users SET gold = 10 WHERE id = ?", {userId});
    const Reply soon = enter("1", true);
    EXPECT_EQ(soon.num("info", "relief"), 0);
    // The clock has not moved since the first relief, so some waiting time must be left.
    EXPECT_GT(soon.num("info", "lefttime"), 0);
    // Starts at 1 because the first relief is already used: with reliefPerDay at 3 the loop runs
    // twice. All the steps have to stay within one day, or the count would start again.
    for (int i = 1; i < settings.reliefPerDay; ++i) {
        // Moves on by exactly the interval, which must already be enough for the next relief.
        base::Clock::AdvanceMs(uint64_t(settings.reliefIntervalSeconds) * 1000);
        EXPECT_EQ(enter("1", true).num("info", "relief"), settings.reliefGold);
        sql("UPDATE users SET gold = 10 WHERE id = ?", {userId});
    }
    base::Clock::AdvanceMs(uint64_t(settings.reliefIntervalSeconds) * 1000);
    const Reply spent = enter("1", true);
    EXPECT_EQ(spent.num("info", "relief"), 0);
    // A lefttime of 0 with no relief means that the day's share is used up; a wait still running
    // gave a value above 0.
    EXPECT_EQ(spent.num("info", "lefttime"), 0);
    // A player with enough gold gets none; neither does a higher room.
    EXPECT_EQ(enter("2", true).num("info", "relief"), 0);
}

TEST_F(RoomTest, QuickStartPicksTheHighestRoomTheGoldFits) {
    sql("UPDATE users SET gold = 300000 WHERE id = ?", {userId});
    // The score sent is far above the 300000 gold on the account, and room 3 is the one expected
    // for the stored gold.
    const Reply r =
        act("quick_start_game",
            {{"userid", std::to_string(userId)}, {"nolaizi", "0"}, {"score", "999999999"}});
    ASSERT_TRUE(r.ok()) << r.body;
    EXPECT_EQ(r.num("info", "roomtype"), 3);
}

TEST_F(RoomTest, ArenaRoundJoinFinishAndRanking) {
    // Before the player has joined, asking for the running match is a refusal, not an empty match.
    EXPECT_FALSE(act("get_running_match", {{"userid", std::to_string(userId)}}).ok());
    const Reply join = as("join_match", {{"matchid", "1"}});
    ASSERT_TRUE(join.ok()) << join.body;
    EXPECT_EQ(join.num("info", "MatchStamina"), 3);
    EXPECT_EQ(join.num("add", "type"), 4);
    // Stands for four hands played; the running match and the final result below are both read
    // from this row.
    sql("UPDATE match_players SET score = 120, play_count = 4 WHERE user_id = ?", {userId});
    const Reply running = act("get_running_match", {{"userid", std::to_string(userId)}});
    EXPECT_EQ(running.num("info", "Score"), 120);
    // Match 1 is still running, so joining a second one is refused with errorcode 3.
    EXPECT_EQ(as("join_match", {{"matchid", "2"}}).at("errorcode").GetInt64(), 3);
    const Reply done = as("finish_match", {{"matchid", "1"}});
    EXPECT_EQ(done.num("info", "MaxScore"), 120);
    EXPECT_EQ(done.num("info", "PlayCount"), 4);
    EXPECT_FALSE(as("finish_match", {{"matchid", "1"}}).ok());

    // The order matters: the history request further down changes "running" by its position in
    // this list.
    const optest::Fields ranking = {{"userid", std::to_string(userId)},
                                    {"type", "9"},
                                    {"period", "1"},
                                    {"kindid", "0"},
                                    {"running", "1"},
                                    {"matchid", "1"},
                                    {"maxline", "50"},
                                    {"startrank", "1"}};
    const Reply today = act("get_rank_list", ranking);
    ASSERT_TRUE(today.ok()) << today.body;
    EXPECT_EQ(today.num("myrank", "Rank"), 1);
    EXPECT_EQ(today.num("myrank", "Number"), 120);
    EXPECT_EQ(today.at("info")[0]["Prop1"].GetInt64(), 200);
    // The next day the finished day's prize is in the history, to be taken once.
    base::Clock::AdvanceMs(86'400'000);
    optest::Fields past = ranking;
    // Index 4 is the "running" field (userid, type, period and kindid come before it); "0" asks
    // for finished days.
    past[4].second = "0";
    const Reply record = act("get_rank_list", past);
    ASSERT_EQ(record.at("history").Size(), 1u);
    const Reply open = as("check_rank_list_prize", {{"type", "9"}});
    ASSERT_EQ(open.at("info").Size(), 1u);
    // The prize is claimed by the id of its own entry in the list, not by the match id.
    const std::string id = std::to_string(open.at("info")[0]["id"].GetInt64());
    const int64_t before = gold();
    EXPECT_TRUE(as("get_rank_list_prize", {{"id", id}, {"phone", ""}, {"addr", ""}}).ok());
    EXPECT_EQ(gold(), before + 100000);
    EXPECT_FALSE(as("get_rank_list_prize", {{"id", id}, {"phone", ""}, {"addr", ""}}).ok());
}

TEST_F(RoomTest, ServerClockAndUpdateCheck) {
    // Written as a plain body, since there is no player in it and Body() would add ver=1 where the
    // checks below need ver=5.
    const Reply t = post("action=getServerTime&ver=1&channel=0");
    EXPECT_GE(t.num("info", "Y"), 2025);
    EXPECT_EQ(post("action=check_update&ver=5&channel=0").at("result").GetInt64(), 0);
    // Version 6 is newer than the client's 5 and not forced, so the result goes from 0 to 1 and
    // brings the address.
    sql("INSERT INTO client_updates (channel, version, url, forced) VALUES (0, 6, "
        "'http://x/a.apk', 0)");
    const Reply u = post("action=check_update&ver=5&channel=0");
    EXPECT_EQ(u.at("result").GetInt64(), 1);
    EXPECT_STREQ(u.at("url").GetString(), "http://x/a.apk");
    // Version 6 stays in the table; the newer, forced version 7 now decides, and the result
    // becomes -1.
    sql("INSERT INTO client_updates (channel, version, url, forced) VALUES (0, 7, "
        "'http://x/b.apk', 1)");
    EXPECT_EQ(post("action=check_update&ver=5&channel=0").at("result").GetInt64(), -1);
}

}  // namespace
