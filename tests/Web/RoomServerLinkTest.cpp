// A room server linked to the web service: logons checked there, coins read from
// it, every hand written back once; played by the simulator as a client would.

#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "WebProcess.h"

namespace {

using webtest::AppBinary;
using webtest::WebProcess;

// Links a real room server process to a real web process and lets the simulator play through it as
// the registered user. Results travel from the room server to the web service, and the tests read
// them straight from the web service's SQLite file. That delivery may finish after the simulator
// does, so settled polls for the rows before they are checked. The web process has to be up before
// the room server, which is given its port, and both read the same key file. This digest is used
// to register the account and to log on with the simulator.
constexpr const char* kDigest = "00112233445566778899aabbccddeeff";

class RoomServerLink : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zevad-roomlink-XXXXXX";
        m_dir = mkdtemp(tmpl);
        std::ofstream(m_dir + "/key") << "link-key\n";
        startWeb();
        httplib::Client http("127.0.0.1", m_web.port());
        const auto r = http.Post("/",
                                 std::string("action=reg&username=kxroom&nickname=r&password=") +
                                     kDigest + "&faceid=0&gender=1&UUID=u&ver=1&channel=0",
                                 "application/x-www-form-urlencoded");
        rapidjson::Document d;
        d.Parse(r->body.c_str());
        m_user = d["info"]["UserID"].GetString();
        // The starting coins are taken from the registration answer, so the later checks compare
        // against it and not against a fixed amount.
        m_startGold = d["info"]["Score"].GetInt64();
        startRoom();
    }
    void TearDown() override {
        // The room server goes first, so that it isn't left reporting to a web service that is
        // already gone.
        m_room.stop();
        m_web.stop();
        std::filesystem::remove_all(m_dir);
    }
    void startWeb() {
        // The data folder stays the same for each start in a test, so accounts and hands are still
        // there when the web service is started again.
        ASSERT_TRUE(m_web.start({"--data", m_dir + "/data", "--hash-cost", "minimum",
                                 "--room-key-file", m_dir + "/key"}));
    }
    void startRoom() {
        // The address is built from the web process's current port, so startWeb has to run before
        // this, also after a restart.
        ASSERT_TRUE(m_room.start({"--web", "http://127.0.0.1:" + std::to_string(m_web.port()) + "/",
                                  "--report-key-file", m_dir + "/key", "--time-scale", "50",
                                  "--cell-score", "10", "--report-name", "rs-test"}));
    }
    // Plays hands through the room server; the hands the simulator finished.
    int play(const int hands, const std::string& digest = kDigest) {
        const std::string out = m_dir + "/sim.json";
        const std::string cmd =
            AppBinary("zevad-sim") + " --server 127.0.0.1:" + std::to_string(m_room.port()) +
            " --hands " + std::to_string(hands) + " --user-id " + m_user + " --digest " + digest +
            " --policy robot --json > " + out + " 2>/dev/null";
        std::system(cmd.c_str());
        std::ifstream in(out);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        rapidjson::Document d;
        d.Parse(text.c_str());
        // -1 means the simulator left no readable result, while 0 means it ran and finished no
        // hand. The test with a wrong digest depends on that difference.
        return d.IsObject() && d.HasMember("hands") ? d["hands"].GetInt() : -1;
    }
    int64_t scalar(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open((m_dir + "/data/zevad.db").c_str(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        // A query without a row gives -1, and so does one that can't be prepared, since stepping a
        // null statement is an error. No count can be -1, so such a failure doesn't pass for an
        // empty table.
        const int64_t v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return v;
    }
    // The hands the web service recorded once the room server has sent them all.
    bool settled(const int64_t hands) {
        // Gives up after 200 pauses of 20 ms, about four seconds plus the time of the queries.
        for (int i = 0; i < 200; ++i) {
            if (scalar("SELECT count(*) FROM hands") >= hands) return true;
            usleep(20'000);
        }
        return false;
    }

    WebProcess m_web;
    WebProcess m_room{AppBinary("zevad-room-server")};
    std::string m_dir, m_user;
    int64_t m_startGold = 0;
};

TEST_F(RoomServerLink, HandsAreWrittenBackOnceAndZeroSum) {
    ASSERT_EQ(play(1), 1);
    ASSERT_TRUE(settled(1));
    // settled is content with more hands than asked for, so the exact count is checked here to
    // catch a hand written twice.
    EXPECT_EQ(scalar("SELECT count(*) FROM hands"), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM hand_players"), 3);
    // Every hand is zero-sum with its revenue.
    EXPECT_EQ(scalar("SELECT count(*) FROM hands h WHERE (SELECT sum(score) + sum(revenue) FROM "
                     "hand_players p WHERE p.hand_id = h.id) <> 0"),
              0);
    // The player's coins are the start plus his results.
    EXPECT_EQ(scalar("SELECT gold FROM users WHERE id = " + m_user),
              m_startGold + scalar("SELECT coalesce(sum(score), 0) FROM hand_players WHERE "
                                   "user_id = " +
                                   m_user));
    EXPECT_EQ(scalar("SELECT total_count FROM users WHERE id = " + m_user), 1);
    // The server reported itself: the service hands it out.
    httplib::Client http("127.0.0.1", m_web.port());
    const auto r =
        http.Post("/", "action=get_server_ip&userid=" + m_user + "&nolaizi=0&type=1&ver=1",
                  "application/x-www-form-urlencoded");
    rapidjson::Document d;
    d.Parse(r->body.c_str());
    ASSERT_TRUE(d["result"].GetBool()) << r->body;
    // This web process is started without a --room address, so the port can only have come from
    // the room server's own report.
    EXPECT_EQ(std::string(d["info"]["port"].GetString()), std::to_string(m_room.port()));
}

TEST_F(RoomServerLink, AWrongDigestIsNotSeated) {
    EXPECT_EQ(play(1, "ffffffffffffffffffffffffffffffff"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM hands"), 0);
    EXPECT_EQ(scalar("SELECT gold FROM users WHERE id = " + m_user), m_startGold);
}

// Killing the room server during play loses no hand the service recorded and
// never records one twice: the coins stay the start plus the recorded results,
// also after both servers start again.
TEST_F(RoomServerLink, KilledRoomServerLeavesTheCoinsConsistent) {
    // The trailing & puts the simulator in the background, so std::system returns at once and the
    // room server can be killed while hands are being played.
    const std::string cmd = AppBinary("zevad-sim") +
                            " --server 127.0.0.1:" + std::to_string(m_room.port()) +
                            " --hands 50 --user-id " + m_user + " --digest " + kDigest +
                            " --policy robot > /dev/null 2>&1 &";
    std::system(cmd.c_str());
    // Waits up to 1500 times 20 ms, about 30 seconds, until at least one hand is recorded. Killing
    // earlier would leave nothing to compare.
    for (int i = 0; i < 1500 && scalar("SELECT count(*) FROM hands") < 1; ++i) usleep(20'000);
    // SIGKILL can't be caught, so the room server has no chance to finish or send anything on its
    // way out.
    m_room.stop(SIGKILL);
    const int64_t hands = scalar("SELECT count(*) FROM hands");
    EXPECT_GE(hands, 1);
    // Both sides come from the database, so this holds for any number of recorded hands. Results
    // of 40 and -20 must leave the start plus 20, and coalesce gives 0 when there are no rows.
    const auto consistent = [&] {
        return scalar("SELECT gold FROM users WHERE id = " + m_user) ==
               m_startGold + scalar(
                                 "SELECT coalesce(sum(score), 0) FROM hand_players WHERE "
                                 "user_id = " +
                                 m_user);
    };
    EXPECT_TRUE(consistent());
    EXPECT_EQ(scalar("SELECT count(*) FROM (SELECT hand_key FROM hands GROUP BY hand_key HAVING "
                     "count(*) > 1)"),
              0);
    EXPECT_EQ(m_web.stop(), 0);
    startWeb();
    startRoom();
    EXPECT_EQ(play(1), 1);
    // One more than before the restart, so the hand just played must be stored as a new one and
    // not be taken for an earlier one.
    ASSERT_TRUE(settled(hands + 1));
    EXPECT_TRUE(consistent());
}

}  // namespace
