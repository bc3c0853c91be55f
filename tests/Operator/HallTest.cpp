// Mail, sign-in, the lottery, tasks and the exchange shop.

#include "Actions/TaskProgress.h"
#include "ServiceFixture.h"

namespace {

using optest::Reply;
using optest::ServiceTest;

// Drives the lobby requests of one player through the service and checks each answer against the
// stored gold. SetUp fixes the clock before it registers the player, so the account, its mail and
// its days start from a known moment, and nextDay() moves that moment on. A test sets balances
// with sql(), sends requests with as(), which adds the current player's id and digest, and
// compares gold() before and after. Requests that pay something out are repeated to show that the
// second try is refused. TearDown gives the real clock back before the folder is removed.
class HallTest : public ServiceTest {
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
    void nextDay() { base::Clock::AdvanceMs(86'400'000); }
};

TEST_F(HallTest, MailAttachmentIsTakenOnceAndMailsCanBeReadAndDeleted) {
    // lastmaxid is a cursor: 0 lists from the start, and the id of the newest mail gives an empty
    // list.
    const Reply list = as("get_user_email", {{"lastmaxid", "0"}});
    ASSERT_EQ(list.at("info").Size(), 1u);
    const auto& mail = list.at("info")[0];
    const std::string id = std::to_string(mail["ID"].GetInt64());
    EXPECT_EQ(mail["IsRead"].GetInt64(), 0);
    EXPECT_STRNE(mail["Attach"].GetString(), "");
    EXPECT_EQ(as("get_user_email", {{"lastmaxid", id}}).at("info").Size(), 0u);

    const int64_t before = gold();
    const Reply got = as("get_email_attach", {{"emailid", id}});
    ASSERT_TRUE(got.ok()) << got.body;
    // The key "3" is the prop number of gold, as the balance check below confirms with the same
    // 5000.
    EXPECT_EQ(got.num("info", "3"), 5000);
    EXPECT_FALSE(as("get_email_attach", {{"emailid", id}}).ok());
    // Read after both requests, so a second payment would show here as 10000.
    EXPECT_EQ(gold(), before + 5000);

    const Reply read = as("update_user_email", {{"emailid", id}, {"etype", "1"}});
    EXPECT_EQ(read.at("etype").GetInt64(), 1);
    // etype 2 deletes the mail, where etype 1 marked it as read; the list is empty afterwards and
    // a second delete is refused.
    EXPECT_TRUE(as("update_user_email", {{"emailid", id}, {"etype", "2"}}).ok());
    EXPECT_EQ(as("get_user_email", {{"lastmaxid", "0"}}).at("info").Size(), 0u);
    EXPECT_FALSE(as("update_user_email", {{"emailid", id}, {"etype", "2"}}).ok());
    // Another player's mail cannot be touched.
    registerPlayer("kx2", "p2");
    EXPECT_FALSE(as("get_email_attach", {{"emailid", id}}).ok());
}

TEST_F(HallTest, SignInOncePerDayAlongTheSeries) {
    EXPECT_FALSE(as("get_sign_info").at("info")["signed"].GetBool());
    const int64_t before = gold();
    const Reply day1 = as("sign_in");
    ASSERT_TRUE(day1.ok()) << day1.body;
    EXPECT_EQ(day1.num("info", "SignIn"), 1);
    // The reward is taken from the reply, so the test holds whatever the first day pays.
    EXPECT_EQ(gold(), before + day1.num("info", "Gold"));
    EXPECT_FALSE(as("sign_in").ok());
    EXPECT_TRUE(as("get_sign_info").at("info")["signed"].GetBool());
    nextDay();
    EXPECT_EQ(as("sign_in").num("info", "SignIn"), 2);
    // A missed day starts the series again.
    nextDay();
    // The last sign-in was on day 2; two steps lead to day 4 with day 3 left out, which breaks the
    // series.
    nextDay();
    EXPECT_EQ(as("get_sign_info").num("info", "signin"), 0);
    EXPECT_EQ(as("sign_in").num("info", "SignIn"), 1);
}

TEST_F(HallTest, LotteryChargesTicketsThenGoldAndPaysThePrizes) {
    // Two tickets for five spins leave three to be paid in gold, hence 3 * spinPrice below.
    sql("UPDATE users SET spin_ticket = 2, gold = 100000 WHERE id = ?", {userId});
    const Reply r = as("run_spin", {{"num", "5"}});
    ASSERT_TRUE(r.ok()) << r.body;
    EXPECT_EQ(r.at("ticket").GetInt64(), 2);
    EXPECT_EQ(r.at("price").GetInt64(), 3 * settings.spinPrice);
    ASSERT_EQ(r.at("info").Size(), 5u);
    // The prizes are not known beforehand. Those with prop 3 are gold and go straight to the
    // balance, so they are summed here to work out the expected amount.
    int64_t goldWon = 0;
    for (const auto& p : r.at("info").GetArray()) {
        EXPECT_GE(p["id"].GetInt64(), 1);
        EXPECT_LE(p["id"].GetInt64(), 12);
        if (p["prop"].GetInt64() == 3) goldWon += p["num"].GetInt64();
    }
    EXPECT_EQ(gold(), 100000 - 3 * settings.spinPrice + goldWon);
    EXPECT_EQ(as("get_my_spin_record").at("info").Size(), 5u);
    // A count of 4 is turned down as a bad request with status 400, unlike the refusal for lack of
    // gold below.
    EXPECT_EQ(as("run_spin", {{"num", "4"}}).status, 400);
    // The five spins used up both tickets, so with no gold left even a single spin cannot be paid.
    sql("UPDATE users SET gold = 0 WHERE id = ?", {userId});
    EXPECT_FALSE(as("run_spin", {{"num", "1"}}).ok());
}

TEST_F(HallTest, TasksCountHandsAndPayOnce) {
    const Reply tasks = as("get_task_info");
    ASSERT_TRUE(tasks.ok()) << tasks.body;
    ASSERT_EQ(tasks.at("info").Size(), 5u);  // three daily, two first-time
    // "新手上路": one hand played.
    EXPECT_FALSE(as("get_task_prize", {{"tasktype", "0"}, {"taskid", "11"}}).ok());
    // No hand is played through the service here, so the progress is counted directly, inside one
    // write transaction.
    db->write([&](op::ISqlSession& s) {
        op::CountTaskProgress(s, userId, {true, false, 0}, 1'750'000'000);
    });
    const int64_t before = gold();
    const Reply prize = as("get_task_prize", {{"tasktype", "0"}, {"taskid", "11"}});
    ASSERT_TRUE(prize.ok()) << prize.body;
    EXPECT_EQ(prize.num("prize", "3"), 2000);
    EXPECT_EQ(gold(), before + 2000);
    EXPECT_FALSE(as("get_task_prize", {{"tasktype", "0"}, {"taskid", "11"}}).ok());

    // Taken from the list fetched at the start; index 2 has to be a daily task (TaskType 1), since
    // that is the kind refreshed here.
    const auto& daily = tasks.at("info")[2];
    ASSERT_EQ(daily["TaskType"].GetInt64(), 1);
    const std::string id = std::to_string(daily["TaskID"].GetInt64());
    const Reply fresh = as("refresh_task", {{"tasktype", "1"}, {"taskid", id}});
    ASSERT_TRUE(fresh.ok()) << fresh.body;
    EXPECT_NE(fresh.num("info", "TaskID"), daily["TaskID"].GetInt64());
    // before was read ahead of the prize, so the sum holds both the 2000 won and the refresh price
    // paid.
    EXPECT_EQ(gold(), before + 2000 - settings.taskRefreshPrice);
    sql("UPDATE users SET gold = 99 WHERE id = ?", {userId});
    // The id comes from the refreshed task, because the old one has been replaced; 99 gold has to
    // lie below the refresh price.
    EXPECT_FALSE(as("refresh_task",
                    {{"tasktype", "1"}, {"taskid", std::to_string(fresh.num("info", "TaskID"))}})
                     .ok());
}

TEST_F(HallTest, ExchangeTakesThePriceAndOnePieceOfStock) {
    const Reply list = as("get_exchange_list", {{"propid", "261"}});
    ASSERT_GT(list.at("info").Size(), 0u);
    EXPECT_FALSE(as("exchange", {{"id", "11"}, {"phone", ""}, {"addr", ""}}).ok());  // no eggs
    sql("UPDATE users SET color_egg = 7 WHERE id = ?", {userId});
    // One piece is left, so the first exchange empties the stock and the second meets store 0.
    sql("UPDATE exchange_offers SET store = 1 WHERE id = 11");
    const int64_t before = gold();
    const Reply r = as("exchange", {{"id", "11"}, {"phone", ""}, {"addr", ""}});
    ASSERT_TRUE(r.ok()) << r.body;
    EXPECT_EQ(r.at("store").GetInt64(), 0);
    EXPECT_EQ(gold(), before + 10000);
    // 7 eggs less 2 left makes a price of 5.
    EXPECT_EQ(sql("SELECT color_egg FROM users WHERE id = ?", {userId}), 2);
    // With 100 eggs the price is no obstacle, which leaves the stock as the reason for the
    // refusal.
    sql("UPDATE users SET color_egg = 100 WHERE id = ?", {userId});
    EXPECT_FALSE(as("exchange", {{"id", "11"}, {"phone", ""}, {"addr", ""}}).ok());  // sold out
    // Goods that are sent out need the address; they are recorded for delivery.
    sql("UPDATE users SET cost_ticket = 10 WHERE id = ?", {userId});
    EXPECT_FALSE(as("exchange", {{"id", "1"}, {"phone", ""}, {"addr", ""}}).ok());
    // A phone number is enough here: addr is still empty and the exchange goes through.
    EXPECT_TRUE(as("exchange", {{"id", "1"}, {"phone", "13800000000"}, {"addr", ""}}).ok());
    const Reply records = as("get_change_record");
    // Two of the five tries succeeded, and the refused ones leave no record. The newest comes
    // first: index 0 is offer 1, waiting for delivery, and index 1 is offer 11, paid out at once.
    ASSERT_EQ(records.at("info").Size(), 2u);
    EXPECT_STREQ(records.at("info")[0]["status"].GetString(), "审核中");
    EXPECT_STREQ(records.at("info")[1]["status"].GetString(), "已发放");
}

}  // namespace
