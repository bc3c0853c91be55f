// The exchange shop (colour eggs and phone-fee tickets for goods), its records,
// and redeem codes.

#include "Actions/Common.h"
#include "Web/WebService.h"

namespace op {

namespace {

// These texts are stored in exchange_records and sent to the client unchanged by ChangeRecord, so
// a new wording reaches only records written after it.
constexpr const char* kPending = "审核中";
constexpr const char* kDelivered = "已发放";

void ExchangeList(ActionCtx& c) {
    // The list is chosen by the prop the player pays with, not by the prop received.
    const int64_t need = c.p.integer("propid", 1, 99999);
    c.out.key("info").beginArray();
    for (const SqlRow& r : c.db().query(
             "SELECT id, prop_id, prop_num, description, need_id, need_num, store, status, type "
             "FROM exchange_offers WHERE need_id = ? ORDER BY id",
             {need})) {
        c.out.beginObject();
        c.out.field("ID", r.i64(0));
        c.out.field("PropID", r.i64(1));
        c.out.field("PropNum", r.i64(2));
        c.out.field("Description", r.text(3));
        c.out.field("NeedID", r.i64(4));
        c.out.field("NeedNum", r.i64(5));
        c.out.field("Store", r.i64(6));
        c.out.field("Status", r.i64(7));
        c.out.field("Type", r.i64(8));
        c.out.endObject();
    }
    c.out.endArray();
}

// One exchange: the price leaves the player, one piece leaves the stock, and the
// goods arrive (virtual goods at once, the rest recorded for delivery).
void Exchange(ActionCtx& c) {
    // Both contact fields are optional here, because whether they are needed depends on the
    // offer's type, which is known only after the query.
    const std::string phone = c.p.textOr("phone", kMaxPhone, "");
    const std::string addr = c.p.textOr("addr", kMaxAddress, "");
    ISqlSession& s = c.db();
    SqlRows offer;
    const char* cols =
        "SELECT id, prop_id, prop_num, description, need_id, need_num, store, type, grants FROM "
        "exchange_offers ";
    if (c.p.has("id")) {
        offer = s.query(std::string(cols) + "WHERE id = ?", {c.p.integer("id", 1, INT32_MAX)});
    } else {
        // Phone credit by its price in phone-fee tickets.
        offer = s.query(std::string(cols) + "WHERE need_id = ? AND need_num = ? ORDER BY id",
                        {int64_t{kPropCostTicket}, c.p.integer("cost", 1, INT32_MAX)});
    }
    if (offer.empty()) throw Refusal("兑换商品不存在");
    const SqlRow& o = offer[0];
    const int64_t type = o.i64(7);
    // Type 0 needs no contact details, type 1 needs a phone number, and type 2 or higher needs
    // both a phone number and an address.
    if (type != 0 && phone.empty()) throw Refusal("请输入手机号码!");
    if (type >= 2 && addr.empty()) throw Refusal("请输入收货地址!");
    // The test for stock and the decrement are one statement, so the stock cannot drop below zero
    // here. With one piece left, the first exchange changes a row and the next changes none, which
    // means sold out.
    if (s.exec("UPDATE exchange_offers SET store = store - 1 WHERE id = ? AND store > 0",
               {o.i64(0)}) != 1)
        throw Refusal("该商品已经兑换完了");
    // The price is need_num pieces of the prop need_id, both taken from the offer row and not from
    // the request.
    if (!TakeProp(s, c.userId, static_cast<int>(o.i64(4)), o.i64(5)))
        throw Refusal(o.i64(4) == kPropColorEgg ? "您的彩蛋不足" : "您的话费券不足");
    GrantList grants;
    // An offer without a grants text leaves the list empty. That empty list later selects the
    // pending status and the answer that promises handling, so it must stay empty for goods that
    // are not credited here.
    if (!o.text(8).empty()) {
        grants = CatalogueGrants(o.text(8));
        if (!ApplyGrants(s, c.userId, grants, c.now)) throw Refusal("道具数量已达上限");
    }
    // The goods and the price are stored as text, with the price as prop name × count, so later
    // edits to the offer do not change the player's history.
    s.exec(
        "INSERT INTO exchange_records (user_id, offer_id, good, num, need, created_at, status, "
        "phone, addr) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?)",
        {c.userId, o.i64(0), o.text(3),
         PropName(s, static_cast<int>(o.i64(4))) + "×" + std::to_string(o.i64(5)), c.now,
         std::string(grants.empty() ? kPending : kDelivered), phone, addr});
    // Read again after the decrement, so the answer carries the stock left after this exchange.
    const SqlRows left = s.query("SELECT store FROM exchange_offers WHERE id = ?", {o.i64(0)});
    c.out.field("id", o.i64(0));
    c.out.field("store", left.at(0).i64(0));
    c.out.field("info",
                grants.empty() ? "兑换成功，我们将尽快为您处理" : "兑换成功，获得" + o.text(3));
}

void ChangeRecord(ActionCtx& c) {
    c.out.key("info").beginArray();
    // Descending ids with the limit keep the 50 newest records of this player.
    for (const SqlRow& r : c.db().query(
             "SELECT good, num, need, created_at, status FROM exchange_records WHERE user_id = ? "
             "ORDER BY id DESC LIMIT 50",
             {c.userId})) {
        c.out.beginObject();
        c.out.field("good", r.text(0));
        c.out.field("num", std::to_string(r.i64(1)));
        c.out.field("Need", r.text(2));
        c.out.field("time", DateText(r.i64(3)));
        c.out.field("status", r.text(4));
        c.out.endObject();
    }
    c.out.endArray();
}

// Phone-fee tickets turned into gold at the operator's rate.
void MoneyPiece(ActionCtx& c) {
    const int64_t gold = c.p.integer("gold", 1, kMaxGrantCount);
    const int64_t piece = c.p.integer("piece", 1, 1'000'000);
    // The client sends both amounts and they must match exactly. At a rate of 100, 5 pieces are
    // accepted only with 500 gold, so the player cannot choose the rate.
    if (gold != piece * c.cfg.goldPerCostTicket) throw Refusal("兑换比例不正确");
    ISqlSession& s = c.db();
    // The tickets are taken first, and gold is granted only when the player had enough of them.
    if (!TakeProp(s, c.userId, kPropCostTicket, piece)) throw Refusal("您的话费券不足");
    if (!ApplyGrants(s, c.userId, {{kPropGold, gold}}, c.now)) throw Refusal("金币数量已达上限");
    c.out.field("info", "兑换成功");
}

// A redeem code: valid, not run out, once per player.
void RedeemCode(ActionCtx& c) {
    std::string code = c.p.text("contact", 32);
    while (!code.empty() && code.back() == ' ') code.pop_back();
    while (!code.empty() && code.front() == ' ') code.erase(code.begin());
    // Checked after the spaces are trimmed, so an entry made of spaces alone ends here too.
    if (code.empty()) throw Refusal("请输入兑换码");
    ISqlSession& s = c.db();
    const SqlRows row = s.query(
        "SELECT grants, max_uses, used, expires_at FROM redeem_codes WHERE code = ?", {code});
    if (row.empty()) throw Refusal("兑换码无效");
    // An expires_at of 0 means the code does not expire. Otherwise it still works in the second
    // equal to expires_at.
    if (row[0].i64(3) != 0 && row[0].i64(3) < c.now) throw Refusal("兑换码已过期");
    // Looks for the row that a successful redemption inserts below, which is what limits a code to
    // one use per player.
    if (!s.query("SELECT used_at FROM redeem_uses WHERE code = ? AND user_id = ?", {code, c.userId})
             .empty())
        throw Refusal("您已经使用过这个兑换码了");
    // The limit is tested in the update itself, not against the counts read above. With max_uses
    // 100, a code at 99 goes to 100 and the next attempt changes no row.
    if (s.exec("UPDATE redeem_codes SET used = used + 1 WHERE code = ? AND used < max_uses",
               {code}) != 1)
        throw Refusal("兑换码已被领完");
    s.exec("INSERT INTO redeem_uses (code, user_id, used_at) VALUES (?, ?, ?)",
           {code, c.userId, c.now});
    const GrantList grants = CatalogueGrants(row[0].text(0));
    if (!ApplyGrants(s, c.userId, grants, c.now)) throw Refusal("道具数量已达上限");
    c.out.field("info", "兑换成功，获得" + DescribeGrants(s, grants));
    // The same grants go out twice: as a sentence in "info" and as prop ids with counts in "add".
    c.out.key("add");
    WriteGrantObject(c.out, grants);
}

}  // namespace

// The flag is true for the handlers here that change data and false for the two that only read.
// All of them use c.userId as it stands and check no credential themselves.
void RegisterExchangeActions(ActionTable& t) {
    t["get_exchange_list"] = {Access::Player, false, ExchangeList};
    t["exchange"] = {Access::Player, true, Exchange};
    t["get_change_record"] = {Access::Player, false, ChangeRecord};
    t["exchange_money_piece"] = {Access::Player, true, MoneyPiece};
    t["doExchangeActivationCode"] = {Access::Player, true, RedeemCode};
}

}  // namespace op
