/*
 * Rewrites the texts inside room messages from UTF-8 to GBK. TextsToGbk picks the record by its
 * main and sub command, reads it with the checked readers, converts the text and builds a new
 * body, because the length usually changes. User records go through UserRecordToGbk, which
 * rebuilds the descriptors one by one. The output is replaced only on success; false means that
 * the body was refused or that the command has no conversion here.
 */
#include "Network/RoomWireText.h"

#include <cstring>

#include "Base/Charset.h"
#include "Network/CRecvPacketHelper.h"
#include "Network/CSendPacketHelper.h"
#include "Network/PacketHead.h"
#include "Network/RoomCommands.h"
#include "Network/RoomPacket.h"

namespace room {
namespace {

// The record must stay a reference: callers pass a Build call that fills it as the next argument,
// and the bytes are read only after both arguments are evaluated. A copy could be taken before the
// record is filled.
template <class T>
void Assign(const T& record, const uint16_t wSize, std::vector<uint8_t>& out) {
    const auto* const p = reinterpret_cast<const uint8_t*>(&record);
    out.assign(p, p + wSize);
}

// The user record: the fixed part as it is, the name descriptor converted, any other
// descriptor copied.
bool UserRecordToGbk(const void* const pData, const uint16_t wDataSize, std::vector<uint8_t>& out) {
    if (pData == nullptr || wDataSize < sizeof(tagUserInfoHead)) return false;
    const auto* const pBytes = static_cast<const uint8_t*>(pData);
    uint8_t cbBuffer[SOCKET_PACKET_SIZE] = {};
    std::memcpy(cbBuffer, pBytes, sizeof(tagUserInfoHead));
    CSendPacketHelper send(cbBuffer + sizeof(tagUserInfoHead),
                           static_cast<uint16_t>(sizeof(cbBuffer) - sizeof(tagUserInfoHead)));
    CRecvPacketHelper recv(pBytes + sizeof(tagUserInfoHead),
                           static_cast<uint16_t>(wDataSize - sizeof(tagUserInfoHead)));
    tagDataDescribe describe{};
    while (const void* const pItem = recv.GetData(describe)) {
        if (describe.wDataDescribe != DTP_USER_ACCOUNTS) {
            send.AddPacket(pItem, describe.wDataSize, describe.wDataDescribe);
            continue;
        }
        char szName[LEN_ACCOUNTS];
        // Bounded by the descriptor's size, so a name without a terminator ends there; longer
        // names are cut to 32 bytes before conversion.
        ReadText(pItem, describe.wDataSize, 0, szName, sizeof(szName));
        const std::string name = Utf8ToGbkText(szName);
        // The size is taken anew, since a Chinese character has 3 bytes in UTF-8 and 2 in GBK. The
        // added byte is the terminator.
        send.AddPacket(name.c_str(), static_cast<uint16_t>(name.size() + 1), DTP_USER_ACCOUNTS);
    }
    out.assign(cbBuffer, cbBuffer + sizeof(tagUserInfoHead) + send.GetDataSize());
    return true;
}

}  // namespace

std::string Utf8ToGbkText(const std::string_view utf8) {
    std::string gbk = base::Charset::Utf8ToGbk(utf8);
    // An empty result for a non-empty text is taken as a failed conversion.
    if (!gbk.empty() || utf8.empty()) return gbk;
    // Character by character: what GBK cannot hold becomes '?'.
    for (size_t i = 0; i < utf8.size();) {
        const std::string_view rest = utf8.substr(i);
        // Grows up to 4 bytes until Utf8FitLength accepts the piece. A 3-byte character that GBK
        // lacks gives n = 3, one '?' and a step of 3. Since n is at least 1, the loop always
        // advances.
        size_t n = 1;
        while (n < 4 && n < rest.size() && base::Charset::Utf8FitLength(rest, n) == 0) ++n;
        const std::string one = base::Charset::Utf8ToGbk(rest.substr(0, n));
        gbk += one.empty() ? std::string("?") : one;
        i += n;
    }
    return gbk;
}

bool TextsToGbk(const uint16_t wMainCmdID, const uint16_t wSubCmdID, const void* const pData,
                const uint16_t wDataSize, std::vector<uint8_t>& out) {
    char szText[LEN_MESSAGE_TEXT];
    if (wMainCmdID == MAIN_USER && wSubCmdID == SUB_GR_USER_COME)
        return UserRecordToGbk(pData, wDataSize, out);
    if (wMainCmdID == MAIN_USER && wSubCmdID == SUB_GR_SIT_FAILED) {
        if (!ReadSitFailed(pData, wDataSize, szText, sizeof(szText))) return false;
        CMD_GR_SitFailed record{};
        // Built from the converted text, so the size follows the GBK length.
        Assign(record, BuildSitFailed(record, Utf8ToGbkText(szText).c_str()), out);
        return true;
    }
    if (wMainCmdID == MAIN_LOGON && wSubCmdID == SUB_GR_LOGON_ERROR) {
        uint32_t dwCode = 0;
        if (!ReadLogonError(pData, wDataSize, dwCode, szText, sizeof(szText))) return false;
        CMD_GR_LogonError record{};
        Assign(record, BuildLogonError(record, dwCode, Utf8ToGbkText(szText).c_str()), out);
        return true;
    }
    if ((wMainCmdID == MAIN_SYSTEM && wSubCmdID == SUB_GR_MESSAGE) ||
        (wMainCmdID == MAIN_FRAME && wSubCmdID == SUB_GF_MESSAGE)) {
        CMD_GR_Message message{};
        if (!ReadMessage(pData, wDataSize, message)) return false;
        CMD_GR_Message record{};
        // The type is kept, while BuildMessage computes the length field again from the GBK text.
        Assign(record,
               BuildMessage(record, message.wMessageType, Utf8ToGbkText(message.szContent).c_str()),
               out);
        return true;
    }
    return false;
}

}  // namespace room
