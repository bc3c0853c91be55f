/*
 * Declares the single call that carries a main and sub command with raw payload bytes to the
 * server on behalf of a socket id.
 */
#pragma once
// How robot user items send to the server.

#include "Server/IUnknownEx.h"

class IAndroidNetwork : public IUnknownEx {
public:
    virtual bool SendDataToServer(uint32_t dwSocketID, uint16_t wMainCmdID, uint16_t wSubCmdID,
                                  const void* pData, uint16_t wDataSize) = 0;

protected:
    ~IAndroidNetwork() = default;
};

ZEVAD_DECLARE_INTERFACE_ID(IAndroidNetwork, 0x7f05b2c8, 0x3d91, 0x46e4, 0x95, 0x6a, 0xc8, 0x31,
                           0x0f, 0xb7, 0x52, 0x0a);
