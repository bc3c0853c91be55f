// Treasure, the bag, diamond purchases and payments through the stand-in provider.

#include "ServiceFixture.h"

namespace {

using optest::Reply;
using optest::ServiceTest;

// Checks what a player gets for diamonds, props and payments, and that a refused request leaves
// the balances as they were. One player is registered on the real clock; the tests set diamonds
// and props in the database and compare gold before and after. A payment takes two steps:
// pay_order returns an order id and a token, and pay_confirm has to bring both back before
// anything is credited. Purchases, confirmations and bags that may count once are tried a second
// time.
class TreasureTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        registerPlayer();
    }
    // Sets the balance rather than adding to it, so each case starts from an exact amount.
    void giveDiamonds(int64_t n) { sql("UPDATE users SET diamond = ? WHERE id = ?", {n, userId}); }
    // 0 stands both for a count of zero and for no row at all.
    int64_t prop(int id) {
        return sql("SELECT count FROM props WHERE user_id = ? AND prop_id = ?",
                   {userId, int64_t{id}});
    }
};

TEST_F(TreasureTest, DiamondPurchasePaysAndGivesOrRefusesWholly) {
    // Id 3 is sold at more than one price, and preAction says which pack is meant: 50 buys 550000
    // gold and 10 buys 100000, while 7 fits neither and is refused. Id 295 is unique, so it is
    // found with preAction 0.
    const struct {
        const char* name;
        int64_t diamonds;
        int64_t id, preAction;
        bool ok;
        int64_t goldGain, diamondsLeft;
    } cases[] = {
        {"gold pack chosen by its price", 60, 3, 50, true, 550000, 10},
        {"exactly enough diamonds", 10, 3, 10, true, 100000, 0},
        {"too few diamonds", 9, 3, 10, false, 0, 9},
        {"ambiguous id without a matching price", 500, 3, 7, false, 0, 500},
        {"unknown item", 500, 12345, 0, false, 0, 500},
        {"prop item (unique id)", 5, 295, 0, true, 0, 0},
    };
    for (const auto& c : cases) {
        giveDiamonds(c.diamonds);
        // Gold carries over from case to case, so the gain is measured from here.
        const int64_t before = gold();
        const Reply r = as("diamondbuy", {{"id", std::to_string(c.id)},
                                          {"preAction", std::to_string(c.preAction)}});
        EXPECT_EQ(r.ok(), c.ok) << c.name << ": " << r.body;
        EXPECT_EQ(gold() - before, c.goldGain) << c.name;
        EXPECT_EQ(sql("SELECT diamond FROM users WHERE id = ?", {userId}), c.diamondsLeft)
            << c.name;
        // A refused purchase has no item to describe, so these members are read on success alone.
        if (c.ok) {
            EXPECT_EQ(r.num("info", "prop"), c.id) << c.name;
            EXPECT_GT(r.num("info", "price"), 0) << c.name;
        }
    }
    // The last case is the one that gives this prop, and it must have given exactly one.
    EXPECT_EQ(prop(295), 1);
}

TEST_F(TreasureTest, BagCountsUsesAndDiscardsProps) {
    sql("INSERT INTO props (user_id, prop_id, count) VALUES (?, 700, 2), (?, 295, 3)",
        {userId, userId});
    // 4102444800 is the start of the year 2100 in UTC, so the timed prop has not run out.
    sql("INSERT INTO props (user_id, prop_id, count, until_time) VALUES (?, 601, 1, ?)",
        {userId, int64_t{4102444800}});
    Reply bag = as("user_prop_count");
    ASSERT_TRUE(bag.ok()) << bag.body;
    EXPECT_EQ(bag.num("info", "700"), 2);
    EXPECT_TRUE(bag.at("info")["601"].IsString());  // an end date for the timed prop

    const Reply used = as("useprop", {{"id", "700"}});
    EXPECT_TRUE(used.ok()) << used.body;
    // num is what is left after the use: 2 - 1 = 1.
    EXPECT_EQ(used.at("num").GetInt64(), 1);
    EXPECT_EQ(prop(700), 1);
    // Using prop 700 also leaves a broadcast by the player.
    EXPECT_EQ(sql("SELECT count(*) FROM broadcasts WHERE user_id = ?", {userId}), 1);
    EXPECT_FALSE(as("useprop", {{"id", "295"}}).ok());  // times cards are used at the table

    EXPECT_TRUE(as("discardprop", {{"id", "295"}}).ok());
    // Discarding drops the whole stack of 3, not one piece, which is why the second try finds
    // nothing.
    EXPECT_EQ(prop(295), 0);
    EXPECT_FALSE(as("discardprop", {{"id", "295"}}).ok());
    const Reply cards = as("times_card_count");
    // The card is still listed with 0 after it is gone; num() needs the member to be there.
    EXPECT_EQ(cards.num("info", "295"), 0);
}

