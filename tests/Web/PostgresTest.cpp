// The web service on PostgreSQL: the same schema and migrations as on SQLite,
// several web processes on one database, and a restart of the database server
// during requests losing nothing committed.

#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>

#include <atomic>
#include <thread>

#include "PostgresServer.h"
#include "Store/Database.h"
#include "WebProcess.h"

namespace {

using webtest::PostgresServer;
using webtest::WebProcess;

// Runs the web service against a PostgreSQL server that belongs to the test. One test sends the
// steps of a single account alternately to two web processes, so that each must see what the other
// stored. The other keeps paying from a second thread while the database restarts, then compares
// the client's own count with the tables. Post and Ok carry the requests: a failed exchange
// becomes an empty document, which Ok reports as a refusal.
class Postgres : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so a machine without PostgreSQL
        // reports a skip and not a failure.
        if (!PostgresServer::Available()) GTEST_SKIP() << "PostgreSQL is not installed";
        ASSERT_TRUE(m_pg.start());
    }
    bool startWeb(WebProcess& web) {
        return web.start({"--postgres", m_pg.conninfo(), "--hash-cost", "minimum",
                          "--registrations-per-hour", "0", "--room", "127.0.0.1:5999"});
    }
    PostgresServer m_pg;
};

rapidjson::Document Post(httplib::Client& http, const std::string& body) {
    rapidjson::Document d;
    const auto res = http.Post("/", body, "application/x-www-form-urlencoded");
    // Without a response the document keeps its initial null value, for which Ok returns false, so
    // callers need no separate check for a lost connection.
    if (res) d.Parse(res->body.c_str());
    return d;
}

// Each type is checked before it is read, because rapidjson asserts on a missing member or a wrong
// type. A result that isn't a boolean, such as 1, counts as a refusal.
bool Ok(const rapidjson::Document& d) {
    return d.IsObject() && d.HasMember("result") && d["result"].IsBool() && d["result"].GetBool();
}

TEST_F(Postgres, TwoWebProcessesShareOneDatabase) {
    WebProcess a, b;
    ASSERT_TRUE(startWeb(a));
    ASSERT_TRUE(startWeb(b));
    httplib::Client ha("127.0.0.1", a.port()), hb("127.0.0.1", b.port());
    const std::string digest(32, 'c');
    const auto reg = Post(ha, "action=reg&username=kxpg&nickname=pg&password=" + digest +
                                  "&faceid=0&gender=0&UUID=u&ver=1&channel=0");
    ASSERT_TRUE(Ok(reg));
    const std::string id = reg["info"]["UserID"].GetString();
    const std::string who = "userid=" + id + "&password=" + digest;
    // Registered through one, signed in through the other; the attachment taken once.
    ASSERT_TRUE(Ok(Post(hb, "action=login&username=kxpg&password=" + digest + "&UUID=u&ver=1")));
    const auto mails = Post(hb, "action=get_user_email&" + who + "&lastmaxid=0&ver=1");
    ASSERT_TRUE(Ok(mails));
    const std::string mail = std::to_string(mails["info"][0]["ID"].GetInt64());
    EXPECT_TRUE(Ok(Post(ha, "action=get_email_attach&" + who + "&emailid=" + mail + "&ver=1")));
    // The same mail is claimed again through the other process. It can refuse only if the claim is
    // kept in the database and not in the memory of the first.
    EXPECT_FALSE(Ok(Post(hb, "action=get_email_attach&" + who + "&emailid=" + mail + "&ver=1")));
    // Both take turns at sign-in and the lottery; the coins add up on either.
    EXPECT_TRUE(Ok(Post(hb, "action=sign_in&" + who + "&ver=1")));
    EXPECT_FALSE(Ok(Post(ha, "action=sign_in&" + who + "&ver=1")));
    const auto ta = Post(ha, "action=get_treasure_info&" + who + "&ver=1");
    const auto tb = Post(hb, "action=get_treasure_info&" + who + "&ver=1");
    EXPECT_EQ(ta["info"]["Gold"].GetInt64(), tb["info"]["Gold"].GetInt64());
    // The starting coins, the attachment and the sign-in, each counted once: 27000. A second
    // payout through the other process would raise the sum.
    EXPECT_EQ(ta["info"]["Gold"].GetInt64(), 20000 + 5000 + 2000);
    // Both ran the migrations; the schema is there once.
    auto db = op::Database::OpenPostgres(m_pg.conninfo(), 1);
    EXPECT_EQ(db->schemaVersion(), 2);
}

// Payments while the database server restarts: each confirmation the client saw
// is in the database, and the gold matches the paid orders.
TEST_F(Postgres, RestartOfTheDatabaseLosesNothingCommitted) {
    WebProcess web;
    ASSERT_TRUE(startWeb(web));
    httplib::Client http("127.0.0.1", web.port());
    const std::string digest(32, 'd');
    const auto reg = Post(http, "action=reg&username=kxpg2&nickname=pg&password=" + digest +
                                    "&faceid=0&gender=0&UUID=u&ver=1&channel=0");
    ASSERT_TRUE(Ok(reg));
    const std::string id = reg["info"]["UserID"].GetString();
    const int64_t start = reg["info"]["Score"].GetInt64();
    std::atomic<bool> stop{false};
    std::atomic<int> acked{0}, failed{0};
    std::thread client([&] {
        httplib::Client h("127.0.0.1", web.port());
        // A request caught by the restart ends after five seconds at the latest without data, so
        // the loop gets back to its stop flag.
        h.set_read_timeout(5, 0);
        const std::string who = "userid=" + id + "&password=" + digest;
        while (!stop) {
            const auto o = Post(h, "action=pay_order&" + who + "&item=LobbyBuy-NorGold&ver=1");
            // A refused order has no id or token to confirm, so the loop counts it and starts over
            // with a new order.
            if (!Ok(o)) {
                ++failed;
                continue;
            }
            const auto c = Post(
                h, "action=pay_confirm&orderid=" + std::to_string(o["info"]["orderid"].GetInt64()) +
                       "&token=" + o["info"]["token"].GetString() + "&ver=1");
            Ok(c) ? ++acked : ++failed;
        }
    });
    // The pauses let payments run both before and after the restart.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(m_pg.restart());
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    stop = true;
    // The thread must have ended before the counters and tables are compared, or another payment
    // could land between the two readings.
    client.join();
    EXPECT_GT(acked.load(), 0);
    auto db = op::Database::OpenPostgres(m_pg.conninfo(), 1);
    const auto [paid, gold] = db->read([&](op::ISqlSession& s) {
        const int64_t uid = std::stoll(id);
        return std::make_pair(
            s.query("SELECT count(*) FROM orders WHERE status = 1 AND user_id = ?", {uid})[0].i64(
                0),
            s.query("SELECT gold FROM users WHERE id = ?", {uid})[0].i64(0));
    });
    // Not an equality: an order can be committed and its answer then lost in the restart. With 10
    // acknowledged and 11 paid nothing is lost, but 10 acknowledged and 9 paid would mean a lost
    // payment.
    EXPECT_GE(paid, acked.load());
    // Counted from the paid orders and not from the acknowledged ones, so gold and order status
    // must have been stored together. Three paid orders must give exactly 180000 more than the
    // start.
    EXPECT_EQ(gold, start + 60000 * paid);
    // The service reconnected: it answers again.
    EXPECT_TRUE(
        Ok(Post(http, "action=get_treasure_info&userid=" + id + "&password=" + digest + "&ver=1")));
    std::printf("%d payments acknowledged, %d refused while the database restarted\n", acked.load(),
                failed.load());
}

}  // namespace
