#pragma once
// Reads the descriptors behind the fixed part of a record. The list ends at a descriptor
// of kind 0, at the end of the data, or at a descriptor that would run past the end.

#include <cstdint>

#include "Network/RoomRecords.h"

class CRecvPacketHelper {
public:
    // pcbBuffer: where the descriptors start; wBufferSize: the bytes from there on.
    CRecvPacketHelper(const void* pcbBuffer, uint16_t wBufferSize);

    // The next descriptor's data (its head in describe), or null at the end of the list.
    const void* GetData(tagDataDescribe& describe);

private:
    const uint8_t* m_pcbBuffer;
    uint16_t m_wBufferSize;
    uint16_t m_wDataPos = 0;
    bool m_bEnded = false;
};
