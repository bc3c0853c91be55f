#pragma once
// How the game module reaches the table game and the robot seat agent without
// naming their classes: a small set of hooks. The defaults create the real
// classes when they are part of the build; tests replace them with doubles.

#include <cstdint>

#include "Server/IUnknownEx.h"
#include "Server/ServiceRecords.h"

namespace game_module {

struct tagGameModuleHooks {
    // A new table game (its ITableFrameSink as IUnknownEx), or null.
    IUnknownEx* (*pfnCreateTableGame)() = nullptr;
    // A new robot seat agent (its IAndroidUserItemSink as IUnknownEx), or null.
    IUnknownEx* (*pfnCreateRobotAgent)() = nullptr;
    // The table game re-reads its room configuration; false when there is none.
    bool (*pfnReadServerConfig)(tagGameServiceOption* pOption) = nullptr;
    // The room multiple of the table game's configuration (1 when unknown).
    uint8_t (*pfnGetRoomMultiple)() = nullptr;
    // Prepares the dealing data.
    void (*pfnLoadLandCard)() = nullptr;
};

// The hooks of the real classes present in this build (null entries for absent ones).
tagGameModuleHooks DefaultHooks();
// The hooks in use.
const tagGameModuleHooks& Hooks();
void SetHooks(const tagGameModuleHooks& hooks);
// Back to DefaultHooks().
void ResetHooks();

}  // namespace game_module
