// Room lists and room entry: the room server's address, the room's limits, and
// the bankruptcy relief of the lowest room.

#include "Actions/Common.h"
#include "Actions/RoomDirectory.h"
#include "Web/WebService.h"

namespace op {

namespace {

// Both constants are bits of rooms.server_type and are tested with &, so a room stored with 10 (2
// + 8) shows up for either bit.
constexpr int64_t kGoldRoom = 2;
constexpr int64_t kTrainingRoom = 8;

// An id of 0 means no room was found: FindRoom and QuickStart start from a default Room and refuse
// when the id is still 0.
struct Room {
    // A max of 0 or less means the room has no upper gold limit, as QuickStart reads it.
    int64_t id = 0, kind = 0, type = 0, serverType = 0, cell = 0, min = 0, max = 0;
    std::string name;
};

// The rooms come lowest room_type first, and QuickStart depends on that order: it takes the front
// as the lowest room and lets later rows override earlier ones.
std::vector<Room> Rooms(ISqlSession& s, const int64_t kind, const int64_t serverBit) {
    std::vector<Room> out;
    for (const SqlRow& r :
         s.query("SELECT id, kind, room_type, server_type, cell_score, min_score, max_score, name "
                 "FROM rooms WHERE kind = ? ORDER BY room_type, id",
                 {kind})) {
        if ((r.i64(3) & serverBit) == 0) continue;
        // The values are placed by position, so the SELECT list, this list and the member order of
        // Room must change together.
        out.push_back(
            {r.i64(0), r.i64(1), r.i64(2), r.i64(3), r.i64(4), r.i64(5), r.i64(6), r.text(7)});
    }
    return out;
}

// gold is what was granted just now, leftTime the seconds still to wait, and count the reliefs
// used today, including one just granted.
struct Relief {
    int64_t gold = 0, leftTime = 0, count = 0;
};

// The relief a player short of gold gets in the lowest gold room: a few a day,
// some minutes apart. With grant set it is given now (inside the transaction).
Relief OfferRelief(ActionCtx& c, ISqlSession& s, const int64_t userId, const Room& room,
                   const bool grant) {
    Relief r;
    const SqlRows u = s.query(
        "SELECT gold, relief_day, relief_count, relief_at FROM users WHERE id = ?", {userId});
    // An unknown user gets an all-zero answer and no refusal, so the public room list works
    // without a player.
    if (u.empty()) return r;
    const int64_t today = DayOf(c.now);
    // relief_count belongs to relief_day. On a later day it reads as 0 with no write, and the
    // stored count is replaced at the next grant.
    r.count = u[0].i64(1) == today ? u[0].i64(2) : 0;
    // The count is set before this test, so the client sees how many reliefs were used even for
    // rooms that give none.
    if (room.type != 1 || (room.serverType & kGoldRoom) == 0 || u[0].i64(0) >= room.min) return r;
    if (r.count >= c.cfg.reliefPerDay) return r;
    // With relief_at 1000, an interval of 300 and now 1200, 100 seconds are left. The wait ignores
    // the day change, so a relief taken just before midnight still delays the next one.
    const int64_t left = u[0].i64(3) + c.cfg.reliefIntervalSeconds - c.now;
    if (left > 0) {
        r.leftTime = left;
        return r;
    }
    // A relief that is due but not granted shows gold 0 and leftTime 0.
    if (!grant) return r;
    // The new count is written as an absolute value from the row read above, so the read and this
    // update must share one transaction.
    s.exec(
        "UPDATE users SET gold = gold + ?, relief_day = ?, relief_count = ?, relief_at = ? WHERE "
        "id = ?",
        {c.cfg.reliefGold, today, r.count + 1, c.now, userId});
    r.gold = c.cfg.reliefGold;
    r.count += 1;
    return r;
}

// The caller must have an object open, as the fields are added straight into it.
void WriteRelief(ActionCtx& c, const Relief& r) {
    c.out.field("relief", r.gold);
    c.out.field("lefttime", r.leftTime);
    c.out.field("ReliefCount", r.count);
    c.out.field("MaxReliefCount", int64_t{c.cfg.reliefPerDay});
}

// The answer of a room entry: where to connect and the room's rules.
void WriteEntry(ActionCtx& c, ISqlSession& s, const int64_t userId, const Room& room,
                const bool grantRelief) {
    // The server is picked first, so a room that no server can take is refused before relief is
    // given or room_id changes.
    const RoomServer server = PickRoomServer(s, c.cfg, room.id, c.now);
    const Relief relief = OfferRelief(c, s, userId, room, grantRelief);
    // room_id is recorded under the same condition as relief: without a checked digest the user id
    // is just a number the client sent.
    if (grantRelief) s.exec("UPDATE users SET room_id = ? WHERE id = ?", {room.id, userId});
    c.out.key("info").beginObject();
    c.out.field("ip", server.address);
    c.out.field("port", std::to_string(server.port));
    c.out.field("minscore", room.min);
    c.out.field("maxscore", room.max);
    c.out.field("roomtype", room.type);
    c.out.field("servertype", room.serverType);
    c.out.field("nolaizi", room.kind);
    c.out.field("score", room.cell);
    WriteRelief(c, relief);
    c.out.endObject();
}

// Room entry may carry the player's digest; relief (a change of coins) is given
// only when it is there and valid.
bool CheckedOptional(ActionCtx& c, const int64_t userId) {
    if (!c.p.has("password")) return false;
    // The result is not looked at, so a wrong digest has to leave by an exception; returning
    // normally counts as checked.
    c.service.checkCredential(userId, c.p.digest("password"), c.address, c.now);
    return true;
}

void ServerList(ActionCtx& c) {
    const int64_t kind = c.p.integer("nolaizi", 0, 9);
    // The user id is optional here and serves just to fill in the relief fields of each room.
    const int64_t userId = c.p.integerOr("userid", 0, 0, INT32_MAX);
    ISqlSession& s = c.db();
    c.out.key("info").beginArray();
    for (const Room& room : Rooms(s, kind, kGoldRoom)) {
        const RoomServer server = FindRoomServer(s, c.cfg, room.id, c.now);
        c.out.beginObject();
        c.out.field("nolaizi", room.kind);
        c.out.field("name", room.name);
        c.out.field("onlines", RoomPlayers(s, c.cfg, room.id, c.now));
        c.out.field("score", room.cell);
        c.out.field("scorelimit", room.min);
        c.out.field("maxscore", room.max);
        c.out.field("ip", server.address);
        c.out.field("port", std::to_string(server.port));
        c.out.field("servertype", room.serverType);
        c.out.field("roomtype", room.type);
        c.out.field("minscore", room.min);
        // Grant is false, so listing the rooms reports the waiting time and count without paying
        // out.
        WriteRelief(c, OfferRelief(c, s, userId, room, false));
        c.out.endObject();
    }
    c.out.endArray();
}

// The common last step of the three entry actions. It needs a writing transaction even for an
// unchecked player, because PickRoomServer counts the player on the server.
void Enter(ActionCtx& c, const Room& room, const int64_t userId, const bool checked) {
    c.transact(true, [&](ISqlSession& s) {
        UserRow u;
        if (!FindUser(s, userId, u)) throw Refusal("用户不存在");
        WriteEntry(c, s, userId, room, checked);
    });
}

Room FindRoom(ActionCtx& c, const int64_t kind, const int64_t type, const int64_t bit) {
    Room found;
    c.database.read([&](ISqlSession& s) {
        for (const Room& r : Rooms(s, kind, bit)) {
            // The loop does not stop at a match, so among rooms of the same type the one with the
            // highest id wins.
            if (r.type == type) found = r;
        }
    });
    if (found.id == 0) throw Refusal("房间不存在");
    return found;
}

void ServerIp(ActionCtx& c) {
    const int64_t userId = c.p.userId("userid");
    const int64_t kind = c.p.integer("nolaizi", 0, 9);
    const int64_t type = c.p.integer("type", 1, 99);
    const Room room = FindRoom(c, kind, type, kGoldRoom);
    // The digest is checked while the arguments are evaluated, before Enter opens its transaction.
    Enter(c, room, userId, CheckedOptional(c, userId));
}

// The best room for the player's gold: the highest one whose limits hold it, or
// the lowest one (where relief is given) when the gold is short of every room.
void QuickStart(ActionCtx& c) {
    const int64_t userId = c.p.userId("userid");
    const int64_t kind = c.p.integer("nolaizi", 0, 9);
    c.p.textOr("score", 24, "");  // the client's own gold text; the database is what counts
    Room best;
    c.database.read([&](ISqlSession& s) {
        const UserRow u = LoadUser(s, userId);
        const std::vector<Room> rooms = Rooms(s, kind, kGoldRoom);
        // Leaving here keeps best.id at 0, which becomes the refusal below.
        if (rooms.empty()) return;
        best = rooms.front();
        for (const Room& r : rooms) {
            // Later matches replace earlier ones. With rooms of 1000 to 50000 and 20000 upwards,
            // 30000 gold fits both and gets the second; 500 fits neither and keeps the front room.
            if (u.gold >= r.min && (r.max <= 0 || u.gold <= r.max)) best = r;
        }
    });
    if (best.id == 0) throw Refusal("房间不存在");
    Enter(c, best, userId, CheckedOptional(c, userId));
}

void EducateIp(ActionCtx& c) {
    const int64_t userId = c.p.userId("userid");
    const Room room = FindRoom(c, 0, 1, kTrainingRoom);
    // Training entry passes false, so it gives no relief and leaves room_id alone, though the
    // player is still counted on the server.
    Enter(c, room, userId, false);
}

void EnterRoom(ActionCtx& c) {
    // The parameter is checked for range and its value dropped; the action adds no fields of its
    // own.
    c.p.integerOr("userid", 0, 0, INT32_MAX);
}

void MatchList(ActionCtx& c) {
    c.out.key("info").beginArray();
    for (const SqlRow& r : c.db().query(
             "SELECT id, name, server_type, room_type, kind, score_limit, max_score, cell_score "
             "FROM matches ORDER BY id")) {
        c.out.beginObject();
        c.out.field("id", r.i64(0));
        c.out.field("name", r.text(1));
        // Matches share the room numbering, so match 3 is counted as room 1003.
        c.out.field("onlines", RoomPlayers(c.db(), c.cfg, kMatchRoomBase + r.i64(0), c.now));
        c.out.field("type", r.i64(2));
        c.out.field("roomtype", r.i64(3));
        c.out.field("kind", r.i64(4));
        c.out.field("scorelimit", r.i64(5));
        c.out.field("maxscore", r.i64(6));
        c.out.field("score", r.i64(7));
        c.out.field("nolaizi", r.i64(4));
        c.out.endObject();
    }
    c.out.endArray();
}

}  // namespace

void RegisterRoomActions(ActionTable& t) {
    // The Custom actions check the player themselves and open their own reads and transactions
    // through c.database and c.transact.
    t["get_servers"] = {Access::Public, false, ServerList};
    t["get_server_ip"] = {Access::Custom, false, ServerIp};
    t["quick_start_game"] = {Access::Custom, false, QuickStart};
    t["get_educate_ip"] = {Access::Custom, false, EducateIp};
    t["enter_room"] = {Access::Public, false, EnterRoom};
    t["get_match_list"] = {Access::Public, false, MatchList};
}

}  // namespace op
