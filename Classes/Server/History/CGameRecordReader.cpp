/*
 * Turns the raw bytes of one room or game command into a typed record, and a typed record into a
 * list of named fields. Decode stamps the direction, command numbers and name on the result, then
 * picks a reader by direction and sub command; success puts the matching struct in the body
 * variant, failure leaves it at monostate. Fields visits that variant and lets a FieldList
 * overload list the members. Redact works on raw bytes and is not called by Decode, so code that
 * stores the bytes has to call it itself. No state is kept between calls.
 */
#include "Server/History/CGameRecordReader.h"

#include <cstddef>
#include <cstring>

#include "Network/RoomCommands.h"

namespace {

// One row of the name table. Direction belongs to the key because the same pair of numbers can
// name two records: MAIN_PRESENT with SUB_GF_SEND_GIFT is CMD_GF_SendGift from the client and
// CMD_GF_GiftNotify from the server.
struct Name {
    bool bFromServer;
    uint16_t wMain;
    uint16_t wSub;
    const char* pszName;
};

// A row gives a command a name, not a decoder: SUB_S_ADD_MATCH_SCORE is listed, yet DecodeServer
// has no case for it, so Decode returns false with the name filled in. CommandName takes the first
// match, so a repeated key would hide the later row.
constexpr Name kNames[] = {
    {true, MAIN_KEEP_ALIVE, SUB_KEEP_ALIVE, "keep-alive"},
    {false, MAIN_KEEP_ALIVE, SUB_KEEP_ALIVE, "keep-alive"},
    {false, MAIN_LOGON, SUB_GR_LOGON_USERID, "CMD_GR_LogonByUserID"},
    {true, MAIN_LOGON, SUB_GR_LOGON_SUCCESS, "CMD_GR_LogonSuccess"},
    {true, MAIN_LOGON, SUB_GR_LOGON_ERROR, "CMD_GR_LogonError"},
    {true, MAIN_LOGON, SUB_GR_LOGON_FINISH, "logon finished"},
    {false, MAIN_USER, SUB_GR_USER_SIT_REQ, "CMD_GR_UserSitReq"},
    {false, MAIN_USER, SUB_GR_USER_LOOKON_REQ, "look-on request"},
    {false, MAIN_USER, SUB_GR_USER_STANDUP_REQ, "stand up"},
    {false, MAIN_USER, SUB_GR_USER_LEFT_GAME_REQ, "leave the table"},
    {false, MAIN_USER, SUB_GR_USER_AUTO_SIT_REQ, "CMD_GR_UserAutoSit"},
    {false, MAIN_USER, SUB_GR_USER_RULE, "CMD_GR_UserRule"},
    {true, MAIN_USER, SUB_GR_USER_COME, "user record"},
    {true, MAIN_USER, SUB_GR_USER_STATUS, "CMD_GR_UserStatus"},
    {true, MAIN_USER, SUB_GR_USER_SCORE, "CMD_GR_UserScore"},
    {true, MAIN_USER, SUB_GR_SIT_FAILED, "CMD_GR_SitFailed"},
    {true, MAIN_USER, SUB_GR_UPDATE_CARDS_TOOL, "CMD_GR_UpdateCardsTool"},
    {true, MAIN_USER, SUB_GR_USER_FIRST_SIT, "CMD_GR_UserFirstSitTable"},
    {true, MAIN_SERVER_INFO, SUB_GR_SERVER_INFO, "CMD_GR_ServerInfo"},
    {true, MAIN_SERVER_INFO, SUB_GR_CONFIG_FINISH, "room description finished"},
    {true, MAIN_TABLE_STATUS, SUB_GR_TABLE_STATUS, "CMD_GR_TableStatus"},
    {true, MAIN_SYSTEM, SUB_GR_MESSAGE, "CMD_GR_Message"},
    {false, MAIN_FRAME, SUB_GF_INFO, "CMD_GF_Info"},
    {false, MAIN_FRAME, SUB_GF_USER_READY, "ready"},
    {false, MAIN_FRAME, SUB_GF_USER_CHAT, "CMD_GF_UserChat"},
    {true, MAIN_FRAME, SUB_GF_USER_CHAT, "CMD_GF_UserChat"},
    {true, MAIN_FRAME, SUB_GF_OPTION, "CMD_GF_Option"},
    {true, MAIN_FRAME, SUB_GF_SCENE, "game scene"},
    {true, MAIN_FRAME, SUB_GF_MESSAGE, "CMD_GF_Message"},
    {false, MAIN_PRESENT, SUB_GF_SEND_GIFT, "CMD_GF_SendGift"},
    {true, MAIN_PRESENT, SUB_GF_SEND_GIFT, "CMD_GF_GiftNotify"},
    {false, MAIN_PRESENT, SUB_GF_USE_PROP, "CMD_GF_UseProp"},
    {true, MAIN_PRESENT, SUB_GF_USE_PROP_RESULT, "CMD_GF_UsePropResult"},
    {true, MAIN_GAME, SUB_S_SEND_CARD, "CMD_S_SendCard"},
    {true, MAIN_GAME, SUB_S_BRIGHT_START, "CMD_S_BrightCardStart"},
    {true, MAIN_GAME, SUB_S_CALL_LORD, "CMD_S_CallLord"},
    {true, MAIN_GAME, SUB_S_SNAG_LORD, "CMD_S_SnagLord"},
    {true, MAIN_GAME, SUB_S_LORD_BRIGHT_CARD, "CMD_S_LordBrightCard"},
    {true, MAIN_GAME, SUB_S_OUT_CARDS_INFO, "CMD_S_OutCardsInfo"},
    {true, MAIN_GAME, SUB_S_OUT_CARD, "CMD_S_OutCard"},
    {true, MAIN_GAME, SUB_S_PASS_CARD, "CMD_S_PassCard"},
    {true, MAIN_GAME, SUB_S_GAME_END, "CMD_S_GameEnd"},
    {true, MAIN_GAME, SUB_S_USER_TRUSTEE, "CMD_S_UserTrustee"},
    {true, MAIN_GAME, SUB_S_KICK_OUT, "CMD_S_KickOut"},
    {true, MAIN_GAME, SUB_S_TIMES_CARD, "CMD_S_TimesCard"},
    {true, MAIN_GAME, SUB_S_ADD_MATCH_SCORE, "CMD_S_AddMatchScore"},
    {false, MAIN_GAME, SUB_C_SET_BASE_SCORE, "CMD_C_SetBaseScore"},
    {false, MAIN_GAME, SUB_C_CALL_LORD, "CMD_C_CallLord"},
    {false, MAIN_GAME, SUB_C_SNAG_LORD, "CMD_C_SnagLord"},
    {false, MAIN_GAME, SUB_C_LORD_BRIGHT_CARD, "CMD_C_LordBrightCard"},
    {false, MAIN_GAME, SUB_C_OUT_CARD, "CMD_C_OutCard"},
    {false, MAIN_GAME, SUB_C_PASS_CARD, "pass"},
    {false, MAIN_GAME, SUB_C_USER_TRUSTEE, "CMD_C_UserTrustee"},
};

// Reads into a zeroed local and assigns the body after the reader has accepted the data, so a
// refused record leaves the body as it was. T must be one of the alternatives of the variant.
template <typename T>
bool Take(const void* const pData, const uint16_t wSize, tagGameRecord::Body& body) {
    T record{};
    if (!ReadGameRecord(pData, wSize, record)) return false;
    body = record;
    return true;
}

bool DecodeServer(const uint16_t wSub, const void* const pData, const uint16_t wSize,
                  tagGameRecord::Body& body) {
    switch (wSub) {
        case SUB_S_SEND_CARD:
            return Take<CMD_S_SendCard>(pData, wSize, body);
        case SUB_S_BRIGHT_START:
            return Take<CMD_S_BrightCardStart>(pData, wSize, body);
        case SUB_S_CALL_LORD:
            return Take<CMD_S_CallLord>(pData, wSize, body);
        case SUB_S_SNAG_LORD:
            return Take<CMD_S_SnagLord>(pData, wSize, body);
        case SUB_S_LORD_BRIGHT_CARD: {
            CMD_S_LordBrightCard record{};
            // This record has its own reader in place of the generic one. Otherwise the steps are
            // those of Take, with the body assigned last.
            if (!ReadLordBrightCard(pData, wSize, record)) return false;
            body = record;
            return true;
        }
        case SUB_S_OUT_CARDS_INFO:
            return Take<CMD_S_OutCardsInfo>(pData, wSize, body);
        case SUB_S_OUT_CARD: {
            CMD_S_OutCard record{};
            if (!ReadOutCard(pData, wSize, record)) return false;
            body = record;
            return true;
        }
        case SUB_S_PASS_CARD:
            return Take<CMD_S_PassCard>(pData, wSize, body);
        case SUB_S_GAME_END:
            return Take<CMD_S_GameEnd>(pData, wSize, body);
        case SUB_S_USER_TRUSTEE:
            return Take<CMD_S_UserTrustee>(pData, wSize, body);
        case SUB_S_KICK_OUT:
            return Take<CMD_S_KickOut>(pData, wSize, body);
        case SUB_S_TIMES_CARD:
            return Take<CMD_S_TimesCard>(pData, wSize, body);
        default:
            return false;
    }
}

// Kept apart from DecodeServer because a sub command is read together with its direction: the two
// sides send different structs.
bool DecodeClient(const uint16_t wSub, const void* const pData, const uint16_t wSize,
                  tagGameRecord::Body& body) {
    switch (wSub) {
        case SUB_C_SET_BASE_SCORE:
            return Take<CMD_C_SetBaseScore>(pData, wSize, body);
        case SUB_C_CALL_LORD:
            return Take<CMD_C_CallLord>(pData, wSize, body);
        case SUB_C_SNAG_LORD:
            return Take<CMD_C_SnagLord>(pData, wSize, body);
        case SUB_C_LORD_BRIGHT_CARD:
            return Take<CMD_C_LordBrightCard>(pData, wSize, body);
        case SUB_C_OUT_CARD: {
            CMD_C_OutCard record{};
            if (!ReadOutCard(pData, wSize, record)) return false;
            body = record;
            return true;
        }
        case SUB_C_PASS_CARD:
            // Bytes after a pass mean that the record is something else, so it is refused. The
            // empty tagPassRecord still goes into the variant, which tells a decoded pass from the
            // monostate of a failure.
            if (wSize != 0) return false;
            body = tagPassRecord{};
            return true;
        case SUB_C_USER_TRUSTEE:
            return Take<CMD_C_UserTrustee>(pData, wSize, body);
        default:
            return false;
    }
}

// Builds the field list of one record.
class FieldList {
public:
    // The name pointer is stored, not copied, so it must outlive the field; the callers here pass
    // string literals. The value travels as a signed 64-bit number whatever the width of the
    // member.
    void Number(const char* pszName, const int64_t value) {
        m_Fields.push_back({pszName, tagRecordField::Kind::Number, {value}});
    }
    // 0xFFFF passes through as a plain value, so whoever writes the field out has to turn it into
    // "none".
    void Chair(const char* pszName, const uint16_t wChair) {
        m_Fields.push_back({pszName, tagRecordField::Kind::Chair, {wChair}});
    }
    void CardType(const char* pszName, const uint8_t cbType) {
        m_Fields.push_back({pszName, tagRecordField::Kind::CardType, {cbType}});
    }
    // The first count cards, or every non-zero card of a fixed array (count < 0).
    void Cards(const char* pszName, const uint8_t* const pCards, const size_t nSize,
               const int nCount = -1) {
        tagRecordField field{pszName, tagRecordField::Kind::Cards, {}};
        for (size_t i = 0; i < nSize; ++i) {
            // With a count, zeros inside it are kept; without one, zeros are dropped. For the
            // bytes 5, 0, 7, 0 a count of 3 gives 5, 0, 7 and no count gives 5, 7. A count of 0
            // gives an empty list, which is not the same as leaving the count out.
            if (nCount >= 0 ? i < static_cast<size_t>(nCount) : pCards[i] != 0)
                field.values.push_back(pCards[i]);
        }
        m_Fields.push_back(std::move(field));
    }
    // Taking the array by reference lets N come from the member's own type, so it follows the
    // record when the array size changes.
    template <typename T, size_t N>
    void Numbers(const char* pszName, const T (&values)[N]) {
        tagRecordField field{pszName, tagRecordField::Kind::Numbers, {}};
        for (size_t i = 0; i < N; ++i) field.values.push_back(values[i]);
        m_Fields.push_back(std::move(field));
    }
    void Hands(const char* pszName, const std::vector<std::vector<uint8_t>>& hands) {
        tagRecordField field{pszName, tagRecordField::Kind::Hands, {}};
        // Each hand is written as its size and then its cards, so the hands (3, 4), () and (5)
        // become 2, 3, 4, 0, 1, 5. An empty hand still writes its 0; without it the hands after it
        // would slip to the wrong chair.
        for (const auto& hand : hands) {
            field.values.push_back(static_cast<int64_t>(hand.size()));
            for (const uint8_t cbCard : hand) field.values.push_back(cbCard);
        }
        m_Fields.push_back(std::move(field));
    }
    // Moves the list out and leaves the object empty, so this is the last call on it.
    std::vector<tagRecordField> Take() { return std::move(m_Fields); }

