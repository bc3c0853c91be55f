#pragma once
// Which room server serves a room: the registered servers that still report,
// least loaded first, or the one the operator set when none has registered.

#include <cstdint>
#include <string>

#include "Store/ISqlSession.h"
#include "Web/ServiceSettings.h"

namespace op {

// Arena matches are rooms too, numbered from here.
constexpr int64_t kMatchRoomBase = 1000;

struct RoomServer {
    std::string name;
    std::string address;
    int64_t port = 0;
};

// Refusal when no server can take the room. Counts the player on the chosen server
// (the caller's transaction must be able to write).
RoomServer PickRoomServer(ISqlSession& s, const ServiceSettings& cfg, int64_t roomId, int64_t now);
// The same without counting anybody (room lists).
RoomServer FindRoomServer(ISqlSession& s, const ServiceSettings& cfg, int64_t roomId, int64_t now);
// Players the reporting servers count in the room.
int64_t RoomPlayers(ISqlSession& s, const ServiceSettings& cfg, int64_t roomId, int64_t now);

}  // namespace op
