#include "Server/GameModuleFactory.h"

#include <new>

#include "Server/CAndroidUserItemSink.h"
#include "Server/CServerLogic.h"
#include "Server/CTableFrameSink.h"

namespace game_module {
namespace {

IUnknownEx* MakeTableGame() {
    CTableFrameSink* const pGame = new (std::nothrow) CTableFrameSink();
    return pGame == nullptr ? nullptr
                            : static_cast<IUnknownEx*>(static_cast<ITableFrameSink*>(pGame));
}

IUnknownEx* MakeRobotAgent() {
    CAndroidUserItemSink* const pAgent = new (std::nothrow) CAndroidUserItemSink();
    return pAgent == nullptr ? nullptr
                             : static_cast<IUnknownEx*>(static_cast<IAndroidUserItemSink*>(pAgent));
}

bool ReadServerConfig(tagGameServiceOption* const pOption) {
    return pOption != nullptr && CTableFrameSink::ReadServerConfig(pOption);
}

uint8_t RoomMultiple() { return CTableFrameSink::m_RoomConfig[2]; }

tagGameModuleHooks& Current() {
    static tagGameModuleHooks hooks = DefaultHooks();
    return hooks;
}

}  // namespace

tagGameModuleHooks DefaultHooks() {
    tagGameModuleHooks hooks{};
    hooks.pfnCreateTableGame = &MakeTableGame;
    hooks.pfnCreateRobotAgent = &MakeRobotAgent;
    hooks.pfnReadServerConfig = &ReadServerConfig;
    hooks.pfnGetRoomMultiple = &RoomMultiple;
    hooks.pfnLoadLandCard = &CServerLogic::LoadLandCard;
    return hooks;
}

const tagGameModuleHooks& Hooks() { return Current(); }

void SetHooks(const tagGameModuleHooks& hooks) { Current() = hooks; }

void ResetHooks() { Current() = DefaultHooks(); }

}  // namespace game_module
