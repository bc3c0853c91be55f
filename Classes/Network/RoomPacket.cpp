/*
 * Turns room records into message bodies and back. The Make and Build functions fill a record from
 * plain values, and the Build ones return how many bytes to send, since a closing text travels
 * only as far as it is used. The Read functions test the body size, copy with memcpy and then
 * place the terminators. CopyText does the cutting on the sending side and ReadText on the
 * receiving side. The user record differs from the others: a fixed part is followed by
 * descriptors, which the two packet helpers write and walk. No state is kept between calls.
 */
#include "Network/RoomPacket.h"

#include <algorithm>

#include "Network/CRecvPacketHelper.h"
#include "Network/CSendPacketHelper.h"

namespace room {

// Counts first and copies afterwards, so a 40-byte text for a 33-byte field gives n = 32 and a
// terminator at index 32. The cut is by bytes and can fall inside a multi-byte character.
size_t CopyText(char* const pszDest, const size_t dwDestSize, const char* const pszSource) {
    if (pszDest == nullptr || dwDestSize == 0) return 0;
    size_t n = 0;
    if (pszSource != nullptr) {
        while (n + 1 < dwDestSize && pszSource[n] != '\0') ++n;
        std::memcpy(pszDest, pszSource, n);
    }
    // Bytes behind the terminator keep their old content, so a record sent at its full size has to
    // be zeroed before this call.
    pszDest[n] = '\0';
    return n;
}

// The text ends at the first zero, at the end of the data or one byte short of the output size, so
// a text without a terminator is accepted. An offset equal to the size is an empty text and
// returns true.
bool ReadText(const void* const pData, const size_t dwDataSize, const size_t dwOffset,
              char* const pszOut, const size_t dwOutSize) {
    if (pszOut == nullptr || dwOutSize == 0) return false;
    // Emptied before the data is checked, so the caller holds a valid empty string even when false
    // is returned.
    pszOut[0] = '\0';
    if (pData == nullptr || dwOffset > dwDataSize) return false;
    const char* const pszText = static_cast<const char*>(pData) + dwOffset;
    // Cannot wrap below zero, because an offset past the size was refused above.
    const size_t dwAvail = dwDataSize - dwOffset;
    size_t n = 0;
    while (n < dwAvail && n + 1 < dwOutSize && pszText[n] != '\0') ++n;
    std::memcpy(pszOut, pszText, n);
    pszOut[n] = '\0';
    return true;
}

CMD_GR_LogonByUserID MakeLogon(const uint8_t cbLogonFlag, const uint32_t dwVersionCode,
                               const uint32_t dwChannelCode, const uint32_t dwUserID,
                               const char* const pszPassword) {
    // Zeroed because the whole record is sent: the bytes behind a short password go out as zeros.
    CMD_GR_LogonByUserID logon{};
    logon.cbLogonFlag = cbLogonFlag;
    logon.dwVersionCode = dwVersionCode;
    logon.dwChannelCode = dwChannelCode;
    logon.dwUserID = dwUserID;
    CopyText(logon.szPassword, pszPassword);
    return logon;
}

bool ReadLogon(const void* const pData, const size_t dwDataSize, CMD_GR_LogonByUserID& out) {
    // A longer body is accepted and its tail ignored. On false, out is left as it was.
    if (pData == nullptr || dwDataSize < sizeof(CMD_GR_LogonByUserID)) return false;
    std::memcpy(&out, pData, sizeof(out));
    out.szPassword[LEN_PASSWORD - 1] = '\0';
    return true;
}

// Returns the bytes to send: password "abc" gives cbPassLen 3 and a size of 5 + 3 = 8. No password
// gives 5.
uint16_t BuildSitRequest(CMD_GR_UserSitReq& out, const uint16_t wTableID, const uint16_t wChairID,
                         const char* const pszPassword) {
    out = CMD_GR_UserSitReq{};
    out.wTableID = wTableID;
    out.wChairID = wChairID;
    // The password travels without its terminator; its length says where it ends.
    char szPass[LEN_TABLE_PASSWORD];
    // The cut leaves at most 32 characters, so the length fits cbPassLen and the copy stays inside
    // szTablePass.
    const size_t n = CopyText(szPass, pszPassword);
    std::memcpy(out.szTablePass, szPass, n);
    out.cbPassLen = static_cast<uint8_t>(n);
    return static_cast<uint16_t>(offsetof(CMD_GR_UserSitReq, szTablePass) + n);
}

bool ReadSitRequest(const void* const pData, const size_t dwDataSize, CMD_GR_UserSitReq& out) {
    constexpr size_t kFixed = offsetof(CMD_GR_UserSitReq, szTablePass);
    // The lower bound makes cbPassLen readable; the upper bound keeps the later memcpy inside out.
    if (pData == nullptr || dwDataSize < kFixed || dwDataSize > sizeof(CMD_GR_UserSitReq)) {
        return false;
    }
    const uint8_t cbPassLen =
        static_cast<const uint8_t*>(pData)[offsetof(CMD_GR_UserSitReq, cbPassLen)];
    if (dwDataSize != kFixed + cbPassLen) return false;
    // The body may be shorter than the struct, so the part it does not cover is zeroed first.
    out = CMD_GR_UserSitReq{};
    std::memcpy(&out, pData, dwDataSize);
    // A password that fills the whole field is cut to keep its terminator.
    out.szTablePass[cbPassLen < LEN_TABLE_PASSWORD ? cbPassLen : LEN_TABLE_PASSWORD - 1] = '\0';
    return true;
}

// The reserved bytes are sent too, so they are zeroed along with the rest.
CMD_GR_UserAutoSit MakeAutoSit(const uint16_t wTableID) {
    CMD_GR_UserAutoSit sit{};
    sit.wTableID = wTableID;
    return sit;
}

bool ReadUserRule(const void* const pData, const size_t dwDataSize, CMD_GR_UserRule& out) {
    if (!ReadFixed(pData, dwDataSize, out)) return false;
    out.szPassword[LEN_PASSWORD - 1] = '\0';
    return true;
}

// The size covers the reserved word, the text and its terminator: an empty text gives 3 bytes, the
// longest 2 + 255 + 1 = 258.
uint16_t BuildSitFailed(CMD_GR_SitFailed& out, const char* const pszText) {
    out = CMD_GR_SitFailed{};
    const size_t n = CopyText(out.szFailedDescribe, pszText);
    return static_cast<uint16_t>(offsetof(CMD_GR_SitFailed, szFailedDescribe) + n + 1);
}

// The reserved word is skipped unread. A body of just 2 bytes gives an empty text and true.
bool ReadSitFailed(const void* const pData, const size_t dwDataSize, char* const pszOut,
                   const size_t dwOutSize) {
    return ReadText(pData, dwDataSize, offsetof(CMD_GR_SitFailed, szFailedDescribe), pszOut,
                    dwOutSize);
}

uint16_t BuildLogonError(CMD_GR_LogonError& out, const uint32_t dwErrorCode,
                         const char* const pszText) {
    out = CMD_GR_LogonError{};
    out.dwErrorCode = dwErrorCode;
    const size_t n = CopyText(out.szErrorDescribe, pszText);
    return static_cast<uint16_t>(offsetof(CMD_GR_LogonError, szErrorDescribe) + n + 1);
}

bool ReadLogonError(const void* const pData, const size_t dwDataSize, uint32_t& dwErrorCode,
                    char* const pszOut, const size_t dwOutSize) {
    // Set before any check, so a refused body reads as code 0 with an empty text.
    dwErrorCode = 0;
    if (pData == nullptr || dwDataSize < sizeof(uint32_t)) {
        if (pszOut != nullptr && dwOutSize > 0) pszOut[0] = '\0';
        return false;
    }
    std::memcpy(&dwErrorCode, pData, sizeof(dwErrorCode));
    return ReadText(pData, dwDataSize, sizeof(uint32_t), pszOut, dwOutSize);
}

// Only the used part of out is written; szContent behind the terminator keeps its old bytes, so
// send no more than the returned size.
uint16_t BuildMessage(CMD_GR_Message& out, const uint16_t wMessageType, const char* const pszText) {
    out.wMessageType = wMessageType;
    const size_t n = CopyText(out.szContent, pszText);
    out.wMessageLength = static_cast<uint16_t>(n + 1);
    return static_cast<uint16_t>(offsetof(CMD_GR_Message, szContent) + out.wMessageLength);
}

bool ReadMessage(const void* const pData, const size_t dwDataSize, CMD_GR_Message& out) {
    constexpr size_t kFixed = offsetof(CMD_GR_Message, szContent);
    if (pData == nullptr || dwDataSize < kFixed) return false;
    // The header is copied before the length is judged, so out is already changed when the length
    // is then refused.
    std::memcpy(&out, pData, kFixed);
    const size_t dwLength = out.wMessageLength;
    // Zero is refused because the terminator goes to dwLength - 1. Bytes behind the stated length
    // are tolerated, unlike in ReadChat.
    if (dwLength == 0 || dwLength > LEN_MESSAGE_TEXT || kFixed + dwLength > dwDataSize)
        return false;
    std::memcpy(out.szContent, static_cast<const uint8_t*>(pData) + kFixed, dwLength);
    out.szContent[dwLength - 1] = '\0';
    return true;
}

// Text "hi" gives wChatLength 3 and a size of 14 + 3 = 17.
uint16_t BuildChat(CMD_GF_UserChat& out, const uint32_t crFontColor, const uint32_t dwSendUserID,
                   const uint32_t dwTargetUserID, const char* const pszText) {
    out.crFontColor = crFontColor;
    out.dwSendUserID = dwSendUserID;
    out.dwTargetUserID = dwTargetUserID;
    const size_t n = CopyText(out.szChatMessage, pszText);
    out.wChatLength = static_cast<uint16_t>(n + 1);
    return static_cast<uint16_t>(offsetof(CMD_GF_UserChat, szChatMessage) + out.wChatLength);
}

bool ReadChat(const void* const pData, const size_t dwDataSize, CMD_GF_UserChat& out) {
    constexpr size_t kFixed = offsetof(CMD_GF_UserChat, szChatMessage);
    if (pData == nullptr || dwDataSize < kFixed || dwDataSize > sizeof(CMD_GF_UserChat)) {
        return false;
    }
    std::memcpy(&out, pData, kFixed);
    // The body is at most 14 + 512 bytes, so an exact match also proves that the length fits
    // szChatMessage.
    if (out.wChatLength == 0 || kFixed + out.wChatLength != dwDataSize) return false;
    std::memcpy(out.szChatMessage, static_cast<const uint8_t*>(pData) + kFixed, out.wChatLength);
    out.szChatMessage[out.wChatLength - 1] = '\0';
    return true;
}

uint16_t BuildUserRecord(void* const pBuffer, const uint16_t wBufferSize,
                         const tagUserInfoHead& head, const char* const pszName) {
    if (pBuffer == nullptr || wBufferSize < sizeof(tagUserInfoHead)) return 0;
    std::memcpy(pBuffer, &head, sizeof(head));
    // The helper gets just the space behind the fixed part, so its data size starts there and the
    // head is added in the return value.
    CSendPacketHelper helper(static_cast<uint8_t*>(pBuffer) + sizeof(head),
                             static_cast<uint16_t>(wBufferSize - sizeof(head)));
    char szName[LEN_ACCOUNTS];
    const size_t n = CopyText(szName, pszName);
    // An empty name adds no descriptor; ReadUserRecord then leaves szName empty.
    if (n > 0) helper.AddPacket(szName, static_cast<uint16_t>(n + 1), DTP_USER_ACCOUNTS);
    return static_cast<uint16_t>(sizeof(head) + helper.GetDataSize());
}

bool ReadUserRecord(const void* const pData, const size_t dwDataSize, tagUserRecordView& out) {
    // Cleared first, so a view used again does not keep the name or equipment of the previous
    // user.
    out.szName[0] = '\0';
    out.equips.clear();
    if (!ReadAtLeast(pData, dwDataSize, out.head)) return false;
    // The helper takes a 16-bit size. Without the limit, a trailer of 65536 bytes would be cast to
    // 0.
    const size_t dwTrailer = std::min<size_t>(dwDataSize - sizeof(tagUserInfoHead), 0xFFFF);
    CRecvPacketHelper helper(static_cast<const uint8_t*>(pData) + sizeof(tagUserInfoHead),
                             static_cast<uint16_t>(dwTrailer));
    tagDataDescribe describe;
    while (const void* const pItem = helper.GetData(describe)) {
        if (describe.wDataDescribe == DTP_USER_ACCOUNTS) {
            ReadText(pItem, describe.wDataSize, 0, out.szName, sizeof(out.szName));
        } else if (describe.wDataDescribe == DTP_USER_EQUIP) {
            // One descriptor may hold several entries; 40 bytes give two, and the remaining 8 are
            // ignored.
            for (size_t off = 0; off + sizeof(tagUserEquipInfo) <= describe.wDataSize;
                 off += sizeof(tagUserEquipInfo)) {
                tagUserEquipInfo equip;
                std::memcpy(&equip, static_cast<const uint8_t*>(pItem) + off, sizeof(equip));
                out.equips.push_back(equip);
            }
        }
    }
    return true;
}

}  // namespace room
