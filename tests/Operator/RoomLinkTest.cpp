// The room servers' link: the key, the logon check, and hand results written
// once, in one transaction, zero-sum with the revenue.

#include "Http/HttpRouter.h"
#include "Http/RoomLink.h"
#include "ServiceFixture.h"

namespace {

using optest::ServiceTest;

// Sends the room servers' POST requests through the router to the room link and compares the
// answers with the database. SetUp puts the key into the settings before the base class builds the
// service from them, then builds the link on the service and the router on both. Three players are
// registered, and c comes last, so the fixture's digest belongs to c. The tests use call() to send
// a body, json() to read the answer and goldOf() to look at balances without going through the
// link.
class RoomLinkTest : public ServiceTest {
protected:
    void SetUp() override {
        settings.roomServerKey = "room-secret";
        ServiceTest::SetUp();
        link = std::make_unique<op::RoomLink>(*service);
        router = std::make_unique<op::HttpRouter>(*service, nullptr, link.get(), 1024);
        a = registerPlayer("kx1", "p1");
        b = registerPlayer("kx2", "p2");
        c = registerPlayer("kx3", "p3");
    }
    // Skips the network: the request is filled in by hand and given to route(), with what as the
    // last part of the path.
    op::HttpResponse call(const std::string& what, const std::string& body) {
        op::HttpRequest req;
        req.method = "POST";
        req.path = "/room/" + what;
        req.body = body;
        req.remote = "10.5.5.5";
        return router->route(req);
    }
    // The caller has to keep the returned document, as values read from it point into it.
    rapidjson::Document json(const op::HttpResponse& r) {
        rapidjson::Document d;
        d.Parse(r.body.c_str());
        return d;
    }
    // players holds one entry for each player, split by ";", with fields split by ":", starting
    // with user id, chair, gold change and revenue share. It is encoded so that these marks
    // survive in the form body.
    std::string handBody(const std::string& key, const std::string& players) {
        return "key=room-secret&server=rs1&hand=" + key +
               "&room=1&cell=50&revenue=30&players=" + op::FormEncode(players);
    }
    int64_t goldOf(int64_t id) { return sql("SELECT gold FROM users WHERE id = ?", {id}); }

