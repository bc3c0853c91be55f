// Hall texts, the server clock, client configuration, update checks, feedback
// and activities.

#include <ctime>

#include "Actions/Common.h"
#include "Web/WebService.h"

namespace op {

namespace {

void Tips(ActionCtx& c) {
    c.out.key("info").beginArray();
    // The tips table holds two sorts of text: kind 0 is listed here in full, and kind 1 is read by
    // Notice.
    for (const SqlRow& r : c.db().query("SELECT text FROM tips WHERE kind = 0 ORDER BY id"))
        c.out.str(r.text(0));
    c.out.endArray();
}

void Notice(ActionCtx& c) {
    // The highest id wins, so adding a row replaces the notice shown. Without a row, "info" is
    // still sent as an empty text.
    const SqlRows r = c.db().query("SELECT text FROM tips WHERE kind = 1 ORDER BY id DESC LIMIT 1");
    c.out.field("info", r.empty() ? std::string() : r[0].text(0));
}

void ServerTime(ActionCtx& c) {
    const time_t t = static_cast<time_t>(c.now);
    std::tm tm{};
    localtime_r(&t, &tm);
    c.out.key("info").beginObject();
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 go out as 2024 and 1. The parts are
    // numbers without leading zeros.
    c.out.field("Y", int64_t{tm.tm_year + 1900});
    c.out.field("m", int64_t{tm.tm_mon + 1});
    c.out.field("d", int64_t{tm.tm_mday});
    c.out.field("H", int64_t{tm.tm_hour});
    c.out.field("i", int64_t{tm.tm_min});
    c.out.field("s", int64_t{tm.tm_sec});
    c.out.endObject();
}

void ClientConfig(ActionCtx& c) {
    // The value read is dropped: the configuration is the same for every caller.
    c.p.integerOr("userid", 0, 0, INT32_MAX);
    c.out.key("info").beginArray();
    for (const SqlRow& r : c.db().query("SELECT code, value FROM client_config ORDER BY code")) {
        c.out.beginObject();
        c.out.field("Code", r.text(0));
        c.out.field("Value", r.i64(1));
        c.out.endObject();
    }
    c.out.endArray();
}

// "result": 0 no update; 1 an update; -1 an update the client must take.
void CheckUpdate(ActionCtx& c) {
    // Rows with channel -1 apply to every channel. The newest version comes first, and its url is
    // the one sent.
    const SqlRows r = c.db().query(
        "SELECT version, url, forced FROM client_updates WHERE channel IN (?, -1) AND version > ? "
        "ORDER BY version DESC",
        {c.channel, c.ver});
    if (r.empty()) {
        c.result(0);
        c.out.field("url", "");
        return;
    }
    bool forced = false;
    // One forced row among the newer versions is enough. A client at version 5, with 6 forced and
    // 7 optional, gets -1 and the url of 7.
    for (const SqlRow& row : r) forced = forced || row.i64(2) != 0;
    c.result(forced ? -1 : 1);
    c.out.field("url", r[0].text(1));
}

void Feedback(ActionCtx& c) {
    const std::string contact = c.p.textOr("contact", 64, "");
    const std::string text = c.p.text("text", 1024);
    // The contact may be missing, but a feedback without text is not stored.
    if (text.empty()) throw Refusal("请输入反馈内容");
    c.db().exec("INSERT INTO feedback (user_id, contact, text, created_at) VALUES (?, ?, ?, ?)",
                {c.userId, contact, text, c.now});
    c.out.field("info", "感谢您的反馈！");
}

void ActiveInfo(ActionCtx& c) {
    const int64_t id = c.p.integer("id", 1, INT32_MAX);
    // Both ends of the period are included. An unknown id, an activity not yet started and a
    // finished one all get the same refusal.
    const SqlRows r = c.db().query(
        "SELECT name FROM activities WHERE id = ? AND start_time <= ? AND end_time >= ?",
        {id, c.now, c.now});
    if (r.empty()) throw Refusal("活动已结束");
    c.out.field("info", r[0].text(0));
}

}  // namespace

// Feedback is the one action here that writes. It needs a player because the row stores c.userId.
void RegisterInfoActions(ActionTable& t) {
    t["get_tips"] = {Access::Public, false, Tips};
    t["get_notice"] = {Access::Public, false, Notice};
    t["getServerTime"] = {Access::Public, false, ServerTime};
    t["GetNotificationClientConfig"] = {Access::Public, false, ClientConfig};
    t["check_update"] = {Access::Public, false, CheckUpdate};
    t["feedback"] = {Access::Player, true, Feedback};
    t["get_active_info"] = {Access::Player, false, ActiveInfo};
}

}  // namespace op