TEST_F(TreasureTest, PaymentIsCreditedOnceByTheProviderConfirmation) {
    const Reply order = as("pay_order", {{"item", "LobbyBuy-NorGold"}});
    ASSERT_TRUE(order.ok()) << order.body;
    const std::string id = std::to_string(order.num("info", "orderid"));
    const std::string token = order.at("info")["token"].GetString();
    const int64_t before = gold();
    // The right order with a wrong token credits nothing and leaves the order open, as the proper
    // confirmation still works afterwards. act() is used because a confirmation carries no player
    // id or digest.
    EXPECT_FALSE(act("pay_confirm", {{"orderid", id}, {"token", std::string(32, 'a')}}).ok());
    EXPECT_EQ(gold(), before);
    const Reply paid = act("pay_confirm", {{"orderid", id}, {"token", token}});
    ASSERT_TRUE(paid.ok()) << paid.body;
    EXPECT_EQ(paid.num("info", "3"), 60000);
    EXPECT_EQ(gold(), before + 60000);
    EXPECT_FALSE(act("pay_confirm", {{"orderid", id}, {"token", token}}).ok());
    // Still a single payment after the repeated confirmation.
    EXPECT_EQ(gold(), before + 60000);
    // The lobby learns of it in its notes.
    const Reply notes = as("getnote", {{"noticeid", "0"}, {"broadcastid", "0"}});
    ASSERT_EQ(notes.at("info").Size(), 1u);
    EXPECT_EQ(notes.at("info")[0]["Param1"].GetInt64(), 3);
    // The same cursors as before, yet the list is empty: a note is handed out once.
    EXPECT_EQ(as("getnote", {{"noticeid", "0"}, {"broadcastid", "0"}}).at("info").Size(), 0u);
}

TEST_F(TreasureTest, OnceADayBagsAndVipDays) {
    const Reply first = as("pay_order", {{"item", "LobbyBuy-SurpriseBag"}});
    ASSERT_TRUE(act("pay_confirm", {{"orderid", std::to_string(first.num("info", "orderid"))},
                                    {"token", first.at("info")["token"].GetString()}})
                    .ok());
    // The second bag of the day is refused when it is ordered, before any payment could be made.
    EXPECT_FALSE(as("pay_order", {{"item", "LobbyBuy-SurpriseBag"}}).ok());
    // Bit 4 is set once this bag is bought, the other way round from bit 1, which is set while the
    // free bag can still be taken.
    EXPECT_EQ(as("gift_bag_info").at("Flag").GetInt64() & 4, 4);

    EXPECT_EQ(as("get_vip_info").num("info", "MemberOrder"), 0);
    const Reply vip = as("pay_order", {{"item", "DiamondShop-Vip1"}});
    ASSERT_TRUE(act("pay_confirm", {{"orderid", std::to_string(vip.num("info", "orderid"))},
                                    {"token", vip.at("info")["token"].GetString()}})
                    .ok());
    const Reply info = as("get_vip_info");
    EXPECT_EQ(info.num("info", "MemberOrder"), 1);
    // 19 characters is the length of a date with its time, such as 2025-06-15 15:06:40.
    EXPECT_EQ(std::string(info.at("info")["MemberOverDate"].GetString()).size(), 19u);
}

TEST_F(TreasureTest, FreeDailyBagIsTakenOnce) {
    EXPECT_EQ(as("gift_bag_info").at("Flag").GetInt64() & 1, 1);
    const Reply bag = as("get_gift_bag");
    ASSERT_TRUE(bag.ok()) << bag.body;
    EXPECT_EQ(bag.num("info", "3"), 5000);
    EXPECT_FALSE(as("get_gift_bag").ok());
    // Masked, because the other bits of Flag belong to other bags.
    EXPECT_EQ(as("gift_bag_info").at("Flag").GetInt64() & 1, 0);
}

TEST_F(TreasureTest, GiftCostsTheSenderAndCharmsTheReceiver) {
    // Registering the receiver replaces the current player, so the sender's id and digest are kept
    // and put back before the gold is read.
    const int64_t sender = userId;
    const std::string senderDigest = digest;
    registerPlayer("kx99", "other");
    const int64_t receiver = userId;
    userId = sender;
    digest = senderDigest;
    const int64_t before = gold();
    // This request names the player as senderid instead of userid, so as() does not fit and the
    // digest is passed by hand.
    const Reply r = act("sendgift", {{"senderid", std::to_string(sender)},
                                     {"sendername", "me"},
                                     {"password", digest},
                                     {"recieverid", std::to_string(receiver)},
                                     {"id", "169"},
                                     {"preAction", "0"}});
    EXPECT_TRUE(r.ok()) << r.body;
    EXPECT_EQ(gold(), before - 200);
    EXPECT_EQ(sql("SELECT loveliness FROM users WHERE id = ?", {receiver}), 1);
}

}  // namespace
