#pragma once
// What the end-of-hand screen needs of a finished hand.

#include <cstdint>
#include <string>

struct tagGameResult {
    std::string strAvatar[3];  // avatar picture per chair
    char szNickName[3][128] = {};
    uint8_t cbCardCount[3] = {};
    uint8_t cbCardData[54] = {};
    uint8_t cbResultFlag[3] = {};
    int32_t lGameScore[3] = {};
    int32_t lRawScore[3] = {};
    int32_t lTotalMultiple[3] = {};
    int32_t lReserved[3] = {};
};
