/*
 * Lays out the bodies of the room messages as structs that are copied directly between memory and
 * the wire. Packing removes padding, so the order and width of the fields are the format itself.
 * Some records that close with a text are sent only up to the end of that text, and the user
 * record is continued by descriptors, so the size of a struct is not always the size of its body.
 * The asserts at the end pin sizes and offsets, and a change that moves a pinned field stops the
 * build.
 */
#pragma once
// Records of the room protocol: packed, little-endian, texts zero-terminated in their fields.
// The local service passes the same records without the packet head.

#include <cstddef>
#include <cstdint>

#include "Network/RoomCommands.h"

// Sizes the password of both the logon and the rule record, so a change here moves the size of
// both: 13 + 33 = 46 and 25 + 33 = 58.
inline constexpr size_t LEN_PASSWORD = 33;  // 32 characters and the terminator
// No record here has a field of this size: the name travels in a descriptor. It limits the buffers
// in which names are built and read.
inline constexpr size_t LEN_ACCOUNTS = 33;
// Gives the sit request its largest size, 5 + 33 = 38, which ReadSitRequest uses as its upper
// bound.
inline constexpr size_t LEN_TABLE_PASSWORD = 33;
inline constexpr size_t LEN_SIT_FAILED_TEXT = 256;
// Also sizes the buffer in which TextsToGbk reads sit-failed and logon-error texts, so it should
// not fall below their lengths.
inline constexpr size_t LEN_MESSAGE_TEXT = 1024;
inline constexpr size_t LEN_CHAT_TEXT = 512;  // 511 characters and the terminator
inline constexpr size_t LEN_LOGON_ERROR_TEXT = 256;
inline constexpr size_t LEN_MATCH_NAME = 32;

#pragma pack(push, 1)

// Score record of a user; the same 48 bytes as the service's user score record.
struct tagUserScoreWire {
    int64_t lScore;
    int64_t lGold;
    int64_t lThirdValue;
    // The four 32-bit counts fill bytes 24 to 39, which puts lTitlePoints at 40.
    int32_t lWinCount;
    int32_t lLostCount;
    int32_t lDrawCount;
    int32_t lFleeCount;
    int64_t lTitlePoints;
};

// One descriptor of the trailer; its data follows.
struct tagDataDescribe {
    // Length of the data behind the descriptor, these four bytes not included; readers use it as
    // the bound of that data.
    uint16_t wDataSize;
    // Kind of the data. ReadUserRecord passes over kinds it does not know, while the GBK
    // conversion copies them unchanged.
    uint16_t wDataDescribe;
};

// Entries lie back to back inside one equipment descriptor, so the size of this struct is the step
// from one to the next.
struct tagUserEquipInfo {
    uint32_t dwEquipKind;  // 8 = title badge, 9 = head frame
    uint32_t dwEquipValue;
    uint32_t dwReserved[2];
};

// 1/2: logon by user id.
struct CMD_GR_LogonByUserID {
    uint8_t cbLogonFlag;  // the client's reconnect flag
    // Starts at offset 1 because of the packing. Read and write such fields by value: a plain
    // uint32_t pointer to one would be misaligned.
    uint32_t dwVersionCode;
    uint32_t dwChannelCode;
    uint32_t dwUserID;
    // Sent at its full 33 bytes, whatever the length of the password; ReadLogon overwrites the
    // last byte with a terminator.
    char szPassword[LEN_PASSWORD];
};

// 1/100
struct CMD_GR_LogonSuccess {
    uint32_t dwUserID;
};

// 1/101: the code, then the text to the end of the body.
struct CMD_GR_LogonError {
    uint32_t dwErrorCode;
    // The length is not sent: the text ends at its terminator or at the end of the body.
    char szErrorDescribe[LEN_LOGON_ERROR_TEXT];
};

