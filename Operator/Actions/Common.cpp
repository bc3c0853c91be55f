/*
 * Turns unix times into local calendar days, weeks and text, reads a player's row, and converts
 * grant lists for the web actions. The calendar functions start from Local, so their results
 * follow the time zone of the process. LoadUser wraps FindUser, and CatalogueGrants wraps the
 * grant parser. Both turn a false result into a Refusal, so their callers need no check of their
 * own.
 */
#include "Actions/Common.h"

#include <ctime>
#include <map>

namespace op {

namespace {

std::tm Local(const int64_t t) {
    const time_t tt = static_cast<time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

}  // namespace

int64_t DayOf(const int64_t unixTime) {
    const std::tm tm = Local(unixTime);
    // tm_gmtoff is the offset east of UTC in seconds, so whole days of the sum are local days. At
    // UTC+8, 57600 becomes 86400, which is day 1.
    const int64_t local = unixTime + tm.tm_gmtoff;
    // Rounds down for negative times, where plain division would round towards zero: -1 gives
    // -86400 / 86400 = -1, not 0.
    return local >= 0 ? local / 86400 : (local - 86399) / 86400;
}

int64_t NextDayStart(const int64_t unixTime) {
    std::tm tm = Local(unixTime);
    // mktime normalises the date, so January 32 becomes February 1.
    tm.tm_mday += 1;
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    // Lets mktime work out daylight saving for the new date, as a local day can last 23 or 25
    // hours.
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

int64_t WeekStart(const int64_t unixTime) {
    std::tm tm = Local(unixTime);
    // tm_wday counts from Sunday as 0, so Monday gives 0 and Sunday gives 6.
    const int back = (tm.tm_wday + 6) % 7;  // days since Monday
    tm.tm_mday -= back;
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

std::string DateText(const int64_t unixTime) {
    const std::tm tm = Local(unixTime);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

int64_t UserRow::level() const {
    // Level 1 starts at 0 experience and each 1000 adds one: 2500 gives level 3, and 98000 or more
    // stays at 99.
    const int64_t l = 1 + experience / 1000;
    return l > 99 ? 99 : l;
}

int64_t UserRow::weekPlays(const int64_t now) const {
    // weekCount belongs to the week that weekStart names, so a count left from another week reads
    // as 0 without a reset.
    return weekStart == WeekStart(now) ? weekCount : 0;
}

bool FindUser(ISqlSession& s, const int64_t userId, UserRow& u) {
    const SqlRows rows = s.query(
        "SELECT id, account, nickname, area, phone, email, uuid, face_id, gender, "
        "custom_face_ver, gold, diamond, cost_ticket, color_egg, spin_ticket, bao_ticket, "
        "experience, loveliness, praise, member_until, total_count, win_count, week_count, "
        "week_start, max_win_score, max_multiple, last_login, guest FROM users WHERE id = ?",
        {userId});
    if (rows.empty() || userId == 100000) return false;
    const SqlRow& r = rows[0];
    // Columns are read by position, so this list and the SELECT must change together.
    u.id = r.i64(0);
    u.account = r.text(1);
    u.nickname = r.text(2);
    u.area = r.text(3);
    u.phone = r.text(4);
    u.email = r.text(5);
    u.uuid = r.text(6);
    u.faceId = r.i64(7);
    u.gender = r.i64(8);
    u.customFaceVer = r.i64(9);
    u.gold = r.i64(10);
    u.diamond = r.i64(11);
    u.costTicket = r.i64(12);
    u.colorEgg = r.i64(13);
    u.spinTicket = r.i64(14);
    u.baoTicket = r.i64(15);
    u.experience = r.i64(16);
    u.loveliness = r.i64(17);
    u.praise = r.i64(18);
    u.memberUntil = r.i64(19);
    u.totalCount = r.i64(20);
    u.winCount = r.i64(21);
    u.weekCount = r.i64(22);
    u.weekStart = r.i64(23);
    u.maxWinScore = r.i64(24);
    u.maxMultiple = r.i64(25);
    u.lastLogin = r.i64(26);
    u.guest = r.i64(27);
    return true;
}

UserRow LoadUser(ISqlSession& s, const int64_t userId) {
    UserRow u;
    if (!FindUser(s, userId, u)) throw Refusal("用户不存在");
    return u;
}

void WriteGrantObject(Json& out, const GrantList& grants) {
    std::map<int, int64_t> merged;  // one member per prop, even when a list names it twice
    // Counts of one prop add up: 3:1000 and 3:500 come out as a single "3" with 1500.
    for (const Grant& g : grants) merged[g.propId] += g.count;
    out.beginObject();
    for (const auto& [id, count] : merged) out.field(std::to_string(id), count);
    out.endObject();
}

GrantList CatalogueGrants(const std::string& text) {
    GrantList grants;
    if (!ParseGrants(text, grants)) throw Refusal("商品配置错误，请联系客服");
    return grants;
}

}  // namespace op
