// Treasure, VIP, props and the bag, purchases with diamonds, gift bags, gifts.

#include "Actions/Common.h"
#include "Web/WebService.h"

namespace op {

namespace {

// The bit in users.gift_flags for the free bag; the bits of paid bags come from
// shop_items.day_flag and must not overlap it.
constexpr int64_t kDayFlagFreeBag = 1;

// Today's gift flags (bits of the bags bought or taken today).
int64_t GiftFlags(ISqlSession& s, const int64_t userId, const int64_t now) {
    const SqlRows r = s.query("SELECT gift_day, gift_flags FROM users WHERE id = ?", {userId});
    // Flags of another day count as none, so nothing has to reset them at midnight.
    if (r.empty() || r[0].i64(0) != DayOf(now)) return 0;
    return r[0].i64(1);
}

// Adds one bit to today's flags: a stored 4 with bit 1 becomes 5, while yesterday's 12 is dropped
// and leaves just 1. The read and the write belong in one transaction, or a bit set in between is
// lost.
void SetGiftFlag(ISqlSession& s, const int64_t userId, const int64_t now, const int64_t bit) {
    const int64_t flags = GiftFlags(s, userId, now) | bit;
    s.exec("UPDATE users SET gift_day = ?, gift_flags = ? WHERE id = ?",
           {DayOf(now), flags, userId});
}

void TreasureInfo(ActionCtx& c) {
    const UserRow u = LoadUser(c.db(), c.userId);
    c.out.key("info").beginObject();
    c.out.field("Diamond", u.diamond);
    c.out.field("Gold", u.gold);
    c.out.field("CostTicket", u.costTicket);
    c.out.field("ColorEgg", u.colorEgg);
    c.out.field("SpinTicket", u.spinTicket);
    c.out.endObject();
}

void VipInfo(ActionCtx& c) {
    const UserRow u = LoadUser(c.db(), c.userId);
    c.out.key("info").beginObject();
    c.out.field("MemberOrder", int64_t{u.vip(c.now) ? 1 : 0});
    // The end date is an empty text once membership has run out, even if an old date is still
    // stored.
    c.out.field("MemberOverDate", u.vip(c.now) ? DateText(u.memberUntil) : std::string());
    c.out.endObject();
}

// Props in the bag: counts, and for the timed props their end as a date text.
void PropCount(ActionCtx& c) {
    c.out.key("info").beginObject();
    for (const SqlRow& r : c.db().query(
             "SELECT prop_id, count, until_time FROM props WHERE user_id = ? ORDER BY prop_id",
             {c.userId})) {
        const int id = r.i32(0);
        if (IsTimedProp(id)) {
            // Timed props that have ended are left out, just like counted props at zero, so a
            // missing id means the player has none.
            if (r.i64(2) > c.now) c.out.field(std::to_string(id), DateText(r.i64(2)));
        } else if (r.i64(1) > 0) {
            c.out.field(std::to_string(id), r.i64(1));
        }
    }
    c.out.endObject();
}

void TimesCardCount(ActionCtx& c) {
    c.out.key("info").beginObject();
    // Unlike the bag list, the three ids are written whether or not the player holds the card.
    for (const int id : {kPropTimesCard2, kPropTimesCard4, kPropTimesCard8})
        c.out.field(std::to_string(id), Holding(c.db(), c.userId, id, c.now));
    c.out.endObject();
}

// Uses up one prop and applies its rule: optional grants, an optional broadcast and a message for
// the player.
void UseProp(ActionCtx& c) {
    const int propId = static_cast<int>(c.p.integer("id", 1, 99999));
    ISqlSession& s = c.db();
    const SqlRows rule = s.query(
        "SELECT grants, message, broadcast FROM prop_rules WHERE prop_id = ?", {int64_t{propId}});
    // The rule is looked up before the prop is taken, so a prop without a rule is refused and
    // stays in the bag.
    if (rule.empty()) throw Refusal("该道具不能在这里使用");
    if (!TakeProp(s, c.userId, propId, 1)) throw Refusal("您没有这个道具");
    GrantList adds;
    // A rule without grants is valid: the prop is used up, and the add object is written from an
    // empty list.
    if (!rule[0].text(0).empty()) adds = CatalogueGrants(rule[0].text(0));
    if (!ApplyGrants(s, c.userId, adds, c.now)) throw Refusal("道具数量已达上限");
    if (rule[0].i64(2) != 0) {
        const UserRow u = LoadUser(s, c.userId);
        s.exec("INSERT INTO broadcasts (user_id, text, created_at) VALUES (?, ?, ?)",
               {c.userId, u.nickname + "：大家好，祝各位牌运亨通！", c.now});
    }
    c.out.field("id", int64_t{propId});
    c.out.field("num", int64_t{1});
    c.out.key("add");
    WriteGrantObject(c.out, adds);
    c.out.field("info", rule[0].text(1));
}

void DiscardProp(ActionCtx& c) {
    const int64_t propId = c.p.integer("id", 1, 99999);
    // The row is deleted whole, so the player loses the full count of this prop and not just one.
    if (c.db().exec("DELETE FROM props WHERE user_id = ? AND prop_id = ?", {c.userId, propId}) != 1)
        throw Refusal("您没有这个道具");
    c.out.field("info", std::to_string(propId));
}

// A catalogue item paid in diamonds, by the client's item id; several items may
// share an id (the gold packs), then preAction names the price the player saw.
SqlRows DiamondItem(ISqlSession& s, const int64_t id, const int64_t price) {
    const SqlRows all = s.query(
        "SELECT action, name, price, grants FROM shop_items WHERE item_id = ? AND pay_for = 2 "
        "ORDER BY price",
        {id});
    // A single match is returned whatever price was sent, so clients need preAction only for
    // shared ids.
    if (all.size() <= 1) return all;
    for (const SqlRow& r : all) {
        // With packs at 10, 50 and 100 under one id, a price of 50 picks the second. A price that
        // fits none ends in an empty result, which DiamondBuy refuses.
        if (r.i64(2) == price) return {r};
    }
    return {};
}

void DiamondBuy(ActionCtx& c) {
    const int64_t id = c.p.integer("id", 1, 99999);
    const int64_t preAction = c.p.integerOr("preAction", 0, -2147483648LL, 2147483647);
    ISqlSession& s = c.db();
    const SqlRows item = DiamondItem(s, id, preAction);
    if (item.empty()) throw Refusal("商品不存在");
    // The charge comes from the catalogue row; the client's number has served just to choose among
    // items.
    const int64_t price = item[0].i64(2);
    const GrantList grants = CatalogueGrants(item[0].text(3));
    if (!TakeProp(s, c.userId, kPropDiamond, price)) throw Refusal("您的钻石不足");
    if (!ApplyGrants(s, c.userId, grants, c.now)) throw Refusal("道具数量已达上限");
    c.out.key("info").beginObject();
    // The reply names the first grant as the bought item, so the order of grants in the catalogue
    // matters.
    c.out.field("prop", int64_t{grants.front().propId});
    c.out.field("num", grants.front().count);
    c.out.field("price", price);
    // Purchases with more than one grant list the full contents, both inside info and again at the
    // top level.
    if (grants.size() > 1) {
        c.out.key("bag");
        WriteGrantObject(c.out, grants);
    }
    c.out.endObject();
    if (grants.size() > 1) {
        c.out.key("bag");
        WriteGrantObject(c.out, grants);
    }
}

// "Flag": bit 1 the free daily bag is there to take, 4 and 8 the surprise and
// rich bags bought today, 2 the first-charge bag bought.
void GiftBagInfo(ActionCtx& c) {
    const int64_t today = GiftFlags(c.db(), c.userId, c.now);
    const SqlRows first = c.db().query("SELECT first_charge FROM users WHERE id = ?", {c.userId});
    // The free-bag bit is turned round: stored it means taken, sent it means available. A stored 5
    // is sent as 4, and a stored 4 as 5.
    int64_t flag = today & ~kDayFlagFreeBag;
    if ((today & kDayFlagFreeBag) == 0) flag |= kDayFlagFreeBag;
    // The first-charge bag is not a daily flag; it comes from its own column and stays set across
    // days.
    if (!first.empty() && first[0].i64(0) != 0) flag |= 2;
    c.out.field("Flag", flag);
}

// The free daily bag.
void GetGiftBag(ActionCtx& c) {
    ISqlSession& s = c.db();
    // The test and the flag set below must run in one transaction, so that two requests cannot
    // both find the bag untaken.
    if ((GiftFlags(s, c.userId, c.now) & kDayFlagFreeBag) != 0)
        throw Refusal("今天的礼包已经领取过了");
    const SqlRows bag = s.query("SELECT grants FROM shop_items WHERE action = 'Gift-DailyBag'");
    if (bag.empty()) throw Refusal("礼包活动已结束");
    const GrantList grants = CatalogueGrants(bag[0].text(0));
    // The bag is marked as taken before its grants are applied, so a refusal from the grants has
    // to undo the mark too.
    SetGiftFlag(s, c.userId, c.now, kDayFlagFreeBag);
    if (!ApplyGrants(s, c.userId, grants, c.now)) throw Refusal("道具数量已达上限");
    c.out.key("info");
    WriteGrantObject(c.out, grants);
}

// Bags are sold for money through the payment provider; with diamonds only
// when the catalogue prices the bag in diamonds.
void BuyGiftBag(ActionCtx& c) {
    const int64_t id = c.p.integer("id", 1, 99999);
    ISqlSession& s = c.db();
    // Only items priced in diamonds under a LobbyBuy action qualify; other ids get the refusal
    // that points to payment.
    const SqlRows item = s.query(
        "SELECT price, grants, day_flag FROM shop_items WHERE item_id = ? AND pay_for = 2 AND "
        "action LIKE 'LobbyBuy-%'",
        {id});
    if (item.empty()) throw Refusal("请通过支付购买该礼包");
    const int64_t dayFlag = item[0].i64(2);
    // A day_flag of 0 means the bag has no daily limit, so it is neither checked here nor recorded
    // below.
    if (dayFlag != 0 && (GiftFlags(s, c.userId, c.now) & dayFlag) != 0)
        throw Refusal("今天已经购买过该礼包了");
    if (!TakeProp(s, c.userId, kPropDiamond, item[0].i64(0))) throw Refusal("您的钻石不足");
    if (!ApplyGrants(s, c.userId, CatalogueGrants(item[0].text(1)), c.now))
        throw Refusal("道具数量已达上限");
    // The bag is recorded once payment and grants have gone through. No fields are added to the
    // reply.
    if (dayFlag != 0) SetGiftFlag(s, c.userId, c.now, dayFlag);
}

// Presents at the table: an egg or a flower, paid in gold, raising the
// receiver's charm (or lowering it, for the egg).
void SendGift(ActionCtx& c) {
    const int64_t receiver = c.p.userId("recieverid");
    const int64_t gift = c.p.integer("id", 1, 99999);
    int64_t price = 0, charm = 0;
    // Gift 169 costs 200 gold and adds one charm; gift 138 costs 100 and takes one away. The
    // prices are fixed here and not read from the catalogue.
    if (gift == 169) {
        price = 200;
        charm = 1;
    } else if (gift == 138) {
        price = 100;
        charm = -1;
    } else {
        throw Refusal("该礼物不存在");
    }
    if (receiver == c.userId) throw Refusal("不能给自己送礼物");
    ISqlSession& s = c.db();
    UserRow target;
    // The receiver is looked up before the gold is taken, so a wrong id costs the sender nothing.
    if (!FindUser(s, receiver, target)) throw Refusal("用户不存在");
    if (!TakeProp(s, c.userId, kPropGold, price)) throw Refusal("您的金币不足");
    // The change is relative, so presents from several senders add up; no lower bound is applied
    // here.
    s.exec("UPDATE users SET loveliness = loveliness + ? WHERE id = ?", {charm, receiver});
    s.exec("INSERT INTO gifts (sender_id, receiver_id, prop_id, created_at) VALUES (?, ?, ?, ?)",
           {c.userId, receiver, gift, c.now});
    c.out.field("info", "赠送成功");
    c.out.field("price", price);
}

}  // namespace

void RegisterTreasureActions(ActionTable& t) {
    t["get_treasure_info"] = {Access::Player, false, TreasureInfo};
    t["get_vip_info"] = {Access::Player, false, VipInfo};
    t["user_prop_count"] = {Access::Player, false, PropCount};
    t["times_card_count"] = {Access::Player, false, TimesCardCount};
    t["useprop"] = {Access::Player, true, UseProp};
    t["discardprop"] = {Access::Player, true, DiscardProp};
    t["diamondbuy"] = {Access::Player, true, DiamondBuy};
    t["gift_bag_info"] = {Access::Player, false, GiftBagInfo};
    t["get_gift_bag"] = {Access::Player, true, GetGiftBag};
    t["buy_gift_bag"] = {Access::Player, true, BuyGiftBag};
    t["sendgift"] = {Access::Player, true, SendGift, "senderid"};
}

}  // namespace op
