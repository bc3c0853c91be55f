// zevad-web as a process: its address line, clean stops, bad arguments, and
// nothing committed lost when it is killed mid-request.

#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

#include "Web/FormBody.h"
#include "WebProcess.h"

namespace {

using webtest::WebProcess;

// Runs the service as a real child process on a throwaway data folder, talks to it with form posts
// over HTTP, and judges it by its replies, exit status, error text and database. Args gives the
// command line, WebProcess starts the child and reads its port, and Send turns a reply into a Post
// that the tests query. The folder is declared before the process in each test, so the process is
// gone before its folder is removed. The last test starts several processes in turn on one folder,
// which is how data is carried across a kill.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/zevad-webtest-XXXXXX";
        // mkdtemp overwrites the six X in place, so the template has to be a writable array and
        // not a string literal.
        m_path = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// No port is passed, so callers take it from the printed address. Calling this again with the same
// folder restarts the service on the data it left behind.
std::vector<std::string> Args(const TempDir& dir) {
    return {
        "--data", dir.path() + "/data", "--hash-cost", "minimum", "--registrations-per-hour", "0",
        "--room", "127.0.0.1:5999"};
}

// A status of 0 means no HTTP answer came at all. The document is then still null, and ok() tests
// IsObject first so that it can be asked without a crash. Only a JSON boolean true counts: a
// result of 1 is not ok.
struct Post {
    int status = 0;
    rapidjson::Document json;
    bool ok() const {
        return json.IsObject() && json.HasMember("result") && json["result"].IsBool() &&
               json["result"].GetBool();
    }
};

Post Send(httplib::Client& http, const std::string& body) {
    Post p;
    const auto res = http.Post("/", body, "application/x-www-form-urlencoded");
    // A refused or broken connection is an ordinary outcome here, since the kill test provokes it;
    // it yields status 0 instead of a test failure.
    if (!res) return p;
    p.status = res->status;
    // Parsed whatever the status, because error replies such as the 400 below are expected to
    // carry JSON too.
    p.json.Parse(res->body.c_str());
    return p;
}

// Gives each player a distinct 32-digit password digest: 0 becomes 31 zeros and a 1, 5 becomes 31
// zeros and a 6. The buffer's 33rd byte holds the terminator.
std::string Digest(const int n) {
    char d[33];
    std::snprintf(d, sizeof d, "%032x", n + 1);
    return d;
}

// Registers an account and returns its id (0 on failure).
int64_t Register(httplib::Client& http, const std::string& account, const std::string& digest) {
    // The account doubles as nickname and is not percent-encoded, so it must be plain text such as
    // kill0.
    const Post r =
        Send(http, "action=reg&username=" + account + "&nickname=" + account +
                       "&password=" + digest + "&faceid=0&gender=0&UUID=x&ver=1&channel=0");
    return r.ok() ? std::atoll(r.json["info"]["UserID"].GetString()) : 0;
}

// Unpacks the wait status into the command's exit code; -1 stands for a shell that did not exit
// normally.
int Shell(const std::string& command) {
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(WebProcess, PrintsItsAddressAnswersAndStopsCleanly) {
    TempDir dir;
    // Both rounds share one folder, so the second start also covers a folder that already holds
    // data.
    for (const int sig : {SIGTERM, SIGINT}) {
        WebProcess web;
        ASSERT_TRUE(web.start(Args(dir))) << web.firstLine();
        // fgets keeps the line break, and regex_match must cover the whole string, hence the
        // trailing newline in the pattern.
        EXPECT_TRUE(
            std::regex_match(web.firstLine(), std::regex("listening on 127\\.0\\.0\\.1:[0-9]+\n")));
        httplib::Client http("127.0.0.1", web.port());
        const Post r = Send(http, "action=get_tips&ver=1&channel=0");
        EXPECT_EQ(r.status, 200);
        EXPECT_TRUE(r.ok());
        // %zz is not a valid percent escape, so the body itself is malformed.
        const Post bad = Send(http, "action=get_tips&x=%zz");
        EXPECT_EQ(bad.status, 400);
        EXPECT_TRUE(bad.json.IsObject());
        // Zero proves the service handled the signal and exited by itself; dying from SIGTERM
        // would give 128 + 15 = 143.
        EXPECT_EQ(web.stop(sig), 0);
    }
}

TEST(WebProcess, BadArgumentsAndABusyPortAreNamed) {
    const std::string bin = webtest::WebBinary();
    EXPECT_EQ(Shell(bin + " --help > /dev/null"), 0);
    EXPECT_EQ(Shell(bin + " --version > /dev/null"), 0);
    // Bad arguments are expected to exit with 2, while the busy port further down gives 1. 99999
    // lies above the highest port, 65535.
    EXPECT_EQ(Shell(bin + " --port 99999 --data /tmp/x 2> /dev/null"), 2);
    EXPECT_EQ(Shell(bin + " --port 0 2> /dev/null"), 2);  // no data folder
    EXPECT_EQ(Shell(bin + " --data /tmp/x --frobnicate 2> /dev/null"), 2);
    TempDir dir;
    WebProcess web;
    ASSERT_TRUE(web.start(Args(dir)));
    const std::string err = dir.path() + "/err.txt";
    // The second service gets its own data folder, so the port is the only thing the two compete
    // for.
    EXPECT_EQ(Shell(bin + " --data " + dir.path() + "/other --port " + std::to_string(web.port()) +
                    " > /dev/null 2> " + err),
              1);
    std::ifstream in(err);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("port in use"), std::string::npos) << text;
}

// Payments confirmed while the service is killed: every confirmation the client
// saw is in the database after the restart, the gold matches the paid orders
// exactly, and SQLite's integrity check passes.
TEST(WebProcess, KilledMidRequestLosesNothingCommitted) {
    TempDir dir;
    constexpr int kPlayers = 6;
    std::vector<int64_t> ids(kPlayers);
    int64_t startGold = 0;
    {
        WebProcess web;
        ASSERT_TRUE(web.start(Args(dir)));
        httplib::Client http("127.0.0.1", web.port());
        for (int i = 0; i < kPlayers; ++i) {
            ids[i] = Register(http, "kill" + std::to_string(i), Digest(i));
            ASSERT_GT(ids[i], 0);
        }
        const Post t = Send(http, "action=get_treasure_info&userid=" + std::to_string(ids[0]) +
                                      "&password=" + Digest(0) + "&ver=1&channel=0");
        // Read once for player 0 and used for all players, so it relies on new accounts starting
        // with equal gold.
        startGold = t.json["info"]["Gold"].GetInt64();
        // No clean shutdown here either: the registrations themselves must survive the kill.
        EXPECT_EQ(web.stop(SIGKILL), 128 + SIGKILL);
    }
    std::map<int64_t, int> acked;  // order id -> player index
    std::mutex mutex;
    for (int round = 0; round < 3; ++round) {
        WebProcess web;
        ASSERT_TRUE(web.start(Args(dir)));
        std::atomic<bool> stop{false};
        std::vector<std::thread> clients;
        for (int i = 0; i < kPlayers; ++i) {
            // The index is captured by value because the loop variable changes; the rest is by
            // reference and stays alive until the joins.
            clients.emplace_back([&, i] {
                httplib::Client http("127.0.0.1", web.port());
                http.set_read_timeout(2, 0);
                const std::string who =
                    "userid=" + std::to_string(ids[i]) + "&password=" + Digest(i);
                while (!stop) {
                    const Post o = Send(
                        http, "action=pay_order&" + who + "&item=LobbyBuy-NorGold&ver=1&channel=0");
                    if (!o.ok()) continue;
                    const int64_t order = o.json["info"]["orderid"].GetInt64();
                    const Post c =
                        Send(http, "action=pay_confirm&orderid=" + std::to_string(order) +
                                       "&token=" + o.json["info"]["token"].GetString() +
                                       "&ver=1&channel=0");
                    if (c.ok()) {
                        std::lock_guard<std::mutex> lock(mutex);
                        // Recorded only once the client has seen the confirmation. A payment
                        // committed just before the kill may lack its reply and so be missing
                        // here.
                        acked[order] = i;
                    }
                }
            });
        }
        // Waits 400, 550 and 700 ms, so the kills land after different amounts of work.
        std::this_thread::sleep_for(std::chrono::milliseconds(400 + 150 * round));
        // The kill comes before the stop flag so that clients are still sending when it strikes.
        // Their requests then fail until the flag ends the loops.
        web.stop(SIGKILL);
        stop = true;
        for (std::thread& t : clients) t.join();
    }
    // Without a single acknowledged payment the checks below would prove nothing.
    ASSERT_FALSE(acked.empty());
    std::printf("%zu payments acknowledged across the kills\n", acked.size());

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() + "/data/zevad.db").c_str(), &db), SQLITE_OK);
    // Returns the first column of the first row as text, or an empty string when there is no row
    // or the value is NULL. An empty string matches neither "ok" nor "1", so a missing order fails
    // its check.
    const auto scalar = [&](const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        std::string out;
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) != nullptr)
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return out;
    };
    EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");
    for (const auto& [order, player] : acked) {
        EXPECT_EQ(scalar("SELECT status FROM orders WHERE id = " + std::to_string(order)), "1")
            << "acknowledged order " << order << " lost";
    }
    for (int i = 0; i < kPlayers; ++i) {
        // Counted from the database and not from the acknowledged map, so payments whose reply was
        // lost are included. With three paid orders the gold must be the starting gold plus
        // 180000; a payment marked without its gold, or credited twice, breaks the equality.
        const int64_t paid =
            std::atoll(scalar("SELECT count(*) FROM orders WHERE status = 1 AND user_id = " +
                              std::to_string(ids[i]))
                           .c_str());
        EXPECT_EQ(
            std::atoll(
                scalar("SELECT gold FROM users WHERE id = " + std::to_string(ids[i])).c_str()),
            startGold + 60000 * paid)
            << "player " << i;
    }
    sqlite3_close(db);
}

}  // namespace
