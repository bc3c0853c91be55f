// The same requests against the service on SQLite and on PostgreSQL give the
// same answers: every action's statements run on both databases.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>

#include "Base/Clock.h"
#include "PostgresServer.h"
#include "Service/Credential.h"
#include "Store/Database.h"
#include "Web/WebService.h"

namespace {

using webtest::PostgresServer;

// These ids presuppose an empty database in which the first two registrations receive 100001 and
// 100002. The passwords must stay equal to those in the reg requests below.
const std::string kWho = "userid=100001&password=0123456789abcdef0123456789abcdef";
const std::string kOther = "userid=100002&password=fedcba9876543210fedcba9876543210";

// A player's day in the hall, touching every action (most of them twice, so that
// the second answer depends on what the first one wrote).
std::vector<std::string> Requests() {
    // The order is part of the test. Ids and stored state depend on what ran before, and the
    // checks at the end pick entries by index: 3 is the login, 22 and 23 are the two equal
    // get_email_attach requests. A request inserted ahead of them shifts those numbers.
    std::vector<std::string> r = {
        "action=reg&username=kxparity&nickname=p&password=0123456789abcdef0123456789abcdef"
        "&faceid=1&gender=1&UUID=u",
        "action=reg&username=kxother&nickname=o&password=fedcba9876543210fedcba9876543210"
        "&faceid=0&gender=0&UUID=u",
        "action=reg&username=kxparity&nickname=p&password=0123456789abcdef0123456789abcdef"
        "&faceid=1&gender=1&UUID=u",
        "action=login&username=kxparity&password=0123456789abcdef0123456789abcdef&UUID=u",
        "action=autologin&username=kxparity&password=0123456789abcdef0123456789abcdef&UUID=u",
        "action=refresh_userinfo&username=kxparity&password=0123456789abcdef0123456789abcdef",
        "action=check_update",
        "action=get_tips",
        "action=get_notice",
        "action=getServerTime",
        "action=GetNotificationClientConfig&userid=100001",
        "action=get_selfinfo&" + kWho,
        "action=get_userinfo&userid=100002",
        "action=tableuser&userid=100002",
        "action=change_self_info&" + kWho + "&nickname=pp&gender=0&phone=138",
        "action=change_avatar&" + kWho + "&faceid=5",
        "action=view_phone&" + kWho + "&targetid=100002",
        "action=get_treasure_info&" + kWho,
        "action=get_vip_info&" + kWho,
        "action=user_prop_count&" + kWho,
        "action=times_card_count&" + kWho,
        "action=get_user_email&" + kWho + "&lastmaxid=0",
        "action=get_email_attach&" + kWho + "&emailid=1",
        "action=get_email_attach&" + kWho + "&emailid=1",
        "action=update_user_email&" + kWho + "&emailid=1&etype=1",
        "action=user_prop_count&" + kWho,
        "action=useprop&" + kWho + "&id=600",
        "action=useprop&" + kWho + "&id=700",
        "action=discardprop&" + kWho + "&id=600",
        "action=discardprop&" + kWho + "&id=600",
        "action=diamondbuy&" + kWho + "&id=3&preAction=10",
        "action=gift_bag_info&" + kWho,
        "action=get_gift_bag&" + kWho,
        "action=get_gift_bag&" + kWho,
        "action=buy_gift_bag&" + kWho + "&id=504",
        "action=sendgift&senderid=100001&sendername=p&password=0123456789abcdef0123456789abcdef"
        "&recieverid=100002&id=169&preAction=0",
        "action=getnote&" + kWho + "&noticeid=0&broadcastid=0",
        "action=get_sign_info&" + kWho,
        "action=sign_in&" + kWho,
        "action=sign_in&" + kWho,
        "action=get_spin_record&" + kWho,
        "action=get_my_spin_record&" + kWho,
        "action=run_spin&" + kWho + "&num=1",
        "action=get_task_info&" + kWho,
        "action=get_task_prize&" + kWho + "&tasktype=0&taskid=11",
        "action=get_exchange_list&" + kWho + "&propid=261",
        "action=exchange&" + kWho + "&id=11&phone=&addr=",
        "action=exchange&" + kWho + "&cost=10&phone=13800000000",
        "action=get_change_record&" + kWho,
        "action=exchange_money_piece&" + kWho + "&gold=1000&piece=1",
        "action=doExchangeActivationCode&" + kWho + "&contact=WELCOME2024",
        "action=doExchangeActivationCode&" + kWho + "&contact=WELCOME2024",
        "action=get_servers&nolaizi=0&userid=100001",
        "action=get_match_list&userid=100001",
        "action=get_server_ip&userid=100001&nolaizi=0&type=1",
        "action=get_server_ip&" + kWho + "&nolaizi=0&type=2",
        "action=quick_start_game&userid=100001&nolaizi=1&score=0",
        "action=get_educate_ip&userid=100001&kindid=0",
        "action=enter_room&userid=100001",
        "action=get_running_match&userid=100001",
        "action=join_match&" + kWho + "&matchid=1",
        "action=get_running_match&userid=100001",
        "action=continue_match&" + kWho + "&matchid=1",
        "action=join_match&" + kWho + "&matchid=2",
        "action=finish_match&" + kWho + "&matchid=1",
        "action=get_rank_list&userid=100001&type=9&period=1&kindid=0&running=1&matchid=1"
        "&maxline=50&startrank=1",
        "action=get_rank_list&userid=100001&type=9&period=1&kindid=0&running=0&matchid=1"
        "&maxline=50&startrank=1",
        "action=get_rank_list&" + kWho + "&type=1",
        "action=check_rank_list_prize&" + kWho + "&type=9&period=1&kindid=0",
        "action=get_rank_list_prize&" + kWho + "&id=1&phone=&addr=",
        "action=pay_order&" + kWho + "&item=LobbyBuy-FirstGift",
        "action=pay_order&" + kWho + "&item=NoSuchItem",
        "action=feedback&" + kWho + "&contact=qq&text=hello",
        "action=get_active_info&" + kWho + "&id=1",
        "action=change_safe&" + kWho + "&newpass=0123456789abcdef0123456789abcdee&email=&phone=",
        "action=get_treasure_info&" + kWho,
        "action=get_treasure_info&" + kOther,
    };
    // The last two requests follow change_safe: the one with kWho still carries the password from
    // before the change, while the password of kOther was not touched.
    return r;
}

// The parts of an answer on which both databases must agree. Other fields of the body are not
// kept, so a difference in them goes unnoticed here.
struct Answer {
    int status;
    bool result;
    std::string info;
};

// Replays the list in order on a newly migrated database and returns one Answer per request, at
// the same index. Settings, client address and clock are alike in both runs, which leaves the
// database as the thing that differs.
std::vector<Answer> PlayTheDay(op::Database& db) {
    db.migrate();
    // Many of the requests carry a password, so a higher hashing cost could add up over the whole
    // list.
    op::Credential credential(op::HashCost::Minimum, 1);
    op::ServiceSettings settings;
    settings.roomAddress = "127.0.0.1";
    settings.roomPort = 5999;
    // Zero has to mean no limit here: the registrations all come from one address, and the login
    // checked below needs the first of them to succeed.
    settings.registrationsPerHour = 0;
    op::WebService service(db, credential, settings);
    std::vector<Answer> out;
    // Both runs start from the same clock values and advance 1000 ms after each request, so
    // request 22 is handled 22 seconds after the start in either run, however long the database
    // takes.
    base::Clock::UseManual(0, 1'750'000'000);
    for (const std::string& body : Requests()) {
        // ver and channel are appended here for every request, which keeps them out of the list.
        const op::WebService::Answer a = service.handle(body + "&ver=1&channel=0", "10.0.0.1");
        rapidjson::Document d;
        d.Parse(a.body.c_str());
        // These defaults remain when the body is not a JSON object or lacks the fields: result
        // false and an empty info.
        Answer x{a.status, false, ""};
        // The result may be a bool or a number, and a non-zero number counts as true. GetInt64()
        // requires an integer, so a string in this field would trip RapidJSON's assertion.
        if (d.IsObject() && d.HasMember("result"))
            x.result = d["result"].IsBool() ? d["result"].GetBool() : d["result"].GetInt64() != 0;
        if (d.IsObject() && d.HasMember("info") && d["info"].IsString())
            x.info = d["info"].GetString();
        out.push_back(x);
        base::Clock::AdvanceMs(1000);
    }
    // The manual clock is process-wide, so it is put back for whatever test runs next.
    base::Clock::UseReal();
    return out;
}

TEST(BackendParity, SqliteAndPostgresAnswerAlike) {
    if (!PostgresServer::Available()) GTEST_SKIP() << "PostgreSQL is not installed";
    // mkdtemp() writes the chosen name over the X characters, so the template has to be a writable
    // array.
    char tmpl[] = "/tmp/zevad-parity-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    auto lite = op::Database::OpenSqlite(dir, 2);
    const std::vector<Answer> a = PlayTheDay(*lite);
    // Closed before its folder is deleted, so that no open database is left on removed files. The
    // answers in a are copies and stay usable.
    lite.reset();
    std::filesystem::remove_all(dir);

    PostgresServer pg;
    ASSERT_TRUE(pg.start());
    auto postgres = op::Database::OpenPostgres(pg.conninfo(), 2);
    const std::vector<Answer> b = PlayTheDay(*postgres);

    // Builds the same list again, so requests[i], a[i] and b[i] belong together. The size check
    // below stops the test before the loop could run past the end of b.
    const std::vector<std::string> requests = Requests();
    ASSERT_EQ(a.size(), b.size());
    // The day went as a player's does: signed in, the attachment taken once.
    int succeeded = 0;
    for (const Answer& x : a) succeeded += x.result ? 1 : 0;
    // Two runs that failed everywhere would also agree with each other; asking for more than 55
    // successes rules that out.
    EXPECT_GT(succeeded, 55);
    EXPECT_TRUE(a[3].result);
    EXPECT_TRUE(a[22].result);
    EXPECT_FALSE(a[23].result);
    for (size_t i = 0; i < a.size(); ++i) {
        // Cuts "action=login&username=..." down to "action=login" for the messages. For
        // "action=get_tips" find() gives npos, and the whole string is kept.
        const std::string action = requests[i].substr(0, requests[i].find('&'));
        // Checked apart from the comparison, because both databases failing with 503 would count
        // as equal.
        EXPECT_NE(a[i].status, 503) << action << ": a database error on SQLite";
        EXPECT_NE(b[i].status, 503) << action << ": a database error on PostgreSQL";
        EXPECT_EQ(a[i].status, b[i].status) << action;
        EXPECT_EQ(a[i].result, b[i].result) << action << ": " << a[i].info << " / " << b[i].info;
        EXPECT_EQ(a[i].info, b[i].info) << action;
    }
}

}  // namespace