// 2/100: fixed part of the user record; descriptors follow (name, equipment).
struct tagUserInfoHead {
    uint16_t wFaceID;
    uint32_t dwUserID;
    // Unsigned, so the seconds last until the year 2106.
    uint32_t dwVipExpiry;  // seconds since 1970
    uint32_t dwExtraValue;
    // Holds bytes 14 to 17, which keeps dwUserValue at 18; the reserved fields must stay even
    // though they carry no value.
    uint8_t cbReserved1[4];
    uint32_t dwUserValue;  // kept by the client as a value of the user
    uint8_t cbReserved2[4];
    uint8_t cbGender;
    uint8_t cbVipLevel;
    uint8_t cbReserved3;
    uint16_t wTableID;
    uint16_t wChairID;
    uint8_t cbUserStatus;
    // Takes bytes 34 to 81, so growing the score record would push dwCustomFaceID off 82.
    tagUserScoreWire UserScoreInfo;  // score with the held-back excess folded in
    uint32_t dwCustomFaceID;         // 0 = none
    // Fills bytes 86 to 145. The first descriptor starts right behind, at sizeof(tagUserInfoHead),
    // so a new field has to take its room from these bytes.
    uint8_t cbReserved4[60];
};

// 2/101
struct CMD_GR_UserStatus {
    uint32_t dwUserID;
    uint16_t wTableID;
    uint16_t wChairID;
    uint8_t cbUserStatus;
};

// 2/102
struct CMD_GR_UserScore {
    // Comes before the user id, which therefore sits at 4 here and not at 0 as in the status
    // record.
    uint32_t dwReserved;
    uint32_t dwUserID;
    tagUserScoreWire UserScore;
};

// 2/1 and 2/2: exactly 5 + cbPassLen bytes are sent.
struct CMD_GR_UserSitReq {
    uint16_t wTableID;
    uint16_t wChairID;
    // Counts the password bytes without a terminator. ReadSitRequest refuses a body whose size is
    // not exactly 5 plus this value.
    uint8_t cbPassLen;
    // Travels without a terminator; ReadSitRequest puts one in after copying.
    char szTablePass[LEN_TABLE_PASSWORD];
};

// 2/5
struct CMD_GR_UserAutoSit {
    uint16_t wTableID;  // INVALID_TABLE: any table
    // Pads the body to 2 + 34 = 36 bytes.
    uint8_t cbReserved[34];
};

// 2/103: the text is cut to the bytes used.
struct CMD_GR_SitFailed {
    // Sent as zero by BuildSitFailed and not looked at by ReadSitFailed.
    uint16_t wReserved;
    char szFailedDescribe[LEN_SIT_FAILED_TEXT];
};

// 2/202
struct CMD_GR_UserRule {
    uint8_t cbRuleByte;  // kept only in rooms of at most 8 chairs
    uint8_t cbFlags[4];
    uint16_t wValues[2];
    // Sixteen bytes from offset 9, so the password begins at 25.
    uint32_t dwValues[4];
    char szPassword[LEN_PASSWORD];  // kept only in rooms of at most 8 chairs
};

// 2/105
struct CMD_GR_UserVipLevel {
    // The level comes first, which leaves dwUserID at the odd offset 1.
    uint8_t cbVipLevel;
    uint32_t dwUserID;
};

// 2/106
struct CMD_GR_UpdateGameTask {
    uint16_t wTaskKind;
    uint16_t wProgress;
    uint32_t dwTaskID;
};

// 2/109
struct CMD_GR_ReliefResult {
    int32_t lReliefAmount;
    int32_t lWaitSeconds;
};

// 2/112
struct CMD_GR_UpdateCardsTool {
    uint32_t dwCount;
};

// 2/113
struct CMD_GR_UserFirstSitTable {
    uint32_t dwUserID;
};

// 2/114
struct CMD_GR_UpdateUserInfo {
    uint16_t wKind;  // 6 = avatar, 12 = custom avatar
    uint32_t dwUserID;
    uint32_t dwValue;
};

// 3/100
struct CMD_GR_ServerInfo {
    uint16_t wKindID;
    uint16_t wTableCount;
    uint16_t wChairCount;
    uint32_t dwRoomFlags;
    uint16_t wServerType;
    // Part of the 13 bytes: the fields before it add up to 12.
    uint8_t cbReserved;
};

