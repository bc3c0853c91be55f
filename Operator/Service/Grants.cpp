/*
 * Parses grant lists and moves holdings in and out of the database. Each prop id falls into one of
 * four kinds: a column of the user row, VIP days, a timed prop or a counted prop, and the kind
 * decides which statement runs. The functions open no transaction of their own, so a caller that
 * needs several changes to stand or fall together must run them inside one.
 */
#include "Service/Grants.h"

#include <charconv>

namespace op {

namespace {

// Holdings kept as columns of the user row. Column names come only from here.
const char* ColumnOf(const int propId) {
    switch (propId) {
        case kPropExperience:
            return "experience";
        case kPropGold:
            return "gold";
        case kPropDiamond:
            return "diamond";
        case kPropLoveliness:
            return "loveliness";
        case kPropCostTicket:
            return "cost_ticket";
        case kPropColorEgg:
            return "color_egg";
        case kPropSpinTicket:
            return "spin_ticket";
        case kPropBaoTicket:
            return "bao_ticket";
        default:
            // A null sends the callers on to their handling of VIP days and the props table.
            return nullptr;
    }
}

// The whole text must be a number: "12x" fails because parsing stops before the end, and "+5"
// fails at the first character. "-5" does parse, and it is the range check in ParseGrants that
// refuses it.
bool ParseNumber(std::string_view text, int64_t& out) {
    if (text.empty() || text.size() > 19) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Granting, taking and reading all ask here, so an id added to this test changes its handling in
// all three.
bool IsTimedProp(const int propId) {
    return propId == kPropCounterWeek || propId == kPropStopLossMonth;
}

// Cuts one item off the front per round: "3:1000,4:10" gives "3:1000" and leaves "4:10". Empty
// text is a valid empty list. After false, out may still hold the items read before the bad one.
bool ParseGrants(std::string_view text, GrantList& out) {
    out.clear();
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // Without the npos test, comma + 1 would wrap to 0 and the last item would be read over
        // and over.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const size_t colon = item.find(':');
        if (colon == std::string_view::npos) return false;
        int64_t id = 0, count = 0;
        if (!ParseNumber(item.substr(0, colon), id) || !ParseNumber(item.substr(colon + 1), count))
            return false;
        // The count limit also keeps the later products small: 10^9 days times 86400 is 8.64 *
        // 10^13, well inside int64_t.
        if (id < 1 || id > 99999 || count < 1 || count > kMaxGrantCount) return false;
        if (out.size() >= 16) return false;
        out.push_back({static_cast<int>(id), count});
        // A trailing comma, as in "3:5,", leaves nothing to parse, so the loop would end and
        // accept it without this test.
        if (comma != std::string_view::npos && text.empty()) return false;
    }
    return true;
}

std::string FormatGrants(const GrantList& grants) {
    std::string out;
    for (const Grant& g : grants) {
        if (!out.empty()) out += ',';
        out += std::to_string(g.propId) + ':' + std::to_string(g.count);
    }
    return out;
}

// Grants are applied in order, and those before a failing one stay applied in the transaction.
// Database::write commits whenever its function returns normally, so a caller that wants them
// undone must throw on false.
bool ApplyGrants(ISqlSession& s, const int64_t userId, const GrantList& grants, const int64_t now) {
    for (const Grant& g : grants) {
        if (const char* col = ColumnOf(g.propId)) {
            // The limit is tested in the same UPDATE that adds, so no other change can slip in
            // between. For a grant of 1000 the row matches only while the holding is at most 10^15
            // - 1000; an unknown user matches no row and also gives false.
            const std::string sql = std::string("UPDATE users SET ") + col + " = " + col +
                                    " + ? WHERE id = ? AND " + col + " <= ?";
            if (s.exec(sql, {g.count, userId, kMaxHolding - g.count}) != 1) return false;
        } else if (g.propId == kPropVipDays) {
            // Time is added to the later of now and the current end. With 2 days left, a grant of
            // 3 gives 5; a membership that has run out gets 3 days from now.
            s.exec(
                "UPDATE users SET member_until = (CASE WHEN member_until > ? THEN member_until "
                "ELSE ? END) + ? WHERE id = ?",
                {now, now, g.count * 86400, userId});
        } else if (IsTimedProp(g.propId)) {
            // The amount lives in until_time and count stays 1. A grant of 24 adds 86400 seconds
            // to the later of now and the old end.
            s.exec(
                "INSERT INTO props (user_id, prop_id, count, until_time) VALUES (?, ?, 1, ?) "
                "ON CONFLICT (user_id, prop_id) DO UPDATE SET count = 1, until_time = "
                "(CASE WHEN props.until_time > ? THEN props.until_time ELSE ? END) + ?",
                {userId, int64_t{g.propId}, now + g.count * 3600, now, now, g.count * 3600});
        } else {
            const SqlRows held =
                s.query("SELECT count FROM props WHERE user_id = ? AND prop_id = ?",
                        {userId, int64_t{g.propId}});
            // With no row yet there is nothing to check, since a parsed count is at most 10^9, far
            // below kMaxHolding.
            if (!held.empty() && held[0].i64(0) > kMaxHolding - g.count) return false;
            s.exec(
                "INSERT INTO props (user_id, prop_id, count, until_time) VALUES (?, ?, ?, 0) "
                "ON CONFLICT (user_id, prop_id) DO UPDATE SET count = props.count + "
                "excluded.count",
                {userId, int64_t{g.propId}, g.count});
        }
    }
    return true;
}

bool TakeProp(ISqlSession& s, const int64_t userId, const int propId, const int64_t count) {
    // A negative count would turn the subtraction below into a gift.
    if (count < 0) return false;
    if (count == 0) return true;
    if (const char* col = ColumnOf(propId)) {
        const std::string sql = std::string("UPDATE users SET ") + col + " = " + col +
                                " - ? WHERE id = ? AND " + col + " >= ?";
        // The balance is tested by the UPDATE itself: taking 60 from a holding of 50 changes no
        // row and returns false.
        return s.exec(sql, {count, userId, count}) == 1;
    }
    // These are kept as end times, so there is no count to subtract from.
    if (IsTimedProp(propId) || propId == kPropVipDays) return false;
    if (s.exec("UPDATE props SET count = count - ? WHERE user_id = ? AND prop_id = ? AND "
               "count >= ?",
               {count, userId, int64_t{propId}, count}) != 1)
        return false;
    s.exec("DELETE FROM props WHERE user_id = ? AND prop_id = ? AND count = 0",
           {userId, int64_t{propId}});
    return true;
}

int64_t Holding(ISqlSession& s, const int64_t userId, const int propId, const int64_t now) {
    if (const char* col = ColumnOf(propId)) {
        const SqlRows rows =
            s.query(std::string("SELECT ") + col + " FROM users WHERE id = ?", {userId});
        return rows.empty() ? 0 : rows[0].i64(0);
    }
    const SqlRows rows =
        s.query("SELECT count, until_time FROM props WHERE user_id = ? AND prop_id = ?",
                {userId, int64_t{propId}});
    if (rows.empty()) return 0;
    if (IsTimedProp(propId)) {
        // Whole hours only: 7199 seconds left count as 1, 3599 as 0, and a time already past as 0.
        const int64_t left = rows[0].i64(1) - now;
        return left > 0 ? left / 3600 : 0;
    }
    return rows[0].i64(0);
}

std::string PropName(ISqlSession& s, const int propId) {
    const SqlRows rows = s.query("SELECT name FROM prop_names WHERE id = ?", {int64_t{propId}});
    // An id without a name row still gets a readable label that carries its number.
    return rows.empty() ? "道具" + std::to_string(propId) : rows[0].text(0);
}

std::string DescribeGrants(ISqlSession& s, const GrantList& grants) {
    std::string out;
    for (const Grant& g : grants) {
        if (!out.empty()) out += ' ';
        out += PropName(s, g.propId) + "×" + std::to_string(g.count);
    }
    return out;
}

}  // namespace op
