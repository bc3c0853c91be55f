#pragma once
// Main and sub commands of the room protocol. C = client to server, S = server to client.

#include <cstdint>

// Shared with the other side's records; whichever header comes first defines them.
#ifndef ZEVAD_INVALID_TABLE_CHAIR
#define ZEVAD_INVALID_TABLE_CHAIR
inline constexpr uint16_t INVALID_TABLE = 0xFFFF;
inline constexpr uint16_t INVALID_CHAIR = 0xFFFF;
#endif

// Keep-alive: the server sends it, the client answers with the same command.
inline constexpr uint16_t MAIN_KEEP_ALIVE = 0;
inline constexpr uint16_t SUB_KEEP_ALIVE = 1;

inline constexpr uint16_t MAIN_LOGON = 1;
inline constexpr uint16_t SUB_GR_LOGON_USERID = 2;     // C
inline constexpr uint16_t SUB_GR_LOGON_SUCCESS = 100;  // S
inline constexpr uint16_t SUB_GR_LOGON_ERROR = 101;    // S
inline constexpr uint16_t SUB_GR_LOGON_FINISH = 102;   // S

inline constexpr uint16_t MAIN_USER = 2;
inline constexpr uint16_t SUB_GR_USER_SIT_REQ = 1;           // C
inline constexpr uint16_t SUB_GR_USER_LOOKON_REQ = 2;        // C
inline constexpr uint16_t SUB_GR_USER_STANDUP_REQ = 3;       // C
inline constexpr uint16_t SUB_GR_USER_LEFT_GAME_REQ = 4;     // C
inline constexpr uint16_t SUB_GR_USER_AUTO_SIT_REQ = 5;      // C
inline constexpr uint16_t SUB_GR_USER_GET_GOLD_REQ = 6;      // C
inline constexpr uint16_t SUB_GR_USER_GET_VIP_REQ = 7;       // C
inline constexpr uint16_t SUB_GR_GET_TASK_PRIZE_REQ = 8;     // C
inline constexpr uint16_t SUB_GR_USER_RULE = 202;            // C
inline constexpr uint16_t SUB_GR_USER_COME = 100;            // S
inline constexpr uint16_t SUB_GR_USER_STATUS = 101;          // S
inline constexpr uint16_t SUB_GR_USER_SCORE = 102;           // S
inline constexpr uint16_t SUB_GR_SIT_FAILED = 103;           // S
inline constexpr uint16_t SUB_GR_USER_VIP_LEVEL = 105;       // S
inline constexpr uint16_t SUB_GR_UPDATE_GAME_TASK = 106;     // S
inline constexpr uint16_t SUB_GR_GET_TASK_PRIZE = 107;       // S
inline constexpr uint16_t SUB_GR_GET_TASK_PRIZE_FAIL = 108;  // S
inline constexpr uint16_t SUB_GR_RELIEF_RESULT = 109;        // S
inline constexpr uint16_t SUB_GR_GAME_TASK_INFO = 110;       // S
inline constexpr uint16_t SUB_GR_DROP_INFO = 111;            // S
inline constexpr uint16_t SUB_GR_UPDATE_CARDS_TOOL = 112;    // S
inline constexpr uint16_t SUB_GR_USER_FIRST_SIT = 113;       // S
inline constexpr uint16_t SUB_GR_UPDATE_USER_INFO = 114;     // S
inline constexpr uint16_t SUB_GR_USER_EQUIP = 115;           // S

inline constexpr uint16_t MAIN_SERVER_INFO = 3;
inline constexpr uint16_t SUB_GR_SERVER_INFO = 100;    // S
inline constexpr uint16_t SUB_GR_CONFIG_FINISH = 104;  // S

inline constexpr uint16_t MAIN_TABLE_STATUS = 4;
inline constexpr uint16_t SUB_GR_TABLE_STATUS = 101;  // S

inline constexpr uint16_t MAIN_MATCH = 6;
inline constexpr uint16_t SUB_GR_FINISH_MATCH_REQ = 2;      // C
inline constexpr uint16_t SUB_GR_ADD_STAMINA_REQ = 5;       // C
inline constexpr uint16_t SUB_GR_USER_MATCH_INFO = 1;       // S
inline constexpr uint16_t SUB_GR_FINISH_MATCH = 2;          // S
inline constexpr uint16_t SUB_GR_SIGNUP_MATCH_SUCCESS = 3;  // S
inline constexpr uint16_t SUB_GR_SIGNUP_MATCH_FAILED = 4;   // S
inline constexpr uint16_t SUB_GR_SHOW_ADD_STAMINA = 5;      // S
inline constexpr uint16_t SUB_GR_ADD_STAMINA_SUCCESS = 6;   // S
inline constexpr uint16_t SUB_GR_ADD_STAMINA_FAILED = 7;    // S

inline constexpr uint16_t MAIN_SYSTEM = 10;
inline constexpr uint16_t SUB_GR_MESSAGE = 100;  // S

inline constexpr uint16_t MAIN_GAME = 100;

inline constexpr uint16_t MAIN_FRAME = 101;
inline constexpr uint16_t SUB_GF_INFO = 1;         // C
inline constexpr uint16_t SUB_GF_USER_READY = 2;   // C
inline constexpr uint16_t SUB_GF_USER_CHAT = 200;  // C and S
inline constexpr uint16_t SUB_GF_OPTION = 100;     // S: game status
inline constexpr uint16_t SUB_GF_SCENE = 101;      // S
inline constexpr uint16_t SUB_GF_MESSAGE = 300;    // S

inline constexpr uint16_t MAIN_PRESENT = 102;
inline constexpr uint16_t SUB_GF_SEND_GIFT = 501;          // C request, S notice
inline constexpr uint16_t SUB_GF_SEND_GIFT_SUCCESS = 503;  // S
inline constexpr uint16_t SUB_GF_SEND_GIFT_FAILED = 504;   // S
inline constexpr uint16_t SUB_GF_PRESENT_IGNORED = 554;    // S, accepted and ignored
inline constexpr uint16_t SUB_GF_USE_PROP = 600;           // C
inline constexpr uint16_t SUB_GF_USE_PROP_RESULT = 601;    // S

// Descriptor kinds of the trailer.
inline constexpr uint16_t DTP_NULL = 0;
inline constexpr uint16_t DTP_USER_ACCOUNTS = 3;
inline constexpr uint16_t DTP_USER_EQUIP = 305;

// Message type bits of a text record.
inline constexpr uint16_t SMT_INFO = 0x0001;
inline constexpr uint16_t SMT_EJECT = 0x0002;  // show at the table
inline constexpr uint16_t SMT_CLOSE_ROOM = 0x1000;
inline constexpr uint16_t SMT_CLOSE_GAME = 0x4000;
inline constexpr uint16_t SMT_DISMISS_GAME = 0x1003;  // game dismissed with a reason

// Gifts and props known to the room.
inline constexpr uint16_t GIFT_EGG = 138;
inline constexpr uint16_t GIFT_FLOWER = 169;
inline constexpr uint32_t PROP_STOP_LOSS = 293;
inline constexpr uint32_t PROP_CARD_COUNTER = 600;
