/*
 * Packs descriptors one after another into the caller's buffer, with m_wDataSize as both write
 * position and running total. A refused descriptor leaves buffer and total as they were, so a
 * smaller one may still follow.
 */
#include "Network/CSendPacketHelper.h"

#include <cstring>

#include "Network/RoomRecords.h"

CSendPacketHelper::CSendPacketHelper(void* const pcbBuffer, const uint16_t wBufferSize)
    : m_pcbBuffer(static_cast<uint8_t*>(pcbBuffer)),
      m_wBufferSize(pcbBuffer == nullptr ? 0 : wBufferSize) {}

bool CSendPacketHelper::AddPacket(const void* const pData, const uint16_t wDataSize,
                                  const uint16_t wDataType) {
    if (pData == nullptr || wDataSize == 0) return false;
    // Summed in 32 bits, so a large size cannot wrap past the room check.
    const uint32_t dwNeeded = m_wDataSize + sizeof(tagDataDescribe) + uint32_t{wDataSize};
    if (dwNeeded > m_wBufferSize) return false;
    const tagDataDescribe describe{wDataSize, wDataType};
    std::memcpy(m_pcbBuffer + m_wDataSize, &describe, sizeof(describe));
    std::memcpy(m_pcbBuffer + m_wDataSize + sizeof(describe), pData, wDataSize);
    m_wDataSize = static_cast<uint16_t>(dwNeeded);
    return true;
}

bool CSendPacketHelper::AddPacketArray(const void* const pItems, const uint16_t wItemSize,
                                       const uint16_t wItemCount, const uint16_t wDataType) {
    // 300 items of 300 bytes make 90000, which is refused; cut to 16 bits it would pass as 24464.
    const uint32_t dwSize = uint32_t{wItemSize} * wItemCount;
    if (dwSize > 0xFFFF) return false;
    return AddPacket(pItems, static_cast<uint16_t>(dwSize), wDataType);
}
