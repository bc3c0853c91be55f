/*
 * Adapts the game module to the room's interface. RectifyServiceOption stores the room's option,
 * corrects its scores and loads the configuration; the create calls build objects through the
 * module hooks and return the interface asked for. The option is kept by pointer and changed in
 * place, so it must outlive its use here. Hooks are looked up on each call and may be null.
 */
#include "Server/CGameServiceManager.h"

#include "Server/GameModuleFactory.h"
#include "Server/UserRecords.h"

namespace {

// The object queried for the id; an object that does not answer it is released.
void* QueryOrRelease(IUnknownEx* const pObject, const _GUID& guid, const uint32_t dwQueryVer) {
    if (pObject == nullptr) return nullptr;
    void* const pAnswer = pObject->QueryInterface(guid, dwQueryVer);
    // The caller receives only null and could not release the object itself.
    if (pAnswer == nullptr) pObject->Release();
    return pAnswer;
}

}  // namespace

CGameServiceManager::CGameServiceManager() {
    m_GameServiceAttrib.wKindID = kKindID;
    m_GameServiceAttrib.wChairCount = kChairCount;
    m_GameServiceAttrib.cbAttribFlags = 0;
    CopyTextField(m_GameServiceAttrib.szGameName, kGameName);
}

void* CGameServiceManager::QueryInterface(const _GUID& guid, const uint32_t) {
    // The cast comes before the conversion to void*, so the caller can cast back to exactly the
    // interface it asked for.
    if (guid == IID_IGameServiceManager) return static_cast<IGameServiceManager*>(this);
    if (guid == IID_IUnknownEx) return static_cast<IUnknownEx*>(this);
    return nullptr;
}

void CGameServiceManager::GetGameServiceAttrib(tagGameServiceAttrib& GameServiceAttrib) {
    GameServiceAttrib = m_GameServiceAttrib;
}

bool CGameServiceManager::RectifyServiceOption(tagGameServiceOption* const pGameServiceOption) {
    if (pGameServiceOption == nullptr) return false;
    m_pGameServiceOption = pGameServiceOption;
    if (pGameServiceOption->lCellScore < 1) pGameServiceOption->lCellScore = 1;
    // Needs the stored pointer, and runs before the minimum score is derived because the hook is
    // given the option itself.
    ReloadGameConfig();

    const game_module::tagGameModuleHooks& hooks = game_module::Hooks();
    if ((pGameServiceOption->wServiceType & SERVICE_TYPE_GOLD) != 0) {
        const int64_t lMultiple =
            hooks.pfnGetRoomMultiple != nullptr ? hooks.pfnGetRoomMultiple() : 1;
        // Computed in 64 bits and capped at INT32_MAX. Cell score 100 and multiple 15 raise a
        // lower minimum to 1500; a higher one stays.
        const int64_t lMinScore = int64_t{pGameServiceOption->lCellScore} * lMultiple;
        if (pGameServiceOption->lMinScore < lMinScore)
            pGameServiceOption->lMinScore =
                lMinScore > INT32_MAX ? INT32_MAX : static_cast<int32_t>(lMinScore);
    }
    if (hooks.pfnLoadLandCard != nullptr) hooks.pfnLoadLandCard();
    return true;
}

void* CGameServiceManager::CreateTableFrameSink(const _GUID& guid, const uint32_t dwQueryVer) {
    const game_module::tagGameModuleHooks& hooks = game_module::Hooks();
    if (hooks.pfnCreateTableGame == nullptr) return nullptr;
    return QueryOrRelease(hooks.pfnCreateTableGame(), guid, dwQueryVer);
}

void* CGameServiceManager::CreateAndroidUserItemSink(const _GUID& guid, const uint32_t dwQueryVer) {
    const game_module::tagGameModuleHooks& hooks = game_module::Hooks();
    if (hooks.pfnCreateRobotAgent == nullptr) return nullptr;
    return QueryOrRelease(hooks.pfnCreateRobotAgent(), guid, dwQueryVer);
}

// False until RectifyServiceOption has stored an option.
bool CGameServiceManager::ReloadGameConfig() {
    const game_module::tagGameModuleHooks& hooks = game_module::Hooks();
    if (hooks.pfnReadServerConfig == nullptr || m_pGameServiceOption == nullptr) return false;
    return hooks.pfnReadServerConfig(m_pGameServiceOption);
}