    // The Add overloads decide which members are listed and in what order. Fields reaches them
    // through std::visit, which needs a match for each alternative of tagGameRecord::Body, so a
    // type added to the variant needs an Add here before the code builds again.
    void Add(const CMD_S_SendCard& r) {
        Number("lCellScore", r.lCellScore);
        Cards("cbBackCard", r.cbBackCard, LAND_BACK_COUNT);
        std::vector<std::vector<uint8_t>> hands(LAND_PLAYER_COUNT);
        for (uint16_t c = 0; c < LAND_PLAYER_COUNT; ++c) {
            // Zero bytes are empty places, so a hand sent as zeros ends up with a count of 0
            // rather than a row of blank cards.
            for (const uint8_t cbCard : r.cbHandCard[c])
                if (cbCard != 0) hands[c].push_back(cbCard);
        }
        Hands("cbHandCard", hands);
        Number("dwTotalMultiple", r.dwTotalMultiple);
    }
    void Add(const CMD_S_BrightCardStart& r) {
        Number("cbBackCardType", r.cbBackCardType);
        Number("cbBackCardMultiple", r.cbBackCardMultiple);
        Cards("cbBackCard", r.cbBackCard, LAND_BACK_COUNT);
        Chair("wLandUser", r.wLandUser);
        Number("dwTotalMultiple", r.dwTotalMultiple);
    }
    void Add(const CMD_S_CallLord& r) {
        Number("cbCallLord", r.cbCallLord);
        Chair("wCallUser", r.wCallUser);
        Chair("wNextUser", r.wNextUser);
        Number("dwTotalMultiple", r.dwTotalMultiple);
    }
    void Add(const CMD_S_SnagLord& r) {
        Number("cbSnagLord", r.cbSnagLord);
        Chair("wSnagUser", r.wSnagUser);
        Chair("wNextUser", r.wNextUser);
        Number("dwTotalMultiple", r.dwTotalMultiple);
    }
    void Add(const CMD_S_LordBrightCard& r) {
        Number("cbBrightCard", r.cbBrightCard);
        // The single wild card goes through Cards as a one-byte array, so a 0 becomes an empty
        // list instead of a card numbered 0.
        Cards("cbLaiZiCard", &r.cbLaiZiCard, 1);
        Number("cbLaiZiMultiple", r.cbLaiZiMultiple);
        Number("dwTotalMultiple", r.dwTotalMultiple);
        // When the landlord keeps the hand hidden the field is absent altogether, not present and
        // empty.
        if (r.cbBrightCard != 0) Cards("cbHandCard", r.cbHandCard, LAND_MAX_COUNT);
    }
    void Add(const CMD_S_OutCardsInfo& r) { Numbers("cbOutCardCount", r.cbOutCardCount); }
    void Add(const CMD_S_OutCard& r) {
        Number("cbTimeLeft", r.cbTimeLeft);
        CardType("cbCardType", r.cbCardType);
        Number("cbCardCount", r.cbCardCount);
        Chair("wOutCardUser", r.wOutCardUser);
        Chair("wNextUser", r.wNextUser);
        Number("dwTotalMultiple", r.dwTotalMultiple);
        // The count cuts off the unused tail of the array. Cards stops at LAND_MAX_COUNT even if
        // cbCardCount is larger.
        Cards("cbCardData", r.cbCardData, LAND_MAX_COUNT, r.cbCardCount);
    }
    void Add(const CMD_S_PassCard& r) {
        Chair("wPassUser", r.wPassUser);
        Chair("wNextUser", r.wNextUser);
        Number("cbNewTurn", r.cbNewTurn);
        Number("cbTimeLeft", r.cbTimeLeft);
    }
    void Add(const CMD_S_GameEnd& r) {
        Numbers("cbCardCount", r.cbCardCount);
        std::vector<std::vector<uint8_t>> hands(LAND_PLAYER_COUNT);
        // The hands lie back to back in cbCardData, so nAt runs on across the chairs. Counts of 0,
        // 5 and 3 give chair 1 the bytes 0 to 4 and chair 2 the bytes 5 to 7. The LAND_FULL_COUNT
        // test stops counts that add up to more than a deck; the later hands then come out shorter
        // than their counts.
        size_t nAt = 0;
        for (uint16_t c = 0; c < LAND_PLAYER_COUNT; ++c) {
            for (uint8_t i = 0; i < r.cbCardCount[c] && nAt < LAND_FULL_COUNT; ++i)
                hands[c].push_back(r.cbCardData[nAt++]);
        }
        Hands("cbCardData", hands);
        Numbers("cbResultFlag", r.cbResultFlag);
        Numbers("lGameScore", r.lGameScore);
        Numbers("lRawScore", r.lRawScore);
        Numbers("lTotalMultiple", r.lTotalMultiple);
    }
    void Add(const CMD_S_UserTrustee& r) {
        Chair("wChairID", r.wChairID);
        Number("cbTrustee", r.cbTrustee);
    }
    void Add(const CMD_S_KickOut& r) { Chair("wChairID", r.wChairID); }
    void Add(const CMD_S_TimesCard& r) {
        Number("cbTimes", r.cbTimes);
        Chair("wChairID", r.wChairID);
        Number("dwTotalMultiple", r.dwTotalMultiple);
    }
    void Add(const CMD_C_SetBaseScore& r) {
        Number("lScore", r.lScore);
        Number("cbFlag", r.cbFlag);
    }
    void Add(const CMD_C_CallLord& r) { Number("cbCallLord", r.cbCallLord); }
    void Add(const CMD_C_SnagLord& r) { Number("cbSnagLord", r.cbSnagLord); }
    void Add(const CMD_C_LordBrightCard& r) { Number("cbBrightCard", r.cbBrightCard); }
    void Add(const CMD_C_OutCard& r) {
        CardType("cbCardType", r.cbCardType);
        Number("cbCardCount", r.cbCardCount);
        Cards("cbCardData", r.cbCardData, LAND_MAX_COUNT, r.cbCardCount);
    }
    // Nothing to list, but std::visit still needs the overload.
    void Add(const tagPassRecord&) {}
    void Add(const CMD_C_UserTrustee& r) { Number("cbTrustee", r.cbTrustee); }
    void Add(const CMD_GR_UserStatus& r) {
        Number("dwUserID", r.dwUserID);
        Number("wTableID", r.wTableID);
        Chair("wChairID", r.wChairID);
        Number("cbUserStatus", r.cbUserStatus);
    }
    void Add(const CMD_GR_UserScore& r) {
        Number("dwUserID", r.dwUserID);
        Number("lScore", r.UserScore.lScore);
        Number("lWinCount", r.UserScore.lWinCount);
        Number("lLostCount", r.UserScore.lLostCount);
        Number("lDrawCount", r.UserScore.lDrawCount);
        Number("lFleeCount", r.UserScore.lFleeCount);
    }
    void Add(const tagUserInfoHead& r) {
        Number("dwUserID", r.dwUserID);
        Number("wTableID", r.wTableID);
        Chair("wChairID", r.wChairID);
        Number("cbUserStatus", r.cbUserStatus);
        // The score sits in a nested block of the record and is listed flat, beside the other
        // members.
        Number("lScore", r.UserScoreInfo.lScore);
    }
    // A record that was not decoded yields an empty list, so Fields can be called after a failed
    // Decode.
    void Add(const std::monostate&) {}

private:
    std::vector<tagRecordField> m_Fields;
};

}  // namespace