// 4/101
struct CMD_GR_TableStatus {
    uint16_t wTableID;
    // A byte and not a bool, so the size is fixed and any received value can be copied in.
    uint8_t bTableLock;
    uint8_t bPlayStatus;
};

// 6/1
struct CMD_GR_UserMatchInfo {
    uint8_t cbStamina;
    // The stamina byte and these 32 bytes put lTimeLeft at 33.
    char szMatchName[LEN_MATCH_NAME];
    int32_t lTimeLeft;
    int32_t lScore;
};

// 6/2
struct CMD_GR_FinishMatch {
    // Moves wPlayCount to 1, lScore to 3 and lMaxScore to 7.
    uint8_t cbReserved;
    uint16_t wPlayCount;
    int32_t lScore;
    int32_t lMaxScore;
};

// 6/3
struct CMD_GR_SignUpMatchSuccessed {
    uint8_t cbStamina;
    // Eight bytes that keep lTimeLeft at 9, for a total of 13.
    uint8_t cbReserved[8];
    int32_t lTimeLeft;
};

// 6/5
struct CMD_GR_ShowAddStamina {
    int32_t lPrice;
    int32_t lPrizeTickets;
    int64_t lPointsShort;
};

// 6/6
struct CMD_GR_AddStaminaSuccessed {
    uint8_t cbStamina;
    uint8_t cbReserved;
    int32_t lDiamondsSpent;
};

// 10/100 and 101/300: sent as 4 + wMessageLength bytes.
struct CMD_GR_Message {
    uint16_t wMessageType;
    // Text "hi" is stored as 3 and gives a body of 7 bytes. ReadMessage refuses 0 and anything
    // above LEN_MESSAGE_TEXT.
    uint16_t wMessageLength;  // terminator included
    char szContent[LEN_MESSAGE_TEXT];
};

// 101/1
struct CMD_GF_Info {
    uint8_t bAllowLookon;
};

// 101/100
struct CMD_GF_Option {
    uint8_t cbGameStatus;
    uint8_t bAllowLookon;
};

// 101/200: sent as 14 + wChatLength bytes.
struct CMD_GF_UserChat {
    // ReadChat requires the body to be exactly 14 bytes plus this value, so it must be set from
    // the text actually copied.
    uint16_t wChatLength;  // terminator included
    uint32_t crFontColor;
    uint32_t dwSendUserID;
    uint32_t dwTargetUserID;
    char szChatMessage[LEN_CHAT_TEXT];
};

// 102/501 from the client.
struct CMD_GF_SendGift {
    // Carries no sender id; the server's record for the same command has one.
    uint8_t cbPlace;
    uint16_t wGiftID;
    uint16_t wCount;
    uint32_t dwRcvUserID;
};

// 102/501 from the server.
struct CMD_GF_GiftNotify {
    uint8_t cbPlace;
    // The user ids come before the gift here, the reverse of the client's record, so the two must
    // be converted field by field.
    uint32_t dwSendUserID;
    uint32_t dwRcvUserID;
    uint16_t wGiftID;
    uint16_t wCount;
};

// 102/503
struct CMD_GF_SendFlowerSuccessed {
    uint32_t dwSendUserID;
    uint32_t dwRcvUserID;
    // 32 bits wide, while the gift records carry a 16-bit wGiftID.
    uint32_t dwGiftID;
    uint32_t dwReserved;
    // Signed, so the change can also be a decrease.
    int32_t lCharmChange;
};

// 102/600
struct CMD_GF_UseProp {
    uint32_t dwPropID;
    uint32_t dwCount;
};

// 102/601
struct CMD_GF_UsePropResult {
    // Shifts the two fields of CMD_GF_UseProp by one byte, to offsets 1 and 5.
    uint8_t cbResult;  // 0 used, 1 refused
    uint32_t dwPropID;
    uint32_t dwCount;
};

#pragma pack(pop)

