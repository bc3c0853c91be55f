#pragma once
// The records of a hand read from their bytes: the game records (main command 100) as typed
// records and as named fields, and the names of the room records around them. The hand
// history writer and its replay both read records through this one reader.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "Network/RoomRecords.h"
#include "Server/CMD_Game.h"

// One field of a record, for writing it out.
struct tagRecordField {
    enum class Kind : uint8_t {
        Number,    // one value
        Chair,     // one chair (0xFFFF: none)
        CardType,  // one card-type code
        Cards,     // card bytes (zeros of a fixed array left out)
        Numbers,   // several values
        Hands,     // one card list per chair (values: count, cards, count, cards, ...)
    };
    const char* pszName;
    Kind kind;
    std::vector<int64_t> values;
};

// The client's pass (sub 6) has no body.
struct tagPassRecord {};

struct tagGameRecord {
    using Body =
        std::variant<std::monostate, CMD_S_SendCard, CMD_S_BrightCardStart, CMD_S_CallLord,
                     CMD_S_SnagLord, CMD_S_LordBrightCard, CMD_S_OutCardsInfo, CMD_S_OutCard,
                     CMD_S_PassCard, CMD_S_GameEnd, CMD_S_UserTrustee, CMD_S_KickOut,
                     CMD_S_TimesCard, CMD_C_SetBaseScore, CMD_C_CallLord, CMD_C_SnagLord,
                     CMD_C_LordBrightCard, CMD_C_OutCard, tagPassRecord, CMD_C_UserTrustee,
                     CMD_GR_UserStatus, CMD_GR_UserScore, tagUserInfoHead>;
    bool bFromServer = true;
    uint16_t wMain = 0;
    uint16_t wSub = 0;
    const char* pszCommand = "";  // the record's name, "" when the command is unknown
    Body body;                    // monostate: not decoded (unknown, or a wrong size)

    template <typename T>
    const T* As() const {
        return std::get_if<T>(&body);
    }
};

class CGameRecordReader {
public:
    // Reads one record. False (with the command name still set where known) when the command
    // is not one this reader decodes or the size does not fit the record.
    static bool Decode(bool bFromServer, uint16_t wMain, uint16_t wSub, const void* pData,
                       uint16_t wSize, tagGameRecord& out);
    // The fields of a decoded record, in record order.
    static std::vector<tagRecordField> Fields(const tagGameRecord& record);
    // The name of a room or game command in this direction; "" when unknown.
    static const char* CommandName(bool bFromServer, uint16_t wMain, uint16_t wSub);
    // Bytes that must not be kept (passwords) replaced by zeros; true when any were.
    static bool Redact(bool bFromServer, uint16_t wMain, uint16_t wSub, uint8_t* pData,
                       uint16_t wSize);
};
