#pragma once
// The orders in which a room sends its records on a logon and on a seating.

#include <cstddef>
#include <cstdint>
#include <span>

#include "Network/RoomCommands.h"

namespace room {

struct tagRoomCommand {
    uint16_t wMainCmdID;
    uint16_t wSubCmdID;
    bool operator==(const tagRoomCommand&) const = default;
};

struct tagOrderStep {
    tagRoomCommand command;
    bool bRepeated;  // zero or more times
};

// Logon: success with the user id, room description, its end, the user's own record, the
// records of the users at his table, card-tool count, logon finished.
inline constexpr tagOrderStep LOGON_ORDER[] = {
    {{MAIN_LOGON, SUB_GR_LOGON_SUCCESS}, false},
    {{MAIN_SERVER_INFO, SUB_GR_SERVER_INFO}, false},
    {{MAIN_SERVER_INFO, SUB_GR_CONFIG_FINISH}, false},
    {{MAIN_USER, SUB_GR_USER_COME}, false},
    {{MAIN_USER, SUB_GR_USER_COME}, true},
    {{MAIN_USER, SUB_GR_UPDATE_CARDS_TOOL}, false},
    {{MAIN_LOGON, SUB_GR_LOGON_FINISH}, false},
};

// Seating, as one user at the table sees it: the records exchanged between the newcomer and
// the others, table status, the newcomer's status, the sat-down notice.
inline constexpr tagOrderStep SEATING_ORDER[] = {
    {{MAIN_USER, SUB_GR_USER_COME}, true},
    {{MAIN_TABLE_STATUS, SUB_GR_TABLE_STATUS}, false},
    {{MAIN_USER, SUB_GR_USER_STATUS}, false},
    {{MAIN_USER, SUB_GR_USER_FIRST_SIT}, false},
};

// True when the commands follow the steps exactly (a repeated step matches greedily).
constexpr bool FollowsOrder(const std::span<const tagOrderStep> steps,
                            const std::span<const tagRoomCommand> commands) {
    size_t i = 0;
    for (const tagOrderStep& step : steps) {
        if (step.bRepeated) {
            while (i < commands.size() && commands[i] == step.command) ++i;
        } else {
            if (i >= commands.size() || !(commands[i] == step.command)) return false;
            ++i;
        }
    }
    return i == commands.size();
}

}  // namespace room
