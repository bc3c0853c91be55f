/*
 * Feeds raw byte buffers and deliberately dirty structs to the game record helpers, then checks
 * the sizes they report, the bytes they leave and the input they refuse. The builders return how
 * many bytes to send, and the readers accept a buffer only when its length agrees with the record.
 * Structs are prefilled with 0xEE so that a card slot left uncleared shows up as nonzero.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Server/CMD_Game.h"

namespace {

TEST(GameMessages, ClientPlayRecordSizeMustMatchItsCount) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool accepted;
    };
    std::vector<uint8_t> full = {3, 20};
    full.resize(22, 0x11);
    // 21 cards in 23 bytes still satisfies size == count + 2, so only the limit of 20 cards can
    // refuse this one.
    std::vector<uint8_t> tooMany = {3, 21};
    tooMany.resize(23, 0x11);
    const Case cases[] = {
        {"single", {1, 1, 0x13}, true},
        {"pair", {2, 2, 0x13, 0x23}, true},
        {"twenty cards, 22 bytes", full, true},
        {"size below count + 2", {2, 2, 0x13}, false},
        {"size above count + 2", {1, 1, 0x13, 0x23}, false},
        {"longer than 22 bytes", tooMany, false},
        {"head only says one card", {1, 1}, false},
        {"one byte", {1}, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        CMD_C_OutCard record{};
        // The reader has to zero the slots beyond the count itself; the loop below would otherwise
        // meet 0xEE.
        std::memset(&record, 0xEE, sizeof(record));
        const bool ok = ReadOutCard(c.bytes.data(), static_cast<uint16_t>(c.bytes.size()), record);
        EXPECT_EQ(ok, c.accepted) << c.name;
        if (!ok) continue;
        for (size_t i = record.cbCardCount; i < LAND_MAX_COUNT; ++i)
            EXPECT_EQ(record.cbCardData[i], 0) << c.name << ": card " << i;
    }
}

TEST(GameMessages, ServerPlayRecordBuildsAndReadsBack) {
    // A hand whose tail still holds cards already removed.
    const uint8_t hand[LAND_MAX_COUNT] = {0x21, 0x11, 0x0D, 0x3C, 0x2B, 0x1A, 0x09};
    CMD_S_OutCard record;
    std::memset(&record, 0xEE, sizeof(record));
    record.cbTimeLeft = 30;
    record.cbCardType = 1;
    record.wOutCardUser = 2;
    record.wNextUser = 0;
    record.dwTotalMultiple = 6;
    const uint16_t size = SetOutCardData(record, hand, 2);
    // 13 is 11 bytes ahead of the cards plus 2 cards, so the unused 18 slots are not sent.
    EXPECT_EQ(size, 13);
    for (size_t i = 2; i < LAND_MAX_COUNT; ++i) EXPECT_EQ(record.cbCardData[i], 0) << i;

    CMD_S_OutCard back{};
    ASSERT_TRUE(ReadOutCard(&record, size, back));
    EXPECT_EQ(back.cbCardCount, 2);
    EXPECT_EQ(back.cbCardData[1], 0x11);
    // EXPECT_EQ takes its arguments by reference; the cast hands it a temporary copy instead of
    // the member itself.
    EXPECT_EQ(static_cast<int>(back.wOutCardUser), 2);
    // The record says 2 cards, which fits 13 bytes and not 14; 10 bytes do not even cover the 11
    // ahead of the cards.
    EXPECT_FALSE(ReadOutCard(&record, size + 1, back));
    EXPECT_FALSE(ReadOutCard(&record, 10, back));
    EXPECT_EQ(SetOutCardData(record, hand, 21), 0) << "more cards than a hand holds";
}

TEST(GameMessages, LordBrightCardIsSevenOrTwentySevenBytes) {
    const uint8_t hand[LAND_MAX_COUNT] = {0x4F, 0x4E, 0x01, 0x11, 0x21, 0x31};
    CMD_S_LordBrightCard record;
    std::memset(&record, 0xEE, sizeof(record));
    EXPECT_EQ(SetLordBrightHand(record, false, hand, 6), 7);
    EXPECT_EQ(record.cbBrightCard, 0);
    // The hand goes out whole or not at all: 7 + 20 slots, although only 6 are filled.
    EXPECT_EQ(SetLordBrightHand(record, true, hand, 6), 27);
    EXPECT_EQ(record.cbBrightCard, 1);
    for (size_t i = 6; i < LAND_MAX_COUNT; ++i) EXPECT_EQ(record.cbHandCard[i], 0) << i;

    struct Case {
        uint16_t size;
        bool accepted;
        bool hasHand;
    };
    const Case cases[] = {{7, true, false},  {27, true, true},   {6, false, false},
                          {8, false, false}, {26, false, false}, {28, false, false}};
    for (const Case& c : cases) {
        CMD_S_LordBrightCard out{};
        // Starts as the opposite of the expected answer, so an output the reader never wrote
        // cannot pass.
        bool hasHand = !c.hasHand;
        // The record still has cbBrightCard at 1 from the second build, yet 7 bytes must report no
        // hand: the size decides, not the flag.
        EXPECT_EQ(ReadLordBrightCard(&record, c.size, out, &hasHand), c.accepted) << c.size;
        if (c.accepted) {
            EXPECT_EQ(hasHand, c.hasHand) << c.size;
        }
    }
}

TEST(GameMessages, FixedRecordsReadOnlyAtTheirSize) {
    const uint8_t bytes[16] = {1};
    CMD_C_CallLord call{};
    EXPECT_TRUE(ReadGameRecord(bytes, 1, call));
    EXPECT_FALSE(ReadGameRecord(bytes, 0, call));
    EXPECT_FALSE(ReadGameRecord(bytes, 2, call));
    CMD_S_PassCard pass{};
    EXPECT_TRUE(ReadGameRecord(bytes, 6, pass));
    EXPECT_FALSE(ReadGameRecord(nullptr, 6, pass));
}

TEST(GameMessages, GameEndPacksTheHandsLeft) {
    uint8_t hands[LAND_PLAYER_COUNT][LAND_MAX_COUNT] = {};
    hands[0][0] = 0x01, hands[0][1] = 0x02, hands[0][2] = 0x03;  // only 1 left
    hands[2][0] = 0x31, hands[2][1] = 0x32;
    CMD_S_GameEnd end;
    std::memset(&end, 0xEE, sizeof(end));
    // Chair 0 gives one card, chair 1 none and chair 2 two, so chair 2's cards follow directly in
    // slots 1 and 2 with no gap.
    const uint8_t counts[LAND_PLAYER_COUNT] = {1, 0, 2};
    ASSERT_TRUE(SetGameEndCards(end, hands, counts));
    EXPECT_EQ(end.cbCardData[0], 0x01);
    EXPECT_EQ(end.cbCardData[1], 0x31);
    EXPECT_EQ(end.cbCardData[2], 0x32);
    for (size_t i = 3; i < LAND_FULL_COUNT; ++i) EXPECT_EQ(end.cbCardData[i], 0) << i;
    const uint8_t bad[LAND_PLAYER_COUNT] = {21, 0, 0};
    EXPECT_FALSE(SetGameEndCards(end, hands, bad));
}

TEST(GameMessages, TurnTimerParameterPacksChairAndStatus) {
    const uint32_t param = MakeTurnTimerParam(2, GAME_STATUS_PLAY);
    // The chair fills the low 16 bits and the status the high 16: 104 * 65536 + 2 = 6815746.
    EXPECT_EQ(param, 2u | (104u << 16));
    EXPECT_EQ(TurnTimerChair(param), 2);
    EXPECT_EQ(TurnTimerStatus(param), GAME_STATUS_PLAY);
}

}  // namespace
