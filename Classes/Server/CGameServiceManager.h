#pragma once
// The game module of the local room: describes the game, checks the room option
// and creates the table games and the robot seat agents (through the hooks of
// GameModuleFactory.h). Its owner deletes it; Release does nothing.

#include "Server/IGameServiceManager.h"

class CGameServiceManager : public IGameServiceManager {
public:
    CGameServiceManager();
    CGameServiceManager(const CGameServiceManager&) = delete;
    CGameServiceManager& operator=(const CGameServiceManager&) = delete;

    void Release() override {}
    void* QueryInterface(const _GUID& guid, uint32_t dwQueryVer) override;

    void GetGameServiceAttrib(tagGameServiceAttrib& GameServiceAttrib) override;
    bool RectifyServiceOption(tagGameServiceOption* pGameServiceOption) override;
    void* CreateTableFrameSink(const _GUID& guid, uint32_t dwQueryVer) override;
    void* CreateAndroidUserItemSink(const _GUID& guid, uint32_t dwQueryVer) override;
    bool ReloadGameConfig() override;

    virtual ~CGameServiceManager() = default;
    virtual bool IsValid() { return true; }

    static constexpr uint16_t kKindID = 105;
    static constexpr uint16_t kChairCount = 3;
    static constexpr const char* kGameName = "zevad";

private:
    tagGameServiceAttrib m_GameServiceAttrib{};
    tagGameServiceOption* m_pGameServiceOption = nullptr;
};
