#pragma once
// The game module: attributes, room option, factories of table games and robot agents.

#include "Server/IUnknownEx.h"
#include "Server/ServiceRecords.h"

class IGameServiceManager : public IUnknownEx {
public:
    virtual void GetGameServiceAttrib(tagGameServiceAttrib& GameServiceAttrib) = 0;
    // False for a null option.
    virtual bool RectifyServiceOption(tagGameServiceOption* pGameServiceOption) = 0;
    // A new table game queried for the id (null when it does not answer it).
    virtual void* CreateTableFrameSink(const _GUID& guid, uint32_t dwQueryVer) = 0;
    // A new robot seat agent queried for the id.
    virtual void* CreateAndroidUserItemSink(const _GUID& guid, uint32_t dwQueryVer) = 0;
    virtual bool ReloadGameConfig() { return false; }
    virtual uint32_t GetAndroidActionElapse() const { return 0; }

protected:
    ~IGameServiceManager() = default;
};

ZEVAD_DECLARE_INTERFACE_ID(IGameServiceManager, 0x0b7e4c25, 0x91d3, 0x4f7e, 0x86, 0x2a, 0x5c, 0x13,
                           0x9e, 0x07, 0xd4, 0x03);
