#include "Actions/RoomDirectory.h"

#include "Service/Grants.h"
#include "Web/Params.h"

namespace op {

namespace {

// "room:players,..." as a room server reports it; an empty list serves every room.
bool Serves(const std::string& rooms, const int64_t roomId, int64_t& players) {
    players = 0;
    if (rooms.empty()) return true;
    GrantList list;
    if (!ParseGrants(rooms, list)) return false;
    for (const Grant& g : list) {
        if (g.propId == roomId) {
            players = g.count - 1;  // reported as players + 1, so that an empty room is listed
            return true;
        }
    }
    return false;
}

}  // namespace

RoomServer FindRoomServer(ISqlSession& s, const ServiceSettings& cfg, const int64_t roomId,
                          const int64_t now) {
    RoomServer best;
    double bestLoad = 2.0;
    for (const SqlRow& r :
         s.query("SELECT name, address, port, rooms, players, capacity FROM room_servers WHERE "
                 "reported_at >= ? ORDER BY name",
                 {now - cfg.roomServerStaleSeconds})) {
        int64_t inRoom = 0;
        if (!Serves(r.text(3), roomId, inRoom)) continue;
        const int64_t capacity = r.i64(5) > 0 ? r.i64(5) : 1;
        const double load = static_cast<double>(r.i64(4)) / static_cast<double>(capacity);
        if (load >= 1.0 || load >= bestLoad) continue;
        bestLoad = load;
        best = {r.text(0), r.text(1), r.i64(2)};
    }
    if (!best.address.empty()) return best;
    if (!cfg.roomAddress.empty() && cfg.roomPort > 0) return {"", cfg.roomAddress, cfg.roomPort};
    throw Refusal("暂无可用的游戏服务器，请稍后再试");
}

RoomServer PickRoomServer(ISqlSession& s, const ServiceSettings& cfg, const int64_t roomId,
                          const int64_t now) {
    const RoomServer best = FindRoomServer(s, cfg, roomId, now);
    // Counted at once, so that players arriving together before the server's next report
    // spread over the servers; the report puts in the true count.
    if (!best.name.empty())
        s.exec("UPDATE room_servers SET players = players + 1 WHERE name = ?", {best.name});
    return best;
}

int64_t RoomPlayers(ISqlSession& s, const ServiceSettings& cfg, const int64_t roomId,
                    const int64_t now) {
    int64_t total = 0;
    for (const SqlRow& r : s.query("SELECT rooms FROM room_servers WHERE reported_at >= ?",
                                   {now - cfg.roomServerStaleSeconds})) {
        int64_t inRoom = 0;
        if (Serves(r.text(0), roomId, inRoom)) total += inRoom;
    }
    return total;
}

}  // namespace op