    std::unique_ptr<op::RoomLink> link;
    std::unique_ptr<op::HttpRouter> router;
    int64_t a = 0, b = 0, c = 0;
};

TEST_F(RoomLinkTest, EveryCallNeedsTheKey) {
    for (const char* what : {"report", "logon", "hand"}) {
        // The bodies lack the other fields of these calls, so a 403 shows that the key is what
        // decides.
        EXPECT_EQ(call(what, "key=wrong&userid=1").status, 403) << what;
        EXPECT_EQ(call(what, "userid=1").status, 403) << what;
    }
}

TEST_F(RoomLinkTest, LogonChecksTheDigestAndNamesTheCoins) {
    // The digest member is the one from the last registration, so this logon works for c and not
    // for a or b.
    const op::HttpResponse ok = call("logon", "key=room-secret&userid=" + std::to_string(c) +
                                                  "&password=" + digest + "&peer=10.0.0.9");
    auto d = json(ok);
    ASSERT_TRUE(d["result"].GetBool()) << ok.body;
    EXPECT_EQ(d["user"]["gold"].GetInt64(), settings.newAccountGold);
    EXPECT_STREQ(d["user"]["nickname"].GetString(), "kx3");
    const op::HttpResponse bad = call("logon", "key=room-secret&userid=" + std::to_string(c) +
                                                   "&password=" + optest::Digest("no"));
    EXPECT_FALSE(json(bad)["result"].GetBool());
}

TEST_F(RoomLinkTest, HandIsWrittenOnceAndWhole) {
    // The changes are 200 - 110 - 120 = -30, and the revenue shares are 10 + 10 + 10 = 30, so the
    // two cancel out.
    const std::string players = std::to_string(a) + ":0:200:10:1:1:1:4;" + std::to_string(b) +
                                ":1:-110:10:0:0:0:4;" + std::to_string(c) + ":2:-120:10:0:0:0:4";
    const int64_t before = goldOf(a) + goldOf(b) + goldOf(c);
    auto first = json(call("hand", handBody("rs1-1", players)));
    ASSERT_TRUE(first["result"].GetBool());
    // The gold object is keyed by user id written as text, and it holds the balance after the
    // hand, not the change.
    EXPECT_EQ(first["gold"][std::to_string(a).c_str()].GetInt64(), settings.newAccountGold + 200);
    // Sent again (a retry after a lost answer): nothing changes twice.
    auto again = json(call("hand", handBody("rs1-1", players)));
    EXPECT_TRUE(again["duplicate"].GetBool());
    const int64_t after = goldOf(a) + goldOf(b) + goldOf(c);
    // Summed over the whole table: had the repeated hand been written again, this would be 60.
    const int64_t revenue = sql("SELECT sum(revenue) FROM hand_players");
    EXPECT_EQ(after - before, -30);  // zero-sum with the revenue
    EXPECT_EQ(revenue, 30);
    EXPECT_EQ(sql("SELECT total_count FROM users WHERE id = ?", {a}), 1);
    EXPECT_EQ(sql("SELECT win_count FROM users WHERE id = ?", {a}), 1);
    EXPECT_EQ(sql("SELECT count(*) FROM hands"), 1);
    // A hand that would leave a player owing coins changes nothing at all.
    const std::string owing = std::to_string(a) + ":0:" + std::to_string(goldOf(b) + 1) +
                              ":0:1:1:0:1;" + std::to_string(b) + ":1:-" +
                              std::to_string(goldOf(b) + 1) + ":0:0:0:0:1";
    // a wins in the refused hand, so an unchanged balance here shows that the winner's half was
    // not written alone.
    const int64_t aBefore = goldOf(a);
    EXPECT_FALSE(json(call("hand", handBody("rs1-2", owing)))["result"].GetBool());
    EXPECT_EQ(goldOf(a), aBefore);
    EXPECT_EQ(sql("SELECT count(*) FROM hands"), 1);
    EXPECT_EQ(call("hand", handBody("rs1-3", "1:9:0:0:0:0:0:0")).status, 400);  // chair 9
}

TEST_F(RoomLinkTest, ReportedServersAreHandedOutWhileTheyReport) {
    base::Clock::UseManual(0, 1'750'000'000);
    // The rooms value is already percent-encoded and reads 1:6,2:1. This server now takes the
    // place of the configured address.
    ASSERT_EQ(call("report",
                   "key=room-secret&name=rs9&address=10.1.1.1&port=7100&capacity=100"
                   "&players=5&rooms=1%3A6%2C2%3A1")
                  .status,
              200);
    const auto r =
        act("get_server_ip", {{"userid", std::to_string(a)}, {"nolaizi", "0"}, {"type", "1"}});
    EXPECT_STREQ(r.at("info")["ip"].GetString(), "10.1.1.1");
    const auto list = act("get_servers", {{"nolaizi", "0"}, {"userid", std::to_string(a)}});
    // The 5 is the players figure from the report.
    EXPECT_EQ(list.at("info")[0]["onlines"].GetInt64(), 5);
    // One second past the limit after which a silent server no longer counts. The value is widened
    // before it is multiplied into milliseconds.
    base::Clock::AdvanceMs(uint64_t(settings.roomServerStaleSeconds + 1) * 1000);
    const auto later =
        act("get_server_ip", {{"userid", std::to_string(a)}, {"nolaizi", "0"}, {"type", "1"}});
    EXPECT_STREQ(later.at("info")["ip"].GetString(), "127.0.0.1");  // the configured one again
    base::Clock::UseReal();
}

}  // namespace