const char* CGameRecordReader::CommandName(const bool bFromServer, const uint16_t wMain,
                                           const uint16_t wSub) {
    // A plain scan of the table. An unknown command gives an empty string and not null, so the
    // result can be printed without a test.
    for (const Name& name : kNames) {
        if (name.bFromServer == bFromServer && name.wMain == wMain && name.wSub == wSub)
            return name.pszName;
    }
    return "";
}

bool CGameRecordReader::Decode(const bool bFromServer, const uint16_t wMain, const uint16_t wSub,
                               const void* const pData, const uint16_t wSize, tagGameRecord& out) {
    // Clearing first drops whatever an earlier call left in a reused record. Direction, numbers
    // and name are set before a check can fail, so the caller can still report what was not
    // decoded.
    out = tagGameRecord{};
    out.bFromServer = bFromServer;
    out.wMain = wMain;
    out.wSub = wSub;
    out.pszCommand = CommandName(bFromServer, wMain, wSub);
    // A null pointer is accepted with size 0, as a client pass carries no bytes. The room records
    // below then fail their size tests before the pointer is read.
    if (wSize > 0 && pData == nullptr) return false;
    if (wMain == MAIN_GAME)
        return bFromServer ? DecodeServer(wSub, pData, wSize, out.body)
                           : DecodeClient(wSub, pData, wSize, out.body);
    if (bFromServer && wMain == MAIN_USER && wSub == SUB_GR_USER_STATUS) {
        CMD_GR_UserStatus status{};
        // The size has to match exactly. The bytes are then copied with memcpy, because pData need
        // not be aligned for the struct.
        if (wSize != sizeof(status)) return false;
        std::memcpy(&status, pData, sizeof(status));
        out.body = status;
        return true;
    }
    if (bFromServer && wMain == MAIN_USER && wSub == SUB_GR_USER_SCORE) {
        CMD_GR_UserScore score{};
        if (wSize != sizeof(score)) return false;
        std::memcpy(&score, pData, sizeof(score));
        out.body = score;
        return true;
    }
    if (bFromServer && wMain == MAIN_USER && wSub == SUB_GR_USER_COME) {
        // The fixed part; the descriptors after it are not read here.
        tagUserInfoHead head{};
        // A longer record is fine because of what follows the fixed part; a shorter one would make
        // memcpy read past the data.
        if (wSize < sizeof(head)) return false;
        std::memcpy(&head, pData, sizeof(head));
        out.body = head;
        return true;
    }
    return false;
}

