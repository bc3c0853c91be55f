/*
 * Answers the room servers' calls, POST forms below /room/ that carry a shared key. handle()
 * parses the form and checks the key before it picks a call: one records a server's state, one
 * checks a player's credential and returns his data, one books a finished hand. The calls check
 * their parameters before they write and signal trouble by exceptions, which handle() turns into
 * JSON errors. Booking runs in one database write and is keyed, so a hand sent twice counts once.
 */
#include "Http/RoomLink.h"

#include <sodium.h>

#include "Actions/Common.h"
#include "Actions/RoomDirectory.h"
#include "Actions/TaskProgress.h"
#include "Base/Clock.h"
#include "Base/Log.h"

namespace op {

namespace {

// ParseLine limits the chair to 0..2 with a number of its own; change both together.
constexpr size_t kMaxPlayers = 3;

// Digests have a fixed 32 bytes, so keys of different length can be compared in constant time.
void Hash(const std::string& text, unsigned char out[32]) {
    crypto_generichash(out, 32, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                       nullptr, 0);
}

// One player's line of a hand: "userid:chair:score:revenue:won:landlord:bombs:multiple".
struct HandLine {
    // The order of the fields is the order in the text; ParseLine fills them by position.
    int64_t userId = 0, chair = 0, score = 0, revenue = 0, won = 0, landlord = 0, bombs = 0,
            multiple = 0;
};

bool ParseLine(const std::string& text, HandLine& out) {
    int64_t v[8] = {};
    size_t at = 0;
    for (int i = 0; i < 8; ++i) {
        const size_t end = text.find(':', at);
        // The colon must be missing at the eighth field and nowhere else. "1:0:50" fails at i = 2,
        // where the text ends too early; a line of nine fields fails at i = 7, where a colon still
        // follows.
        if ((end == std::string::npos) != (i == 7)) return false;
        const std::string part = text.substr(at, end == std::string::npos ? end : end - at);
        // 19 characters can still exceed int64_t; strtoll then gives the largest value, which each
        // range check below refuses.
        if (part.empty() || part.size() > 19) return false;
        char* stop = nullptr;
        v[i] = std::strtoll(part.c_str(), &stop, 10);
        // Refuses leftovers such as "12x", and also a lone "-", where strtoll converts nothing and
        // stops at the start.
        if (*stop != '\0') return false;
        at = end + 1;
    }
    out = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
    const int64_t kLimit = kMaxHolding;
    return out.userId >= 0 && out.userId <= 2147483647 && out.chair >= 0 && out.chair < 3 &&
           out.score > -kLimit && out.score < kLimit && out.revenue >= 0 && out.revenue < kLimit &&
           (out.won == 0 || out.won == 1) && (out.landlord == 0 || out.landlord == 1) &&
           out.bombs >= 0 && out.bombs <= 20 && out.multiple >= 0 && out.multiple < kLimit;
}

// Empty pieces in the middle are kept, one after a closing separator is not: "a;;b" gives "a", "",
// "b", while "a;b;" gives "a", "b". Empty text gives no pieces.
std::vector<std::string> Split(const std::string& text, const char sep) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find(sep, at);
        out.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

// Closes the outer object that the caller opened; objects and arrays inside it must be closed
// already.
WebService::Answer Ok(Json& out) {
    out.field("result", true);
    out.endObject();
    return {200, out.text()};
}

}  // namespace

// Without a key in the settings the link is off, and keyMatches() refuses whatever key is sent.
RoomLink::RoomLink(WebService& service)
    : m_service(service), m_enabled(!service.settings().roomServerKey.empty()) {
    Hash(service.settings().roomServerKey, m_keyHash);
}

bool RoomLink::keyMatches(const FormBody& form) const {
    const std::string* key = form.find("key");
    if (!m_enabled || key == nullptr) return false;
    unsigned char h[32];
    Hash(*key, h);
    return sodium_memcmp(h, m_keyHash, sizeof h) == 0;
}

bool RoomLink::handle(const HttpRequest& req, HttpResponse& res) {
    if (req.path.rfind("/room/", 0) != 0) return false;
    const int64_t now = base::Clock::UnixTime();
    FormBody form;
    std::string why;
    WebService::Answer a;
    // 6 is the length of "/room/": "/room/hand" gives "hand".
    const std::string action = req.path.substr(6);
    if (req.method != "POST") {
        a = WebService::Error(405, action, "POST only");
    } else if (!form.parse(req.body, FormLimits{}, why)) {
        a = WebService::Error(400, action, "请求格式错误: " + why);
    } else if (!keyMatches(form)) {
        a = WebService::Error(403, action, m_enabled ? "room server key wrong" : "room link off");
    } else {
        try {
            if (action == "report") {
                a = report(form, now);
            } else if (action == "logon") {
                a = logon(form, req.remote, now);
            } else if (action == "hand") {
                a = hand(form, now);
            } else {
                a = WebService::Error(404, action, "unknown room call");
            }
        } catch (const BadRequest& e) {
            a = WebService::Error(400, action, std::string("请求参数错误: ") + e.what());
        } catch (const Refusal& e) {
            // A refusal is a valid call with a negative result, hence status 200; the caller must
            // look at the JSON, not just the status.
            a = WebService::Error(200, action, e.what());
        } catch (const StoreError& e) {
            // The database's own message goes to the log, while the room server gets a general
            // text. Exceptions of other types pass through to the front end, which answers 500.
            base::Log::Error("room %s: database: %s", action.c_str(), e.what());
            a = WebService::Error(503, action, text::kBusy);
        }
    }
    res.json(a.status, a.body);
    return true;
}

WebService::Answer RoomLink::report(const FormBody& form, const int64_t now) {
    const Params p(form);
    const std::string name = p.text("name", 64);
    const std::string address = p.text("address", 64);
    const int64_t port = p.integer("port", 1, 65535);
    const int64_t capacity = p.integer("capacity", 1, 1'000'000);
    const int64_t players = p.integer("players", 0, 1'000'000);
    const std::string rooms = p.textOr("rooms", 512, "");
    // Parsed only to check the format; the list is dropped and the text itself is stored.
    GrantList check;
    if (!rooms.empty() && !ParseGrants(rooms, check)) throw BadRequest("parameter rooms malformed");
    if (name.empty() || address.empty()) throw BadRequest("name and address needed");
    m_service.db().write([&](ISqlSession& s) {
        // One row per server name: the first report inserts it, later ones overwrite all its
        // values. The new reported_at is what keeps the server among the fresh ones on the
        // operator page.
        s.exec(
            "INSERT INTO room_servers (name, address, port, rooms, players, capacity, reported_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (name) DO UPDATE SET address = "
            "excluded.address, port = excluded.port, rooms = excluded.rooms, players = "
            "excluded.players, capacity = excluded.capacity, reported_at = excluded.reported_at",
            {name, address, port, rooms, players, capacity, now});
    });
    Json out;
    out.beginObject();
    out.field("action", "report");
    // Tells the server how old its report may become before it counts as gone, so it can report
    // often enough.
    out.field("stale", int64_t{m_service.settings().roomServerStaleSeconds});
    return Ok(out);
}

WebService::Answer RoomLink::logon(const FormBody& form, const std::string& address,
                                   const int64_t now) {
    const Params p(form);
    const int64_t userId = p.userId("userid");
    const std::string digest = p.digest("password");
    // The player's own address when the room server passes it on, so that one
    // player's failures do not pause the whole room server.
    const std::string peer = p.textOr("peer", 64, address);
    // The result is not looked at, so a refused credential has to arrive as an exception. It comes
    // before the read so that no player data is gathered without it.
    m_service.checkCredential(userId, digest, peer, now);
    return m_service.db().read([&](ISqlSession& s) {
        const UserRow u = LoadUser(s, userId);
        const SqlRows room = s.query("SELECT room_id FROM users WHERE id = ?", {userId});
        // 0 stands for no room and lies outside the match branch below.
        const int64_t roomId = room.empty() ? 0 : room[0].i64(0);
        Json out;
        out.beginObject();
        out.field("action", "logon");
        out.key("user").beginObject();
        out.field("id", u.id);
        out.field("nickname", u.nickname);
        out.field("gold", u.gold);
        out.field("gender", u.gender);
        out.field("face", u.faceId);
        out.field("faceVer", u.customFaceVer);
        out.field("vip", int64_t{u.vip(now) ? 1 : 0});
        out.field("experience", u.experience);
        out.field("total", u.totalCount);
        out.field("win", u.winCount);
        out.field("loveliness", u.loveliness);
        for (const int id : {kPropTimesCard2, kPropTimesCard4, kPropTimesCard8, kPropCardCounter})
            out.field("prop" + std::to_string(id), Holding(s, userId, id, now));
        out.endObject();
        out.field("room", roomId);
        // Room ids from kMatchRoomBase up carry the match id as the distance from that base. The
        // match row is per day, so a player with no row for today gets an answer without "match".
        if (roomId >= kMatchRoomBase) {
            const SqlRows m = s.query(
                "SELECT score, play_count, stamina, running FROM match_players WHERE match_id = ? "
                "AND day = ? AND user_id = ?",
                {roomId - kMatchRoomBase, DayOf(now), userId});
            if (!m.empty()) {
                out.key("match").beginObject();
                out.field("score", m[0].i64(0));
                out.field("plays", m[0].i64(1));
                out.field("stamina", m[0].i64(2));
                out.field("running", m[0].i64(3));
                out.endObject();
            }
        }
        return Ok(out);
    });
}

// The whole hand or nothing: the hand row (once, by its key), every player's
// coins and records, his tasks, the props he used, his match score.
WebService::Answer RoomLink::hand(const FormBody& form, const int64_t now) {
    const Params p(form);
    const std::string key = p.text("hand", 80);
    const std::string server = p.text("server", 64);
    const int64_t roomId = p.integer("room", 0, 1'000'000);
    const int64_t cell = p.integer("cell", 0, kMaxGrantCount);
    const int64_t revenue = p.integer("revenue", 0, kMaxHolding);
    const std::string players = p.text("players", 512);
    const std::string props = p.textOr("props", 256, "");
    const std::string summary = p.textOr("summary", 512, "");
    if (key.empty()) throw BadRequest("parameter hand empty");
    std::vector<HandLine> lines;
    for (const std::string& text : Split(players, ';')) {
        HandLine line;
        // The size is tested before the push, so a fourth line is refused.
        if (!ParseLine(text, line) || lines.size() >= kMaxPlayers)
            throw BadRequest("parameter players malformed");
        lines.push_back(line);
    }
    // "userid:prop:count,..."
    struct Used {
        int64_t userId, propId, count;
    };
    std::vector<Used> used;
    for (const std::string& text : Split(props, ',')) {
        const std::vector<std::string> f = Split(text, ':');
        if (f.size() != 3 || used.size() >= 12) throw BadRequest("parameter props malformed");
        used.push_back(
            {std::atoll(f[0].c_str()), std::atoll(f[1].c_str()), std::atoll(f[2].c_str())});
        // atoll gives 0 for text that is no number, so a malformed count is refused here as well.
        if (used.back().count < 1 || used.back().count > 100) throw BadRequest("props count");
    }
    Json out;
    m_service.db().write([&](ISqlSession& s) {
        // Starts the answer afresh inside the write, so that running this function again would not
        // append to an earlier attempt.
        out.reset();
        out.beginObject();
        out.field("action", "hand");
        // Must come before any coins move: when the key exists already, DO NOTHING returns no row,
        // and that is how a repeated call is recognised.
        const SqlRows made = s.query(
            "INSERT INTO hands (hand_key, server, room_id, cell_score, revenue, played_at, "
            "summary) "
            "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (hand_key) DO NOTHING RETURNING id",
            {key, server, roomId, cell, revenue, now, summary});
        if (made.empty()) {
            out.field("duplicate", true);  // recorded before: nothing changes twice
            return;
        }
        const int64_t handId = made[0].i64(0);
        const int64_t week = WeekStart(now);
        out.key("gold").beginObject();
        for (const HandLine& l : lines) {
            s.exec(
                "INSERT INTO hand_players (hand_id, user_id, chair, score, revenue, props) VALUES "
                "(?, ?, ?, ?, ?, '')",
                {handId, l.userId, l.chair, l.score, l.revenue});
            if (l.userId == 0) continue;  // a robot
            UserRow u;
            // The hand row and perhaps other players' coins are written by now, so the rule of all
            // or nothing depends on write() undoing them when this throws.
            if (!FindUser(s, l.userId, u))
                throw Refusal("unknown player " + std::to_string(l.userId));
            // With 100 coins a score of -100 passes and leaves 0, while -150 refuses the whole
            // hand.
            if (u.gold + l.score < 0)
                throw Refusal("player " + std::to_string(l.userId) + " would owe coins");
            // The right-hand sides see the old row, so the week test still compares the stored
            // week_start: in the same week 4 becomes 5, in a new week the count restarts at 1. A
            // win gives 10 experience, anything else 2. The values must follow the order of the
            // question marks, which is why some are passed twice.
            s.exec(
                "UPDATE users SET gold = gold + ?, total_count = total_count + 1, win_count = "
                "win_count + ?, week_count = (CASE WHEN week_start = ? THEN week_count ELSE 0 END) "
                "+ 1, week_start = ?, experience = experience + ?, max_win_score = (CASE WHEN ? > "
                "max_win_score THEN ? ELSE max_win_score END), max_multiple = (CASE WHEN ? > "
                "max_multiple THEN ? ELSE max_multiple END) WHERE id = ?",
                {l.score, l.won, week, week, int64_t{l.won ? 10 : 2}, l.score, l.score, l.multiple,
                 l.multiple, l.userId});
            CountTaskProgress(s, l.userId, {l.won != 0, l.landlord != 0, l.bombs}, now);
            if (roomId >= kMatchRoomBase) {
                // Only gains count for the match: a score of 50 adds 50, one of -50 changes
                // nothing. A hand not won costs one stamina, never below 0. If no running row
                // exists for today, nothing is updated and no error arises.
                s.exec(
                    "UPDATE match_players SET score = score + (CASE WHEN ? > 0 THEN ? ELSE 0 END), "
                    "play_count = play_count + 1, stamina = (CASE WHEN ? = 0 AND stamina > 0 THEN "
                    "stamina - 1 ELSE stamina END) WHERE match_id = ? AND day = ? AND user_id = ? "
                    "AND running = 1",
                    {l.score, l.score, l.won, roomId - kMatchRoomBase, DayOf(now), l.userId});
            }
            // Worked out from the coins read before the update, which saves a second query; it
            // equals the sum just stored.
            out.field(std::to_string(l.userId), u.gold + l.score);
        }
        out.endObject();
        for (const Used& x : used) {
            // A prop the player no longer holds is not taken twice; what he holds is.
            const int64_t held = Holding(s, x.userId, static_cast<int>(x.propId), now);
            const int64_t take = held < x.count ? held : x.count;
            // With 2 held and 5 reported, 2 are taken; with none held the hand still stands. Timed
            // props are skipped, as they run out by time and not by use.
            if (take > 0 && !IsTimedProp(static_cast<int>(x.propId)))
                TakeProp(s, x.userId, static_cast<int>(x.propId), take);
        }
        out.field("handid", handId);
    });
    return Ok(out);
}

}  // namespace op
