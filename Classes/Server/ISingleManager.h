/*
 * Carries data by socket id in one part, two parts or as a batch, closes sockets by id, and runs
 * timers that are set and killed by timer id.
 */
#pragma once
// The in-process transport and timer source of the local service.

#include "Server/IUnknownEx.h"
#include "Server/UserRecords.h"

class ISingleManager : public IUnknownEx {
public:
    virtual bool SendData(uint32_t dwSocketID, uint16_t wMainCmdID, uint16_t wSubCmdID) = 0;
    virtual bool SendData(uint32_t dwSocketID, uint16_t wMainCmdID, uint16_t wSubCmdID,
                          const void* pData, uint16_t wDataSize) = 0;
    // Each size fits 16 bits but the sum may not: 40000 and 30000 make 70000, which stored in a
    // uint16_t becomes 4464. Add them in a wider type.
    virtual bool SendData(uint32_t dwSocketID, uint16_t wMainCmdID, uint16_t wSubCmdID,
                          const void* pData1, uint16_t wDataSize1, const void* pData2,
                          uint16_t wDataSize2) = 0;
    // Takes no socket id, so a caller cannot single out one connection with it.
    virtual bool SendDataBatch(uint16_t wMainCmdID, uint16_t wSubCmdID, const void* pData,
                               uint16_t wDataSize) = 0;
    virtual bool CloseSocket(uint32_t dwSocketID) = 0;
    virtual bool ShutDownSocket(uint32_t dwSocketID) = 0;
    // A repeat count of 0 is refused.
    virtual bool SetTimer(uint32_t dwTimerID, uint32_t dwElapse, uint32_t dwRepeat,
                          uint32_t dwBindParameter) = 0;
    virtual bool KillTimer(uint32_t dwTimerID) = 0;
    virtual bool KillAllTimer() = 0;
    // Gives a robot a name, gender and face.
    virtual void RandAndroidInfo(tagServerUserData* pUserData) = 0;

protected:
    ~ISingleManager() = default;
};

ZEVAD_DECLARE_INTERFACE_ID(ISingleManager, 0xe4d80a57, 0x69f3, 0x4b2c, 0x8e, 0x17, 0xa4, 0x5b, 0x3c,
                           0x90, 0x6f, 0x0b);
