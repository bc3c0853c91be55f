#pragma once
// Building and checked reading of the room records. Every reader checks the size from the
// wire before it copies, and forces the terminators of the texts it hands out.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Network/RoomRecords.h"

namespace room {

// Copies a text into a fixed field: cut to the field and always terminated (null -> "").
// Returns the length copied, terminator not counted. Texts are bytes (UTF-8 or GBK).
size_t CopyText(char* pszDest, size_t dwDestSize, const char* pszSource);
template <size_t N>
size_t CopyText(char (&szDest)[N], const char* pszSource) {
    return CopyText(szDest, N, pszSource);
}

// Reads the zero-terminated text that fills data[offset..size) into out (cut, terminated).
// False when offset is past the data.
bool ReadText(const void* pData, size_t dwDataSize, size_t dwOffset, char* pszOut,
              size_t dwOutSize);

// A record of exactly its size.
template <class T>
bool ReadFixed(const void* pData, const size_t dwDataSize, T& out) {
    if (pData == nullptr || dwDataSize != sizeof(T)) return false;
    std::memcpy(&out, pData, sizeof(T));
    return true;
}

// A record of at least its size (later versions may append fields).
template <class T>
bool ReadAtLeast(const void* pData, const size_t dwDataSize, T& out) {
    if (pData == nullptr || dwDataSize < sizeof(T)) return false;
    std::memcpy(&out, pData, sizeof(T));
    return true;
}

// Logon (1/2). The password is cut to 32 characters.
CMD_GR_LogonByUserID MakeLogon(uint8_t cbLogonFlag, uint32_t dwVersionCode, uint32_t dwChannelCode,
                               uint32_t dwUserID, const char* pszPassword);
// A body of 45 bytes or less is refused; the password is terminated at offset 45.
bool ReadLogon(const void* pData, size_t dwDataSize, CMD_GR_LogonByUserID& out);

// Sit and look-on requests (2/1, 2/2): 5..38 bytes and exactly 5 + password length; the
// password read back is cut to 32 characters.
uint16_t BuildSitRequest(CMD_GR_UserSitReq& out, uint16_t wTableID, uint16_t wChairID,
                         const char* pszPassword);
bool ReadSitRequest(const void* pData, size_t dwDataSize, CMD_GR_UserSitReq& out);

// Automatic seat (2/5): 36 bytes.
CMD_GR_UserAutoSit MakeAutoSit(uint16_t wTableID = INVALID_TABLE);

// Set rule (2/202): exactly 58 bytes, the text terminated at offset 57.
bool ReadUserRule(const void* pData, size_t dwDataSize, CMD_GR_UserRule& out);

// Sit failed (2/103): uint16 0 and the text (at most 256 bytes with its terminator).
uint16_t BuildSitFailed(CMD_GR_SitFailed& out, const char* pszText);
bool ReadSitFailed(const void* pData, size_t dwDataSize, char* pszOut, size_t dwOutSize);

// Logon failure (1/101): the code, then the text.
uint16_t BuildLogonError(CMD_GR_LogonError& out, uint32_t dwErrorCode, const char* pszText);
bool ReadLogonError(const void* pData, size_t dwDataSize, uint32_t& dwErrorCode, char* pszOut,
                    size_t dwOutSize);

// Text record (10/100, 101/300): type, length with the terminator, text; size = 4 + length.
uint16_t BuildMessage(CMD_GR_Message& out, uint16_t wMessageType, const char* pszText);
// Accepted when the length fits the body; the text is terminated within its length.
bool ReadMessage(const void* pData, size_t dwDataSize, CMD_GR_Message& out);

// Chat (101/200): 14 + length bytes, the text at most 511 characters.
uint16_t BuildChat(CMD_GF_UserChat& out, uint32_t crFontColor, uint32_t dwSendUserID,
                   uint32_t dwTargetUserID, const char* pszText);
// Accepted only when the size equals 14 + the length field.
bool ReadChat(const void* pData, size_t dwDataSize, CMD_GF_UserChat& out);

// User record (2/100): the fixed part, then the name descriptor when it fits the buffer.
// Returns the size written, 0 when even the fixed part does not fit.
uint16_t BuildUserRecord(void* pBuffer, uint16_t wBufferSize, const tagUserInfoHead& head,
                         const char* pszName);
struct tagUserRecordView {
    tagUserInfoHead head;
    char szName[LEN_ACCOUNTS];
    std::vector<tagUserEquipInfo> equips;
};
// Reads the fixed part and the descriptors (name kind 3, equipment kind 305).
bool ReadUserRecord(const void* pData, size_t dwDataSize, tagUserRecordView& out);

}  // namespace room