// 3 * 8 + 4 * 4 + 8 = 48. The asserts catch a change of packing as well as a change of fields.
static_assert(sizeof(tagUserScoreWire) == 48);
static_assert(offsetof(tagUserScoreWire, lGold) == 8);
static_assert(offsetof(tagUserScoreWire, lThirdValue) == 16);
static_assert(offsetof(tagUserScoreWire, lWinCount) == 24);
static_assert(offsetof(tagUserScoreWire, lFleeCount) == 36);
static_assert(offsetof(tagUserScoreWire, lTitlePoints) == 40);
static_assert(sizeof(tagDataDescribe) == 4);
static_assert(sizeof(tagUserEquipInfo) == 16);

static_assert(sizeof(CMD_GR_LogonByUserID) == 46);
static_assert(offsetof(CMD_GR_LogonByUserID, dwVersionCode) == 1);
static_assert(offsetof(CMD_GR_LogonByUserID, dwChannelCode) == 5);
static_assert(offsetof(CMD_GR_LogonByUserID, dwUserID) == 9);
static_assert(offsetof(CMD_GR_LogonByUserID, szPassword) == 13);
static_assert(sizeof(CMD_GR_LogonSuccess) == 4);
// Just the offset is pinned, because the size sent depends on the text.
static_assert(offsetof(CMD_GR_LogonError, szErrorDescribe) == 4);

// 86 bytes up to the end of dwCustomFaceID and 60 reserved.
static_assert(sizeof(tagUserInfoHead) == 146);
static_assert(offsetof(tagUserInfoHead, dwUserID) == 2);
static_assert(offsetof(tagUserInfoHead, dwVipExpiry) == 6);
static_assert(offsetof(tagUserInfoHead, dwExtraValue) == 10);
static_assert(offsetof(tagUserInfoHead, dwUserValue) == 18);
static_assert(offsetof(tagUserInfoHead, cbGender) == 26);
static_assert(offsetof(tagUserInfoHead, cbVipLevel) == 27);
static_assert(offsetof(tagUserInfoHead, wTableID) == 29);
static_assert(offsetof(tagUserInfoHead, wChairID) == 31);
static_assert(offsetof(tagUserInfoHead, cbUserStatus) == 33);
static_assert(offsetof(tagUserInfoHead, UserScoreInfo) == 34);
// Offsets inside the nested score are 34 plus its own, here 34 + 8 = 42.
static_assert(offsetof(tagUserInfoHead, UserScoreInfo.lGold) == 42);
static_assert(offsetof(tagUserInfoHead, UserScoreInfo.lThirdValue) == 50);
static_assert(offsetof(tagUserInfoHead, UserScoreInfo.lWinCount) == 58);
static_assert(offsetof(tagUserInfoHead, UserScoreInfo.lLostCount) == 62);
static_assert(offsetof(tagUserInfoHead, UserScoreInfo.lDrawCount) == 66);
static_assert(offsetof(tagUserInfoHead, UserScoreInfo.lFleeCount) == 70);
static_assert(offsetof(tagUserInfoHead, UserScoreInfo.lTitlePoints) == 74);
static_assert(offsetof(tagUserInfoHead, dwCustomFaceID) == 82);