std::vector<tagRecordField> CGameRecordReader::Fields(const tagGameRecord& record) {
    FieldList list;
    // The generic lambda is instantiated for each alternative, and the type held at run time picks
    // the Add overload.
    std::visit([&list](const auto& body) { list.Add(body); }, record.body);
    return list.Take();
}

bool CGameRecordReader::Redact(const bool bFromServer, const uint16_t wMain, const uint16_t wSub,
                               uint8_t* const pData, const uint16_t wSize) {
    // The passwords handled here travel from client to server, so server records are left alone.
    if (bFromServer || pData == nullptr) return false;
    size_t nFrom = 0;
    if (wMain == MAIN_LOGON && wSub == SUB_GR_LOGON_USERID) {
        // Using offsetof ties the cut to the struct, so it moves along when a member before the
        // password changes.
        nFrom = offsetof(CMD_GR_LogonByUserID, szPassword);
    } else if (wMain == MAIN_USER && wSub == SUB_GR_USER_RULE) {
        nFrom = offsetof(CMD_GR_UserRule, szPassword);
    } else if (wMain == MAIN_USER &&
               (wSub == SUB_GR_USER_SIT_REQ || wSub == SUB_GR_USER_LOOKON_REQ)) {
        // The look-on request is cut by the layout of the sit request, so the two must keep the
        // table password at the same place.
        nFrom = offsetof(CMD_GR_UserSitReq, szTablePass);
    } else {
        return false;
    }
    // A record that ends before the password has nothing to blank. Otherwise all bytes from the
    // password to the end go, including those of members after it: with a password at offset 8 and
    // a size of 12, bytes 8 to 11 become zero. The result is true even if they were zero before.
    if (wSize <= nFrom) return false;
    std::memset(pData + nFrom, 0, wSize - nFrom);
    return true;
}
