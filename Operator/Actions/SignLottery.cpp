// Daily sign-in (a series of seven days) and the lottery wheel, drawn here.

#include <sodium.h>

#include "Actions/Common.h"
#include "Web/WebService.h"

namespace op {

namespace {

// The length of a series and of both prize tables, which are indexed by day - 1.
constexpr int kSignDays = 7;
const int64_t kSignGold[kSignDays] = {2000, 3000, 5000, 6000, 8000, 10000, 20000};
// Day 5 and day 7 give a prop as well.
const Grant kSignProp[kSignDays] = {
    {}, {}, {}, {}, {kPropCardCounter, 1}, {}, {kPropTimesCard2, 1}};
// The row limit shared by the general record list and the player's own.
constexpr int kSpinRecords = 30;

struct SignState {
    int64_t count = 0;  // days signed in the current series
    bool today = false;
};

// Works out the series from the stored count and day without writing, so a broken series is reset
// in the table only by the next sign-in.
SignState LoadSign(ISqlSession& s, const int64_t userId, const int64_t now) {
    const SqlRows r = s.query("SELECT sign_count, sign_day FROM users WHERE id = ?", {userId});
    SignState st;
    if (r.empty()) return st;
    const int64_t day = DayOf(now), last = r[0].i64(1);
    st.today = last == day;
    // A missed day, or a finished series, starts the next sign-in at day 1.
    const bool running = last == day || last == day - 1;
    // A count of 4 signed yesterday stays 4 and leads to day 5; the same count from two days ago
    // becomes 0 and leads to day 1.
    st.count = running ? r[0].i64(0) : 0;
    // A finished series still shows 7 on the day it was completed and drops to 0 from the next
    // day.
    if (!st.today && st.count >= kSignDays) st.count = 0;
    return st;
}

void SignInfo(ActionCtx& c) {
    const SignState st = LoadSign(c.db(), c.userId, c.now);
    c.out.key("info").beginObject();
    c.out.field("signin", st.count);
    c.out.field("signed", st.today);
    c.out.endObject();
}

void SignIn(ActionCtx& c) {
    ISqlSession& s = c.db();
    const SignState st = LoadSign(s, c.userId, c.now);
    if (st.today) throw Refusal("您当天已经签过了，不能重复签哦");
    // For a player who has not signed today LoadSign keeps the count below 7, so day stays within
    // 1 to 7 and day - 1 is a valid index.
    const int64_t day = st.count + 1;
    const UserRow u = LoadUser(s, c.userId);
    // VIP doubles the gold but not the prop: day 3 pays 10000 instead of 5000.
    const int64_t gold = kSignGold[day - 1] * (u.vip(c.now) ? 2 : 1);
    GrantList grants = {{kPropGold, gold}};
    const Grant prop = kSignProp[day - 1];
    // A propId of 0 marks a day without a prop. It must not reach the grants, but the reply still
    // carries it.
    if (prop.propId != 0) grants.push_back(prop);
    // The sign_day condition repeats the check inside the update, so if two requests both pass the
    // first test, the second changes no row and is refused before anything is granted.
    if (s.exec("UPDATE users SET sign_count = ?, sign_day = ? WHERE id = ? AND sign_day <> ?",
               {day, DayOf(c.now), c.userId, DayOf(c.now)}) != 1)
        throw Refusal("您当天已经签过了，不能重复签哦");
    if (!ApplyGrants(s, c.userId, grants, c.now)) throw Refusal("道具数量已达上限");
    c.out.key("info").beginObject();
    c.out.field("SignIn", day);
    c.out.field("Gold", gold);
    c.out.field("PropID", int64_t{prop.propId});
    c.out.field("PropCount", prop.count);
    c.out.endObject();
}

// Expects the columns created_at, nickname and prize in that order, and a key already written by
// the caller.
void WriteSpinRows(Json& out, const SqlRows& rows) {
    out.beginArray();
    for (const SqlRow& r : rows) {
        out.beginObject();
        out.field("time", DateText(r.i64(0)));
        out.field("nickname", r.text(1));
        out.field("prize", r.text(2));
        out.endObject();
    }
    out.endArray();
}

void SpinRecord(ActionCtx& c) {
    ISqlSession& s = c.db();
    c.out.key("grandprix");
    // The latest grand prize is sent as an array too, empty when there has been none.
    WriteSpinRows(c.out, s.query("SELECT created_at, nickname, prize FROM spin_records WHERE "
                                 "grand = 1 ORDER BY id DESC LIMIT 1"));
    c.out.key("info");
    WriteSpinRows(c.out, s.query("SELECT created_at, nickname, prize FROM spin_records ORDER BY "
                                 "id DESC LIMIT ?",
                                 {int64_t{kSpinRecords}}));
    c.out.field("baoquan", Holding(s, c.userId, kPropBaoTicket, c.now));
}

void MySpinRecord(ActionCtx& c) {
    c.out.key("info");
    WriteSpinRows(c.out, c.db().query("SELECT created_at, nickname, prize FROM spin_records WHERE "
                                      "user_id = ? ORDER BY id DESC LIMIT ?",
                                      {c.userId, int64_t{kSpinRecords}}));
}

// weight is relative to the sum over the loaded sectors; grand is copied into the spin record,
// where SpinRecord looks for it.
struct Sector {
    int64_t sector, prop, num, weight, grand;
    std::string name;
};

// One sector by weight, from the system's random source.
const Sector& Draw(const std::vector<Sector>& sectors, const int64_t total) {
    // The pick lies in 0 to total - 1. With weights 5, 3 and 2, a pick of 6 passes the first
    // sector, becomes 1 and lands in the second.
    int64_t pick = static_cast<int64_t>(randombytes_uniform(static_cast<uint32_t>(total)));
    for (const Sector& x : sectors) {
        if (pick < x.weight) return x;
        pick -= x.weight;
    }
    // Reached only if total exceeds the sum of the weights.
    return sectors.back();
}

void RunSpin(ActionCtx& c) {
    const int64_t num = c.p.integer("num", 1, 100);
    if (num != 1 && num != 3 && num != 5 && num != 10 && num != 50 && num != 100)
        throw BadRequest("parameter num must be 1, 3, 5, 10, 50 or 100");
    ISqlSession& s = c.db();
    const UserRow u = LoadUser(s, c.userId);
    // Tickets pay first and gold covers the rest: 10 spins with 4 tickets held cost 4 tickets and
    // 6 times spinPrice.
    const int64_t tickets = u.spinTicket < num ? u.spinTicket : num;
    const int64_t price = (num - tickets) * c.cfg.spinPrice;
    if (!TakeProp(s, c.userId, kPropSpinTicket, tickets)) throw Refusal("抽奖券不足");
    if (!TakeProp(s, c.userId, kPropGold, price)) throw Refusal("金币不足，无法抽奖");
    std::vector<Sector> sectors;
    int64_t total = 0;
    for (const SqlRow& r : s.query(
             "SELECT sector, prop_id, num, weight, grand, name FROM spin_prizes WHERE weight > 0 "
             "ORDER BY sector")) {
        sectors.push_back({r.i64(0), r.i64(1), r.i64(2), r.i64(3), r.i64(4), r.text(5)});
        total += r.i64(3);
    }
    // The upper bound keeps the cast to uint32_t in Draw from cutting the total. Tickets and gold
    // are already taken here, so the charge has to be undone together with the refusal.
    if (sectors.empty() || total <= 0 || total > UINT32_MAX) throw Refusal("抽奖活动暂未开放");
    GrantList won;
    bool vouchers = false;
    c.out.key("info").beginArray();
    for (int64_t i = 0; i < num; ++i) {
        const Sector& x = Draw(sectors, total);
        // Prizes are collected over all spins and granted in one call after the loop; the same
        // prop may occur several times.
        won.push_back({static_cast<int>(x.prop), x.num});
        vouchers = vouchers || x.prop == kPropCostTicket;
        // The nickname and prize name are stored as text, so the record lists need no join and old
        // entries keep the names of their day.
        s.exec(
            "INSERT INTO spin_records (user_id, nickname, prize, created_at, grand) VALUES (?, ?, "
            "?, ?, ?)",
            {c.userId, u.nickname, x.name, c.now, x.grand});
        c.out.beginObject();
        c.out.field("id", x.sector);
        c.out.field("prop", x.prop);
        c.out.field("num", x.num);
        c.out.field("name", x.name);
        c.out.endObject();
    }
    c.out.endArray();
    if (!ApplyGrants(s, c.userId, won, c.now)) throw Refusal("道具数量已达上限");
    c.out.field("price", price);
    c.out.field("ticket", tickets);
    // guide is 1 when at least one spin landed on kPropCostTicket.
    c.out.field("guide", int64_t{vouchers ? 1 : 0});
}

}  // namespace

void RegisterSignLotteryActions(ActionTable& t) {
    // In this table the flag is true for the handlers that write to the database and false for
    // those that just read.
    t["get_sign_info"] = {Access::Player, false, SignInfo};
    t["sign_in"] = {Access::Player, true, SignIn};
    t["get_spin_record"] = {Access::Player, false, SpinRecord};
    t["get_my_spin_record"] = {Access::Player, false, MySpinRecord};
    t["run_spin"] = {Access::Player, true, RunSpin};
}

}  // namespace op
