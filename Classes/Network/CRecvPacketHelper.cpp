/*
 * Walks a packed run of descriptors in the caller's buffer, one per GetData call, and hands out
 * pointers into that buffer rather than copies. Once the list has ended, each later call returns
 * null too.
 */
#include "Network/CRecvPacketHelper.h"

#include <cstring>

CRecvPacketHelper::CRecvPacketHelper(const void* const pcbBuffer, const uint16_t wBufferSize)
    : m_pcbBuffer(static_cast<const uint8_t*>(pcbBuffer)),
      m_wBufferSize(pcbBuffer == nullptr ? 0 : wBufferSize) {}

const void* CRecvPacketHelper::GetData(tagDataDescribe& describe) {
    describe = tagDataDescribe{0, DTP_NULL};
    if (m_bEnded) return nullptr;
    const uint32_t dwLeft = m_wBufferSize - m_wDataPos;
    if (dwLeft < sizeof(tagDataDescribe)) {
        m_bEnded = true;
        return nullptr;
    }
    tagDataDescribe head;
    std::memcpy(&head, m_pcbBuffer + m_wDataPos, sizeof(head));
    // The check above keeps this subtraction from wrapping. Data that exactly fills the rest is
    // still accepted.
    if (head.wDataDescribe == DTP_NULL || head.wDataSize > dwLeft - sizeof(tagDataDescribe)) {
        m_bEnded = true;
        return nullptr;
    }
    const uint8_t* const pData = m_pcbBuffer + m_wDataPos + sizeof(tagDataDescribe);
    m_wDataPos = static_cast<uint16_t>(m_wDataPos + sizeof(tagDataDescribe) + head.wDataSize);
    describe = head;
    return pData;
}
