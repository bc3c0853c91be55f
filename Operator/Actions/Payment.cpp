// Payments for money, through a stand-in payment provider: "pay_order" opens an
// order for a catalogue item and hands out a one-time token; "pay_confirm" is the
// provider's confirmation, which credits the order exactly once.

#include <sodium.h>

#include "Actions/Common.h"
#include "Web/WebService.h"

namespace op {

namespace {

// An unkeyed 32-byte hash written as 64 hex digits, with one more byte for the terminator.
// PayOrder stores this form and PayConfirm hashes the given token the same way to compare.
std::string TokenHash(const std::string& token) {
    unsigned char h[32];
    crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, h, sizeof h);
    return hex;
}

// Refuses an item the player may not buy (again) today.
void CheckLimits(ISqlSession& s, const int64_t userId, const int64_t now, const int64_t dayFlag,
                 const int64_t onceOnly) {
    const SqlRows u =
        s.query("SELECT gift_day, gift_flags, first_charge FROM users WHERE id = ?", {userId});
    if (u.empty()) throw Refusal("用户不存在");
    // gift_flags counts only while gift_day is today. With flags 5, an item with day flag 4 is
    // refused and one with 2 passes; on the next day both pass.
    if (dayFlag != 0 && u[0].i64(0) == DayOf(now) && (u[0].i64(1) & dayFlag) != 0)
        throw Refusal("今天已经购买过该礼包了");
    // first_charge is one mark for the whole account, so buying any once-only item closes all the
    // others as well.
    if (onceOnly != 0 && u[0].i64(2) != 0) throw Refusal("该礼包只能购买一次");
}

void PayOrder(ActionCtx& c) {
    const std::string item = c.p.text("item", 40);
    ISqlSession& s = c.db();
    const SqlRows row = s.query(
        "SELECT price, day_flag, once_only, name FROM shop_items WHERE action = ? AND pay_for IN "
        "(0, 1)",
        {item});
    if (row.empty()) throw Refusal("商品不存在");
    CheckLimits(s, c.userId, c.now, row[0].i64(1), row[0].i64(2));
    unsigned char raw[16];
    // 16 random bytes become 32 hex digits plus the terminator, hence the 33 characters of token.
    randombytes_buf(raw, sizeof raw);
    char token[33];
    sodium_bin2hex(token, sizeof token, raw, sizeof raw);
    // The row keeps only the hash of the token, so the plain token cannot be read back from the
    // order later and must go out in this answer.
    const int64_t orderId =
        s.query(
             "INSERT INTO orders (user_id, action, price, token, created_at) VALUES (?, ?, ?, ?, "
             "?) RETURNING id",
             {c.userId, item, row[0].i64(0), TokenHash(token), c.now})
            .at(0)
            .i64(0);
    c.out.key("info").beginObject();
    c.out.field("orderid", orderId);
    c.out.field("token", std::string(token));
    c.out.field("item", item);
    c.out.field("name", row[0].text(3));
    c.out.field("price", row[0].i64(0));
    c.out.endObject();
}

void PayConfirm(ActionCtx& c) {
    const int64_t orderId = c.p.integer("orderid", 1, INT64_MAX);
    const std::string token = c.p.text("token", 64);
    ISqlSession& s = c.db();
    const SqlRows order =
        s.query("SELECT user_id, action, token, status FROM orders WHERE id = ?", {orderId});
    const std::string given = TokenHash(token);
    // The order of the tests matters: order[0] needs a row, and sodium_memcmp reads given.size()
    // bytes from both sides, so the lengths must be equal first. An unknown order and a wrong
    // token get the same refusal.
    if (order.empty() || given.size() != order[0].text(2).size() ||
        sodium_memcmp(given.data(), order[0].text(2).data(), given.size()) != 0)
        throw Refusal("订单不存在");
    if (order[0].i64(3) != 0) throw Refusal("订单已经支付过了");
    const int64_t userId = order[0].i64(0);
    const SqlRows item =
        s.query("SELECT grants, day_flag, once_only, name FROM shop_items WHERE action = ?",
                {order[0].text(1)});
    if (item.empty()) throw Refusal("商品不存在");
    // Checked again because two orders for one item can both be opened before either is paid; the
    // first confirmation then blocks the second.
    CheckLimits(s, userId, c.now, item[0].i64(1), item[0].i64(2));
    const GrantList grants = CatalogueGrants(item[0].text(0));
    // The status condition lets a single confirmation change the row, and the props are granted
    // only after that.
    if (s.exec("UPDATE orders SET status = 1, paid_at = ? WHERE id = ? AND status = 0",
               {c.now, orderId}) != 1)
        throw Refusal("订单已经支付过了");
    if (!ApplyGrants(s, userId, grants, c.now)) throw Refusal("道具数量已达上限");
    if (item[0].i64(1) != 0) {
        const SqlRows u = s.query("SELECT gift_day, gift_flags FROM users WHERE id = ?", {userId});
        // Today's flags are kept and the new one is added: 1 with 4 gives 5. Flags from another
        // day are dropped, leaving 4.
        const int64_t flags = (u[0].i64(0) == DayOf(c.now) ? u[0].i64(1) : 0) | item[0].i64(1);
        s.exec("UPDATE users SET gift_day = ?, gift_flags = ? WHERE id = ?",
               {DayOf(c.now), flags, userId});
    }
    if (item[0].i64(2) != 0) s.exec("UPDATE users SET first_charge = 1 WHERE id = ?", {userId});
    bool vip = false;
    for (const Grant& g : grants) vip = vip || g.propId == kPropVipDays;
    // The player learns of the credit through this undelivered note, which "getnote" picks up.
    // param1 tells a purchase with VIP days (100) from the others (3).
    s.exec("INSERT INTO notes (user_id, date_text, note, type, param1) VALUES (?, ?, ?, 3, ?)",
           {userId, DateText(c.now), "充值成功，获得" + DescribeGrants(s, grants),
            int64_t{vip ? 100 : 3}});
    c.out.field("orderid", orderId);
    c.out.key("info");
    WriteGrantObject(c.out, grants);
}

}  // namespace

// pay_confirm is public, so it takes the player from the order row and not from c.userId; the
// token is what ties the request to the order.
void RegisterPaymentActions(ActionTable& t) {
    t["pay_order"] = {Access::Player, true, PayOrder};
    t["pay_confirm"] = {Access::Public, true, PayConfirm};
}

}  // namespace op
