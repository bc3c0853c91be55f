// Arena matches (a daily round per match: stamina, score, play count), their
// rankings and prizes, and the other rankings of the hall.

#include "Actions/Common.h"
#include "Actions/RoomDirectory.h"
#include "Web/WebService.h"

namespace op {

namespace {

// Runs the daily arena rounds and the ranking lists. A match_players row, keyed by match, day and
// user, holds a player's round: joining opens or resets it, finishing closes it and keeps the best
// score, continuing only sends the player back to a room. Because the day is part of the key, a
// new day starts without a row. Asking for the arena ranking also settles finished days, copying
// prizes into prize_history, where the last two handlers list and pay them out. The other rankings
// read the users table alone.
constexpr int64_t kArenaRankType = 9;

// One row of matches. LoadMatch fills it by position, so the order of the members is part of its
// contract.
struct Match {
    int64_t id = 0, serverType = 0, roomType = 0, kind = 0, limit = 0, max = 0, cell = 0,
            stamina = 0;
    std::string name;
};

Match LoadMatch(ISqlSession& s, const int64_t id) {
    const SqlRows r = s.query(
        "SELECT id, server_type, room_type, kind, score_limit, max_score, cell_score, stamina, "
        "name FROM matches WHERE id = ?",
        {id});
    if (r.empty()) throw Refusal("比赛不存在");
    // Follows the declaration order of Match, not the column names. The first eight values are all
    // int64_t, so swapping two of them would compile and silently mix up, say, the limit and the
    // maximum.
    return {r[0].i64(0), r[0].i64(1), r[0].i64(2), r[0].i64(3), r[0].i64(4),
            r[0].i64(5), r[0].i64(6), r[0].i64(7), r[0].text(8)};
}

// "found" separates a player without a row for the day from one whose row holds only zeros.
struct Entry {
    bool found = false;
    int64_t score = 0, maxScore = 0, plays = 0, stamina = 0, running = 0;
};

Entry LoadEntry(ISqlSession& s, const int64_t matchId, const int64_t userId, const int64_t day) {
    const SqlRows r = s.query(
        "SELECT score, max_score, play_count, stamina, running FROM match_players WHERE match_id "
        "= ? AND day = ? AND user_id = ?",
        {matchId, day, userId});
    Entry e;
    if (r.empty()) return e;
    // Filled by position like Match: the leading true is "found", then the columns in SELECT
    // order.
    e = {true, r[0].i64(0), r[0].i64(1), r[0].i64(2), r[0].i64(3), r[0].i64(4)};
    return e;
}

// Looks at today's rows only, so a round left running yesterday is not reported. Should several be
// running, the one with the lowest match id is shown.
void RunningMatch(ActionCtx& c) {
    const int64_t userId = c.p.userId("userid");
    ISqlSession& s = c.db();
    const SqlRows r = s.query(
        "SELECT m.id, m.name, p.score, p.play_count, p.stamina FROM match_players p JOIN matches "
        "m ON m.id = p.match_id WHERE p.user_id = ? AND p.day = ? AND p.running = 1 ORDER BY m.id",
        {userId, DayOf(c.now)});
    if (r.empty()) throw Refusal("您没有正在进行的比赛");
    c.out.key("info").beginObject();
    c.out.field("name", r[0].text(1));
    c.out.field("Score", r[0].i64(2));
    // A round lasts until the day changes: one hour before the next day starts this gives 3600
    // seconds.
    c.out.field("LeftTime", NextDayStart(c.now) - c.now);
    c.out.field("MatchID", r[0].i64(0));
    c.out.field("PlayCount", r[0].i64(3));
    c.out.field("Stamina", r[0].i64(4));
    c.out.endObject();
}

// All checks and the choice of a server come before the first write, so a player who is turned
// away gets no row and no new room.
void JoinMatch(ActionCtx& c) {
    const int64_t matchId = c.p.integer("matchid", 1, INT32_MAX);
    ISqlSession& s = c.db();
    const Match m = LoadMatch(s, matchId);
    const int64_t day = DayOf(c.now);
    const SqlRows other = s.query(
        "SELECT match_id FROM match_players WHERE user_id = ? AND day = ? AND running = 1 AND "
        "match_id <> ?",
        {c.userId, day, matchId});
    // Answers with result 0 and returns instead of throwing Refusal, because the client also gets
    // an errorcode: 3 for another running match, 1 for too little gold.
    if (!other.empty()) {
        c.result(0);
        c.out.field("errorcode", int64_t{3});
        c.out.field("dialog", int64_t{1});
        c.out.field("info", "您还有一场比赛正在进行中，请先完成该比赛");
        return;
    }
    const UserRow u = LoadUser(s, c.userId);
    // The limit is a threshold, not a fee: with a limit of 1000, 999 gold is turned away and 1000
    // passes, and nothing is deducted here.
    if (u.gold < m.limit) {
        c.result(0);
        c.out.field("errorcode", int64_t{1});
        c.out.field("info", "您的金币不足" + std::to_string(m.limit) + "，无法参加比赛");
        return;
    }
    const RoomServer server = PickRoomServer(s, c.cfg, kMatchRoomBase + m.id, c.now);
    // Three cases follow. No row: insert one. A finished round: reset it. A round still running:
    // neither branch applies, so joining again keeps the score and reports the stamina that is
    // left.
    Entry e = LoadEntry(s, matchId, c.userId, day);
    if (!e.found) {
        // Score, best score and play count are not listed and start from their column defaults.
        s.exec(
            "INSERT INTO match_players (match_id, day, user_id, stamina, running) VALUES (?, ?, "
            "?, ?, 1)",
            {matchId, day, c.userId, m.stamina});
        // The entry was loaded before the write, so the copy must be brought up to date for
        // MatchStamina in the answer.
        e.stamina = m.stamina;
    } else if (e.running == 0) {
        // A new round of the day: stamina again, score from zero, the best score kept.
        s.exec(
            "UPDATE match_players SET score = 0, play_count = 0, stamina = ?, running = 1 WHERE "
            "match_id = ? AND day = ? AND user_id = ?",
            {m.stamina, matchId, day, c.userId});
        e.stamina = m.stamina;
    }
    // Match rooms are numbered from kMatchRoomBase upwards by match id; the value must equal the
    // one given to PickRoomServer above.
    s.exec("UPDATE users SET room_id = ? WHERE id = ?", {kMatchRoomBase + m.id, c.userId});
    c.out.key("add").beginObject();
    c.out.field("relief", int64_t{0});
    c.out.field("lefttime", int64_t{0});
    c.out.field("ReliefCount", int64_t{0});
    c.out.field("MaxReliefCount", int64_t{c.cfg.reliefPerDay});
    c.out.field("scorelimit", m.limit);
    c.out.field("maxscore", m.max);
    c.out.field("roomtype", m.roomType);
    c.out.field("type", m.serverType);
    c.out.field("nolaizi", m.kind);
    c.out.endObject();
    c.out.key("info").beginObject();
    c.out.field("ip", server.address);
    c.out.field("port", std::to_string(server.port));
    c.out.field("MatchStamina", e.stamina);
    c.out.field("matchid", matchId);
    c.out.field("MatchLeftTime", NextDayStart(c.now) - c.now);
    c.out.endObject();
}

// Closes today's round only. The score itself stays in the row until JoinMatch resets it.
void FinishMatch(ActionCtx& c) {
    const int64_t matchId = c.p.integer("matchid", 1, INT32_MAX);
    ISqlSession& s = c.db();
    const int64_t day = DayOf(c.now);
    const Entry e = LoadEntry(s, matchId, c.userId, day);
    if (!e.found || e.running == 0) throw Refusal("您没有正在进行的比赛");
    // The best of the day must be saved now, since the next JoinMatch sets the score to 0. With a
    // stored best of 500, a score of 300 leaves 500 and a score of 700 raises it to 700.
    const int64_t best = e.score > e.maxScore ? e.score : e.maxScore;
    s.exec(
        "UPDATE match_players SET running = 0, max_score = ? WHERE match_id = ? AND day = ? AND "
        "user_id = ?",
        {best, matchId, day, c.userId});
    c.out.key("info").beginObject();
    c.out.field("MatchID", matchId);
    c.out.field("Score", e.score);
    c.out.field("MaxScore", best);
    c.out.field("PlayCount", e.plays);
    c.out.endObject();
}

// Leaves match_players untouched, so score and stamina carry on; only the server is picked anew
// and the room stored. The answer is not interchangeable with JoinMatch: everything sits in
// "info", with the keys "minscore" and "servertype" in place of "scorelimit" and "type".
void ContinueMatch(ActionCtx& c) {
    const int64_t matchId = c.p.integer("matchid", 1, INT32_MAX);
    ISqlSession& s = c.db();
    const Match m = LoadMatch(s, matchId);
    const Entry e = LoadEntry(s, matchId, c.userId, DayOf(c.now));
    if (!e.found || e.running == 0) throw Refusal("您没有正在进行的比赛");
    const RoomServer server = PickRoomServer(s, c.cfg, kMatchRoomBase + m.id, c.now);
    s.exec("UPDATE users SET room_id = ? WHERE id = ?", {kMatchRoomBase + m.id, c.userId});
    c.out.key("info").beginObject();
    c.out.field("relief", int64_t{0});
    c.out.field("lefttime", int64_t{0});
    c.out.field("ReliefCount", int64_t{0});
    c.out.field("MaxReliefCount", int64_t{c.cfg.reliefPerDay});
    c.out.field("minscore", m.limit);
    c.out.field("maxscore", m.max);
    c.out.field("roomtype", m.roomType);
    c.out.field("servertype", m.serverType);
    c.out.field("nolaizi", m.kind);
    c.out.field("ip", server.address);
    c.out.field("port", std::to_string(server.port));
    c.out.endObject();
}

// Prizes of finished days go into the players' prize history once.
void SettleDays(ISqlSession& s, const int64_t matchId, const int64_t today, const int64_t now) {
    // Takes every earlier day that has players and no match_settled row, so days on which nobody
    // asked for the ranking are caught up later. Today is excluded because its scores can still
    // change.
    for (const SqlRow& d : s.query(
             "SELECT DISTINCT day FROM match_players WHERE match_id = ? AND day < ? AND day NOT "
             "IN (SELECT day FROM match_settled WHERE match_id = ?)",
             {matchId, today, matchId})) {
        const int64_t day = d.i64(0);
        // Read at settling time, so a changed prize table also applies to past days that are not
        // settled yet.
        const SqlRows prizes = s.query(
            "SELECT rank_from, rank_to, grants FROM match_prizes WHERE match_id = ? ORDER BY "
            "rank_from",
            {matchId});
        // The larger of the current and the best score counts, so a round never finished is ranked
        // too. Players at 0 are left out, equal scores go to the lower user id, and places after
        // 100 win nothing.
        const SqlRows ranked = s.query(
            "SELECT user_id FROM match_players WHERE match_id = ? AND day = ? AND (CASE WHEN "
            "score > max_score THEN score ELSE max_score END) > 0 ORDER BY (CASE WHEN score > "
            "max_score THEN score ELSE max_score END) DESC, user_id LIMIT 100",
            {matchId, day});
        for (size_t i = 0; i < ranked.size(); ++i) {
            const int64_t rank = static_cast<int64_t>(i) + 1;
            // There is no break after a match. If ranges overlap, say 1 to 3 and 2 to 5, rank 2
            // hits both; the first insert stands and the conflict clause drops the second.
            for (const SqlRow& p : prizes) {
                if (rank < p.i64(0) || rank > p.i64(1)) continue;
                s.exec(
                    "INSERT INTO prize_history (user_id, match_id, day, rank_no, grants, "
                    "created_at) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (user_id, match_id, day) DO "
                    "NOTHING",
                    {ranked[i].i64(0), matchId, day, rank, p.text(2), now});
            }
        }
        // Written even when nobody won, otherwise the day would be examined again on each request.
        // It belongs in one transaction with the inserts above, which RankList provides.
        s.exec("INSERT INTO match_settled (match_id, day) VALUES (?, ?)", {matchId, day});
    }
}

// "number" is whatever the list is sorted by: arena score, week count, loveliness or gold.
struct RankRow {
    int64_t userId = 0, number = 0, faceId = 0, faceVer = 0, gender = 0;
    std::string name;
};

// Returns at most 100 rows, best first, so a row's index plus 1 is its rank. The match and the day
// matter for the arena type only.
std::vector<RankRow> Ranking(ISqlSession& s, const int64_t type, const int64_t matchId,
                             const int64_t day) {
    SqlRows rows;
    if (type == kArenaRankType) {
        rows = s.query(
            "SELECT u.id, (CASE WHEN p.score > p.max_score THEN p.score ELSE p.max_score END) AS "
            "n, u.nickname, u.face_id, u.custom_face_ver, u.gender FROM match_players p JOIN "
            "users u ON u.id = p.user_id WHERE p.match_id = ? AND p.day = ? ORDER BY n DESC, u.id "
            "LIMIT 100",
            {matchId, day});
    } else {
        // A column name cannot be bound as a parameter, so it is joined into the text, but only
        // from these three literals. Any type other than 2 or 3 falls back to gold.
        const char* column = type == 2 ? "week_count" : type == 3 ? "loveliness" : "gold";
        rows = s.query(std::string("SELECT id, ") + column +
                       ", nickname, face_id, custom_face_ver, gender FROM users WHERE id <> "
                       "100000 ORDER BY " +
                       column + " DESC, id LIMIT 100");
    }
    std::vector<RankRow> out;
    // The name is column 2 in both queries but the last member of RankRow, hence the changed
    // order.
    for (const SqlRow& r : rows)
        out.push_back({r.i64(0), r.i64(1), r.i64(3), r.i64(4), r.i64(5), r.text(2)});
    return out;
}

void RankList(ActionCtx& c) {
    const int64_t userId = c.p.userId("userid");
    const int64_t type = c.p.integer("type", 0, 99);
    const int64_t matchId = c.p.integerOr("matchid", 0, 0, INT32_MAX);
    const int64_t running = c.p.integerOr("running", 1, 0, 1);
    const int64_t maxLine = c.p.integerOr("maxline", 50, 1, 100);
    const int64_t startRank = c.p.integerOr("startrank", 1, 1, 100);
    c.p.integerOr("period", 1, 0, 99);
    c.p.integerOr("kindid", 0, 0, 99);
    if (c.p.has("password")) {
        c.service.checkCredential(userId, c.p.digest("password"), c.address, c.now);
    }
    // Only the arena ranking asks for a writing transaction, because only it settles days; the
    // other types just read.
    c.transact(type == kArenaRankType, [&](ISqlSession& s) {
        const int64_t today = DayOf(c.now);
        // The prize-record screen (running 0) shows the last finished day.
        int64_t day = today;
        SqlRows prizes;
        if (type == kArenaRankType) {
            // Must come before the history query below, so that prizes of a day settled by this
            // very request already appear in the answer.
            SettleDays(s, matchId, today, c.now);
            if (running == 0) day = today - 1;
            prizes = s.query(
                "SELECT rank_from, rank_to, grants FROM match_prizes WHERE match_id = ? ORDER BY "
                "rank_from",
                {matchId});
        }
        const std::vector<RankRow> rows = Ranking(s, type, matchId, day);
        // Searched over all rows, not just the requested page. A rank of 0 tells the client that
        // the player is not among the rows loaded.
        int64_t myRank = 0, myNumber = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].userId == userId) {
                myRank = static_cast<int64_t>(i) + 1;
                myNumber = rows[i].number;
            }
        }
        c.out.field("running", std::to_string(running));
        c.out.key("myrank").beginObject();
        c.out.field("Rank", myRank);
        c.out.field("Number", myNumber);
        c.out.endObject();
        c.out.key("info").beginArray();
        // The start rank counts from 1. A start of 11 with 10 lines covers indexes 10 to 19, ranks
        // 11 to 20; a start past the end gives an empty array.
        for (int64_t i = startRank - 1;
             i < static_cast<int64_t>(rows.size()) && i < startRank - 1 + maxLine; ++i) {
            const RankRow& r = rows[static_cast<size_t>(i)];
            const int64_t rank = i + 1;
            // For the other rankings "prizes" is empty, so the reward stays empty and the slots
            // below are all 0.
            GrantList reward;
            for (const SqlRow& p : prizes) {
                if (rank >= p.i64(0) && rank <= p.i64(1)) ParseGrants(p.text(2), reward);
            }
            c.out.beginObject();
            c.out.field("Rank", std::to_string(rank));
            c.out.field("Number", std::to_string(r.number));
            c.out.field("UserID", std::to_string(r.userId));
            c.out.field("Name", r.name);
            c.out.field("FaceID", std::to_string(r.faceId));
            c.out.field("CustomFaceVer", std::to_string(r.faceVer));
            c.out.field("Gender", std::to_string(r.gender));
            // The client gets exactly three prop and count pairs per line: missing grants are
            // filled with 0, and a fourth one would not be shown.
            for (size_t k = 0; k < 3; ++k) {
                const std::string n = std::to_string(k + 1);
                c.out.field("Prop" + n, int64_t{k < reward.size() ? reward[k].propId : 0});
                c.out.field("Num" + n, k < reward.size() ? reward[k].count : int64_t{0});
            }
            c.out.endObject();
        }
        c.out.endArray();
        c.out.key("history").beginArray();
        // The array is opened and closed outside this test, so the other rankings send an empty
        // "history" instead of leaving out the key.
        if (type == kArenaRankType) {
            for (const SqlRow& h : s.query(
                     "SELECT created_at, grants, claimed FROM prize_history WHERE user_id = ? AND "
                     "match_id = ? ORDER BY id DESC LIMIT 20",
                     {userId, matchId})) {
                GrantList g;
                ParseGrants(h.text(1), g);
                c.out.beginObject();
                c.out.field("InTime", DateText(h.i64(0)));
                c.out.field("PropInfo", DescribeGrants(s, g));
                c.out.field("Status", h.i64(2) != 0 ? "已领取" : "未领取");
                c.out.endObject();
            }
        }
        c.out.endArray();
    });
}