static_assert(sizeof(CMD_GR_UserStatus) == 9);
static_assert(offsetof(CMD_GR_UserStatus, wTableID) == 4);
static_assert(offsetof(CMD_GR_UserStatus, wChairID) == 6);
static_assert(offsetof(CMD_GR_UserStatus, cbUserStatus) == 8);
static_assert(sizeof(CMD_GR_UserScore) == 56);
static_assert(offsetof(CMD_GR_UserScore, dwUserID) == 4);
static_assert(offsetof(CMD_GR_UserScore, UserScore) == 8);
static_assert(sizeof(CMD_GR_UserSitReq) == 38);
static_assert(offsetof(CMD_GR_UserSitReq, cbPassLen) == 4);
static_assert(offsetof(CMD_GR_UserSitReq, szTablePass) == 5);
static_assert(sizeof(CMD_GR_UserAutoSit) == 36);
static_assert(offsetof(CMD_GR_SitFailed, szFailedDescribe) == 2);
// 1 + 4 + 2 * 2 + 4 * 4 + 33 = 58.
static_assert(sizeof(CMD_GR_UserRule) == 58);
static_assert(offsetof(CMD_GR_UserRule, cbFlags) == 1);
static_assert(offsetof(CMD_GR_UserRule, wValues) == 5);
static_assert(offsetof(CMD_GR_UserRule, dwValues) == 9);
static_assert(offsetof(CMD_GR_UserRule, szPassword) == 25);
static_assert(sizeof(CMD_GR_UserVipLevel) == 5);
static_assert(offsetof(CMD_GR_UserVipLevel, dwUserID) == 1);
static_assert(sizeof(CMD_GR_UpdateGameTask) == 8);
static_assert(sizeof(CMD_GR_ReliefResult) == 8);
static_assert(sizeof(CMD_GR_UpdateCardsTool) == 4);
static_assert(sizeof(CMD_GR_UserFirstSitTable) == 4);
static_assert(sizeof(CMD_GR_UpdateUserInfo) == 10);
static_assert(offsetof(CMD_GR_UpdateUserInfo, dwValue) == 6);

static_assert(sizeof(CMD_GR_ServerInfo) == 13);
static_assert(offsetof(CMD_GR_ServerInfo, wTableCount) == 2);
static_assert(offsetof(CMD_GR_ServerInfo, wChairCount) == 4);
static_assert(offsetof(CMD_GR_ServerInfo, dwRoomFlags) == 6);
static_assert(offsetof(CMD_GR_ServerInfo, wServerType) == 10);
static_assert(sizeof(CMD_GR_TableStatus) == 4);

static_assert(sizeof(CMD_GR_UserMatchInfo) == 41);
static_assert(offsetof(CMD_GR_UserMatchInfo, lTimeLeft) == 33);
static_assert(sizeof(CMD_GR_FinishMatch) == 11);
static_assert(offsetof(CMD_GR_FinishMatch, lMaxScore) == 7);
static_assert(sizeof(CMD_GR_SignUpMatchSuccessed) == 13);
static_assert(sizeof(CMD_GR_ShowAddStamina) == 16);
static_assert(sizeof(CMD_GR_AddStaminaSuccessed) == 6);

static_assert(offsetof(CMD_GR_Message, szContent) == 4);
static_assert(sizeof(CMD_GF_Info) == 1);
static_assert(sizeof(CMD_GF_Option) == 2);
// Written with the constant, so a new text length passes here but changes the largest body, now
// 526 bytes.
static_assert(sizeof(CMD_GF_UserChat) == 14 + LEN_CHAT_TEXT);
static_assert(offsetof(CMD_GF_UserChat, crFontColor) == 2);
static_assert(offsetof(CMD_GF_UserChat, dwSendUserID) == 6);
static_assert(offsetof(CMD_GF_UserChat, dwTargetUserID) == 10);
static_assert(offsetof(CMD_GF_UserChat, szChatMessage) == 14);
static_assert(sizeof(CMD_GF_SendGift) == 9);
static_assert(offsetof(CMD_GF_SendGift, wGiftID) == 1);
static_assert(offsetof(CMD_GF_SendGift, wCount) == 3);
static_assert(offsetof(CMD_GF_SendGift, dwRcvUserID) == 5);
static_assert(sizeof(CMD_GF_GiftNotify) == 13);
static_assert(offsetof(CMD_GF_GiftNotify, dwRcvUserID) == 5);
static_assert(offsetof(CMD_GF_GiftNotify, wGiftID) == 9);
static_assert(offsetof(CMD_GF_GiftNotify, wCount) == 11);
static_assert(sizeof(CMD_GF_SendFlowerSuccessed) == 20);
static_assert(sizeof(CMD_GF_UseProp) == 8);
static_assert(sizeof(CMD_GF_UsePropResult) == 9);
static_assert(offsetof(CMD_GF_UsePropResult, dwPropID) == 1);
static_assert(offsetof(CMD_GF_UsePropResult, dwCount) == 5);

// Little-endian hosts only: the records are read and written as they lie in memory.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
