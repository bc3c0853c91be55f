#pragma once
// Appends descriptors (size, kind, data) behind the fixed part of a record.
// A descriptor goes in only when it fits whole into the buffer; otherwise it is left out.

#include <cstdint>

class CSendPacketHelper {
public:
    // pcbBuffer: where the descriptors start; wBufferSize: the room from there on.
    CSendPacketHelper(void* pcbBuffer, uint16_t wBufferSize);

    // One descriptor; absent data (null or size 0) is skipped. True when appended.
    bool AddPacket(const void* pData, uint16_t wDataSize, uint16_t wDataType);
    // An array of items of one size and kind as one descriptor of count × item size.
    bool AddPacketArray(const void* pItems, uint16_t wItemSize, uint16_t wItemCount,
                        uint16_t wDataType);
    // Bytes written so far.
    uint16_t GetDataSize() const { return m_wDataSize; }

private:
    uint8_t* m_pcbBuffer;
    uint16_t m_wBufferSize;
    uint16_t m_wDataSize = 0;
};