// The prizes won and not yet taken.
void CheckRankPrize(ActionCtx& c) {
    c.p.integerOr("type", 0, 0, 99);
    c.out.key("info").beginArray();
    // Lists what is already in prize_history and settles nothing itself, so a finished day shows
    // up here once an arena RankList request has settled it. The id sent is the one GetRankPrize
    // expects.
    for (const SqlRow& h : c.db().query(
             "SELECT id, match_id, rank_no, grants FROM prize_history WHERE user_id = ? AND "
             "claimed = 0 ORDER BY id",
             {c.userId})) {
        GrantList g;
        ParseGrants(h.text(3), g);
        c.out.beginObject();
        c.out.field("id", h.i64(0));
        c.out.field("matchid", h.i64(1));
        c.out.field("rank", h.i64(2));
        c.out.field("prize", DescribeGrants(c.db(), g));
        c.out.endObject();
    }
    c.out.endArray();
}

void GetRankPrize(ActionCtx& c) {
    const int64_t id = c.p.integer("id", 1, INT64_MAX);
    const std::string phone = c.p.textOr("phone", kMaxPhone, "");
    const std::string addr = c.p.textOr("addr", kMaxAddress, "");
    ISqlSession& s = c.db();
    // Matching on the user as well as the id keeps a player from claiming another player's prize.
    const SqlRows h =
        s.query("SELECT grants FROM prize_history WHERE id = ? AND user_id = ? AND claimed = 0",
                {id, c.userId});
    if (h.empty()) throw Refusal("奖励不存在或已领取");
    // Tests "claimed = 0" once more and demands exactly one changed row. If two requests both
    // passed the SELECT, only the one that flips the flag goes on to the grants.
    if (s.exec("UPDATE prize_history SET claimed = 1, phone = ?, addr = ? WHERE id = ? AND claimed "
               "= 0",
               {phone, addr, id}) != 1)
        throw Refusal("奖励不存在或已领取");
    GrantList grants;
    ParseGrants(h[0].text(0), grants);
    GrantList virtualGoods;  // titles (200..202) are shown, not held
    // Ids 199 and 203 are kept, 200 to 202 are dropped, both from what is credited and from the
    // answer. A prize of titles alone is still marked as claimed.
    for (const Grant& g : grants) {
        if (g.propId < 200 || g.propId > 202) virtualGoods.push_back(g);
    }
    if (!ApplyGrants(s, c.userId, virtualGoods, c.now)) throw Refusal("道具数量已达上限");
    c.out.key("info");
    WriteGrantObject(c.out, virtualGoods);
}

}  // namespace

// get_rank_list is registered with false although it can settle days: RankList asks for its
// writing transaction itself, and checks the password itself when one is sent.
void RegisterArenaActions(ActionTable& t) {
    t["get_running_match"] = {Access::Public, false, RunningMatch};
    t["join_match"] = {Access::Player, true, JoinMatch};
    t["finish_match"] = {Access::Player, true, FinishMatch};
    t["continue_match"] = {Access::Player, true, ContinueMatch};
    t["get_rank_list"] = {Access::Custom, false, RankList};
    t["check_rank_list_prize"] = {Access::Player, false, CheckRankPrize};
    t["get_rank_list_prize"] = {Access::Player, true, GetRankPrize};
}

}  // namespace op
