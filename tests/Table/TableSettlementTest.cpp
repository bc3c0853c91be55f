/*
 * Plays complete hands of the card game on a test table and checks what settlement writes: the end
 * record sent to each chair and the coins on the seated users. A test usually deals a fixed deck,
 * bids the landlord's role to a known chair, notes how many service calls have been made, ends the
 * hand by play, leaving or dismissal, and then looks for the end record after that mark. The chair
 * found while dealing is kept in the fixture, and the scripted hands and expected values depend on
 * it. Other tests cover multiples, props, reconnect scenes and locked coins.
 */
#include <gtest/gtest.h>

#include "TableGameFixture.h"

namespace {

// Writes 17 cards as hex without leading zeros, separated by commas, with a semicolon after the
// last: a card 0x03 becomes "3,". The array must hold at least 17 entries. The buffer needs four
// bytes at most, for two digits, the separator and the closing zero.
std::string DealRow(const uint8_t* cards) {
    std::string line;
    char buf[8];
    for (int i = 0; i < 17; ++i) {
        std::snprintf(buf, sizeof(buf), "%X%c", cards[i], i == 16 ? ';' : ',');
        line += buf;
    }
    return line + "\n";
}

class Settlement : public TableGame {
protected:
    // Classic room, the ordered deck: the landlord (the chair with the As) holds
    // four As, 2s, 3s and 4s, and takes both jokers from the bottom.
    void StartOrdered(harness::Options o = {}) {
        // Overrides whatever room the caller put in the options, so a test that needs another room
        // has to set up its deal itself.
        o.roomNumber = 102;
        Start(o);
        std::string text;
        // Row r starts at card 17 * r, so the rows cover cards 0 to 16, 17 to 33 and 34 to 50. The
        // last three cards of the deck are not listed, as they are the bottom. The parser must
        // count the three rows as one deal.
        for (int r = 0; r < 3; ++r) text += DealRow(CLandLogic::m_cbCardData + 17 * r);
        ASSERT_EQ(CServerLogic::ParseLandCard(text + "(end)\n"), 1u);
        // Has to be set before the players are ready, because the hands are dealt inside ReadyAll
        // and are read straight after it.
        CTableFrameSink::m_cbUsePaiKuProbability = 100;
        h.ReadyAll();
        // Readying up does not tell who got which row, so the chair is found by its cards: a 0x03
        // at the low end of the hand, or a 0x01 among the 17 dealt. One player holds every 3 and
        // every A, so both tests point to the same chair.
        for (uint16_t c = 0; c < 3; ++c)
            if (h.game->GetHandCard(c)[h.game->GetHandCount(c) - 1] == 0x03 ||
                std::count(h.game->GetHandCard(c), h.game->GetHandCard(c) + 17, 0x01))
                land = c;
    }

    // The landlord leads a hard bomb of 3s, then singles; the farmers always pass.
    void LandlordSprings() {
        const uint8_t bomb[] = {0x33, 0x23, 0x13, 0x03};
        ASSERT_TRUE(h.Play(land, TYPE_HARD_BOMB, bomb, 4));
        // After the bomb 16 of the 20 cards are left. Two passes give the lead back to the
        // landlord, who plays the last card of his hand, the lowest, until the hand is empty and
        // the status leaves play. No farmer plays a card, which is what makes it a spring. An
        // ASSERT that fails here leaves the helper, not the calling test.
        while (h.Status() == GAME_STATUS_PLAY) {
            const uint16_t c = h.game->GetCurrentUser();
            if (c != land) {
                ASSERT_TRUE(h.Pass(c));
                continue;
            }
            const uint8_t card = h.game->GetHandCard(land)[h.game->GetHandCount(land) - 1];
            ASSERT_TRUE(h.Play(land, TYPE_SINGLE, &card, 1));
        }
    }

    // The landlord leads his lowest single and never plays again; the farmer after him
    // answers and then leads his whole hand out, one single at a time.
    void FarmersSpring() {
        // The landlord holds all the 3s and 4s, so the lowest card of this farmer is at least a 5
        // and beats the 3 led. From then on the two others pass, and the farmer gets rid of his 17
        // cards in 17 singles.
        const uint16_t f = (land + 1) % 3;
        const uint8_t low = h.game->GetHandCard(land)[h.game->GetHandCount(land) - 1];
        ASSERT_TRUE(h.Play(land, TYPE_SINGLE, &low, 1));
        while (h.Status() == GAME_STATUS_PLAY) {
            const uint16_t c = h.game->GetCurrentUser();
            if (c != f) {
                ASSERT_TRUE(h.Pass(c));
                continue;
            }
            const uint8_t card = h.game->GetHandCard(f)[h.game->GetHandCount(f) - 1];
            ASSERT_TRUE(h.Play(f, TYPE_SINGLE, &card, 1));
        }
    }

    // The chair matters, because the amounts in the record can differ from one viewer to another.
    // Take the start index just before the part of the hand under test, so that the record of an
    // earlier hand is not picked up.
    CMD_S_GameEnd EndTo(size_t from, uint16_t chair) {
        return As<CMD_S_GameEnd>(ToChair(from, SUB_S_GAME_END, chair));
    }

    uint16_t land = INVALID_CHAIR;
};

// The bomb doubles and the spring doubles again, so a farmer's multiple is 1 x 2 x 2 = 4 and the
// landlord's is the sum of both farmers', 8. The scores +8, -4 and -4 sum to zero. The option
// value 2 changes the winner's flag from 0x61 to 0x21 and must leave multiples and coins alone.
TEST_F(Settlement, SpringWithOneBomb) {
    for (const uint32_t extra : {0u, 2u}) {
        SCOPED_TRACE(extra);
        harness::Options o;
        for (uint32_t& e : o.extra) e = extra;
        StartOrdered(o);
        BidTo(land, false);
        const size_t from = h.service.calls.size();
        LandlordSprings();
        const CMD_S_GameEnd end = EndTo(from, 0);
        for (uint16_t c = 0; c < 3; ++c) {
            SCOPED_TRACE(c);
            const bool isLand = c == land;
            EXPECT_EQ(+end.lTotalMultiple[c], isLand ? 8 : 4);
            EXPECT_EQ(+end.lRawScore[c], isLand ? 8 : -4);
            EXPECT_EQ(+end.lGameScore[c], isLand ? 8 : -4);
            EXPECT_EQ(end.cbResultFlag[c], isLand ? (extra & 2 ? 0x21 : 0x61) : 0x02);
            EXPECT_EQ(end.cbCardCount[c], isLand ? 0 : 17);
            EXPECT_EQ(h.seated[c]->GetUserScore()->lScore, 100000 + (isLand ? 8 : -4));
        }
        EXPECT_EQ(h.Status(), GAME_STATUS_FREE);
    }
}

// The landlord plays once and the farmers win: anti-spring doubles every multiple (farmers 2,
// landlord 4). Every amount is exact at any stake, and what is written adds up to zero with
// the revenue even where the record's 32-bit fields can only show the clamped value.
TEST_F(Settlement, FarmersSpringIsExactAtAnyStake) {
    struct Case {
        const char* name;
        int32_t cell;
        bool capped;
        uint16_t revenueRate;
        int64_t farmerWritten, farmerRevenue, landWritten;
        int32_t farmerShown, landShown;  // the record as the landlord sees it
    };
    // A farmer wins cell x 2 and the landlord loses cell x 4. 16,777,217 is 2^24 + 1, the first
    // whole number a float cannot hold, so arithmetic in floats would show up as a wrong last
    // digit. At cell 1,500,000,000 a farmer wins 3,000,000,000, beyond INT32_MAX, and the record
    // shows the limit instead. In the last row 50 per mille of that win, 150,000,000, is revenue,
    // leaving 2,850,000,000.
    const Case cases[] = {
        {"cell 1", 1, false, 0, 2, 0, -4, 2, -4},
        {"a stake a float cannot hold", 16'777'217, false, 0, 33'554'434, 0, -67'108'868,
         33'554'434, -67'108'868},
        {"a landlord's loss past 32 bits", 1'500'000'000, false, 0, 3'000'000'000, 0,
         -6'000'000'000, INT32_MAX, INT32_MIN},
        {"revenue at a large stake", 1'500'000'000, true, 50, 2'850'000'000, 150'000'000,
         -6'000'000'000, INT32_MAX, INT32_MIN},
    };
    // Far above the largest loss of 6,000,000,000, so the cap on losses does not come into play
    // even in the row that turns it on.
    constexpr int64_t kRich = 1'000'000'000'000'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Options o;
        o.cellScore = c.cell;
        o.capped = c.capped;
        o.revenueRate = c.revenueRate;
        if (c.capped) o.serviceType = SERVICE_TYPE_GOLD | SERVICE_TYPE_REVENUE;
        for (int64_t& score : o.scores) score = kRich;
        StartOrdered(o);
        BidTo(land, false);
        const size_t from = h.service.calls.size();
        FarmersSpring();
        ASSERT_EQ(h.Status(), GAME_STATUS_FREE);
        const CMD_S_GameEnd end = EndTo(from, land);
        int64_t total = 0;
        for (uint16_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const bool isLand = i == land;
            EXPECT_EQ(+end.lTotalMultiple[i], isLand ? 4 : 2);
            EXPECT_EQ(end.cbResultFlag[i], isLand ? 0x02 : 0x61);
            EXPECT_EQ(+end.lGameScore[i], isLand ? c.landShown : c.farmerShown);
            // Taken from the user's 64-bit score and not from the record, whose fields are clamped
            // in the large rows.
            const int64_t written = h.seated[i]->GetUserScore()->lScore - kRich;
            EXPECT_EQ(written, isLand ? c.landWritten : c.farmerWritten);
            EXPECT_EQ(h.seated[i]->GetUserRevenue(), isLand ? 0 : c.farmerRevenue);
            // Revenue has left the players but is still part of the balance: 2 x (2,850,000,000 +
            // 150,000,000) - 6,000,000,000 = 0.
            total += written + h.seated[i]->GetUserRevenue();
        }
        EXPECT_EQ(total, 0);
    }
}

TEST_F(Settlement, TimesCardsAndSnagsMultiplyTheStake) {
    StartOrdered();
    ASSERT_TRUE(h.Fire(TIMER_START_CALL));
    // Chairs are asked in turn and refuse until the turn reaches the landlord, whose call ends the
    // calling.
    while (h.Status() == GAME_STATUS_CALL)
        h.Call(h.game->GetCurrentUser(), h.game->GetCurrentUser() == land);
    const uint16_t a = (land + 1) % 3, b = (land + 2) % 3;
    // Props: a times card needs a running hand, once, before the first play.
    const uint16_t prop4 = PROP_TIMES_CARD_4;
    EXPECT_FALSE(h.game->IsUsePropEnable(h.seated[a], PROP_CARD_COUNTER, 1, nullptr));
    EXPECT_FALSE(h.game->IsUsePropEnable(h.seated[a], 123, 1, nullptr));
    ASSERT_TRUE(h.game->IsUsePropEnable(h.seated[a], prop4, 1, nullptr));
    size_t from = h.service.calls.size();
    ASSERT_TRUE(h.game->OnEventUsePropSuccessed(h.seated[a], prop4, 1, nullptr));
    for (uint16_t c = 0; c < 3; ++c) {
        const auto times = As<CMD_S_TimesCard>(ToChair(from, SUB_S_TIMES_CARD, c));
        EXPECT_EQ(times.cbTimes, 4);
        EXPECT_EQ(+times.wChairID, a);
        // The card multiplies its user's own stake by 4. The landlord plays against both farmers,
        // so his multiple is their sum, 4 + 1 = 5, and the other farmer stays at 1.
        EXPECT_EQ(+times.dwTotalMultiple, c == a ? 4u : c == land ? 5u : 1u);
    }
    // A second times card is refused by the query and by the use itself, and the multiples read
    // next must not have moved.
    EXPECT_FALSE(h.game->IsUsePropEnable(h.seated[a], PROP_TIMES_CARD_2, 1, nullptr));
    EXPECT_FALSE(h.game->OnEventUsePropSuccessed(h.seated[a], PROP_TIMES_CARD_8, 1, nullptr));
    EXPECT_EQ(h.game->GetTotalMultiple(b), 1u);
    EXPECT_EQ(h.game->GetTotalMultiple(a), 4u);
    EXPECT_EQ(h.game->GetTotalMultiple(land), 5u);

    // Snag twice and show: base 8 (with the times card: A 32, B 8, landlord 40).
    ASSERT_TRUE(h.Snag(a, true));
    // The first farmer's snag and the landlord's snag double, this refusal does not, and showing
    // the hand doubles once more: 2 x 2 x 2 = 8. The landlord's 40 is again the sum 32 + 8.
    ASSERT_TRUE(h.Snag(b, false));
    ASSERT_TRUE(h.Snag(land, true));
    ASSERT_TRUE(h.Show(land, true));
    EXPECT_EQ(h.game->GetTotalMultiple(b), 8u);
    EXPECT_EQ(h.game->GetTotalMultiple(a), 32u);
    EXPECT_EQ(h.game->GetTotalMultiple(land), 40u);

    // The card counter in play goes to its user only.
    ASSERT_TRUE(h.game->IsUsePropEnable(h.seated[b], PROP_CARD_COUNTER, 1, nullptr));
    from = h.service.calls.size();
    ASSERT_TRUE(h.game->OnEventUsePropSuccessed(h.seated[b], PROP_CARD_COUNTER, 1, nullptr));
    const auto info = h.Records(from, SUB_S_OUT_CARDS_INFO);
    // Exactly one record for the whole table, so the two other players learn nothing from it.
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(h.ChairOf(info[0].user), b);
    EXPECT_EQ(info[0].data.size(), 15u);
    // After a play, no times card.
    const uint8_t card = h.game->GetHandCard(land)[19];
    ASSERT_TRUE(h.Play(land, TYPE_SINGLE, &card, 1));
    // The limit is a player's own first play: the landlord has now played and is refused, while
    // the farmer, who has neither played nor used a times card, may still use one.
    EXPECT_FALSE(h.game->IsUsePropEnable(h.seated[land], PROP_TIMES_CARD_2, 1, nullptr));
    EXPECT_TRUE(h.game->IsUsePropEnable(h.seated[b], PROP_TIMES_CARD_2, 1, nullptr));
}

// Room multiple 2: the bottom cards (both jokers and a K: the rocket class, 4)
// and a wild bottom card (2) multiply the stake; both are off below 2.
TEST_F(Settlement, RoomMultipleTurnsOnBottomAndWildMultiples) {
    struct Case {
        const char* name;
        uint16_t room;
        uint8_t roomMultiple;
        uint8_t wildValue;  // 0: classic
        uint8_t type, backMultiple, wildMultiple;
        uint32_t farmer;  // before showing
    };
    // The farmer's value is room multiple x bottom multiple x wild multiple: 2 x 4 x 1 = 8, and 2
    // x 4 x 2 = 16 when the wild rank is the K in the bottom. A wild 5 is not among the bottom
    // cards, so that row stays at 8. With room multiple 1 both extra factors stay 1, although the
    // bottom cards are the same.
    const Case cases[] = {
        {"room multiple 1", 102, 1, 0, BACK_PLAIN, 1, 1, 1},
        {"room multiple 2, classic", 102, 2, 0, BACK_ROCKET, 4, 1, 8},
        {"room multiple 2, the K is wild", 105, 2, 0x0D, BACK_ROCKET, 4, 2, 16},
        {"room multiple 2, another rank is wild", 105, 2, 0x05, BACK_ROCKET, 4, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Options o;
        o.roomNumber = c.room;
        // StartOrdered would force room 102, so its steps are repeated here with the room of the
        // case, and the room multiple is put in before anyone is ready.
        Start(o);
        CTableFrameSink::m_RoomConfig[2] = c.roomMultiple;
        std::string text;
        for (int r = 0; r < 3; ++r) text += DealRow(CLandLogic::m_cbCardData + 17 * r);
        ASSERT_EQ(CServerLogic::ParseLandCard(text + "(end)\n"), 1u);
        CTableFrameSink::m_cbUsePaiKuProbability = 100;
        h.ReadyAll();
        // The wild rank is not chosen by the test, so the deal is dismissed and repeated, with the
        // clock set to a new time, until the low four bits of the wild card match. The players
        // must sit down again before they can be ready. The limit on t turns a rank that never
        // comes up into a failure instead of an endless loop.
        for (int t = 1; (h.game->GetLaiZiCard() & 0x0F) != c.wildValue; ++t) {
            ASSERT_LT(t, 2000);
            ASSERT_TRUE(h.table->DismissGame(nullptr));
            base::Clock::UseManual(uint64_t(t) * 1000, 1'700'000'000 + t);
            for (uint16_t i = 0; i < 3; ++i) h.table->PerformSitDownAction(i, h.seated[i], nullptr);
            h.ReadyAll();
        }
        ASSERT_TRUE(h.Fire(TIMER_START_CALL));
        // Here the landlord is simply whoever opens the calling. His hand does not matter, because
        // only the bottom cards and the wild rank are under test. Both others refuse to snag,
        // which keeps that doubling out of the numbers.
        land = h.game->GetCurrentUser();
        ASSERT_TRUE(h.Call(land, true));
        ASSERT_TRUE(h.Snag((land + 1) % 3, false));
        // Marked before the last refusal, since that call is the one that sends the start record
        // read below.
        const size_t from = h.service.calls.size();
        ASSERT_TRUE(h.Snag((land + 2) % 3, false));
        ASSERT_EQ(h.Status(), GAME_STATUS_BRIGHT);
        for (uint16_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const auto start = As<CMD_S_BrightCardStart>(ToChair(from, SUB_S_BRIGHT_START, i));
            EXPECT_EQ(start.cbBackCardType, c.type);
            EXPECT_EQ(start.cbBackCardMultiple, c.backMultiple);
            EXPECT_EQ(+start.dwTotalMultiple, i == land ? 2 * c.farmer : c.farmer);
        }
        const size_t shown = h.service.calls.size();
        ASSERT_TRUE(h.Show(land, false));
        const auto call = ToChair(shown, SUB_S_LORD_BRIGHT_CARD, (land + 1) % 3);
        CMD_S_LordBrightCard bright{};
        // Goes through the reader with the received length, not through a plain copy into the
        // struct. The landlord declines to show, so the farmer's multiple must be the same as at
        // the start.
        ASSERT_TRUE(ReadLordBrightCard(call.data.data(), uint16_t(call.data.size()), bright));
        EXPECT_EQ(bright.cbLaiZiMultiple, c.wildMultiple);
        EXPECT_EQ(+bright.dwTotalMultiple, c.farmer);
    }
}

// No snag, no show, room multiple 1: a farmer's total multiple is 1, the landlord's 2.
TEST_F(Settlement, PlayerLeavingTheGame) {
    struct Case {
        const char* name;
        bool inPlay;
        int leaver;           // 0 the landlord (or the opener while calling), 1 a farmer
        int64_t leaverValue;  // the leaver's coins
        int32_t leaverRaw, leaverScore, landScore, farmerScore;
    };
    // During the calling there is no landlord yet, so both players who stay get the farmer's
    // score. When the landlord himself leaves, his row's landScore is not looked at, because the
    // leaver is matched first. These scores need not sum to zero: -16 + 1 + 1 = -14.
    const Case cases[] = {
        {"leaves during the calling", false, 0, 100000, -50, -50, 1, 1},
        {"the landlord leaves during play", true, 0, 100000, -16, -16, 0, 1},
        {"a farmer leaves during play", true, 1, 100000, -4, -4, 4, 1},
        // Negative scores forbidden: the loss is cut to what he has, the raw score is not.
        {"a landlord with 5 coins leaves", true, 0, 5, -16, -5, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Options o;
        o.capped = c.leaverValue != 100000;
        StartOrdered(o);
        uint16_t leaver = land;
        if (c.inPlay) {
            BidTo(land, false);
            leaver = c.leaver == 0 ? land : (land + 1) % 3;
        } else {
            ASSERT_TRUE(h.Fire(TIMER_START_CALL));
            leaver = h.game->GetCurrentUser();
        }
        // Set after the deal and the bidding, so that a player with 5 coins can be tested without
        // having to start the hand with them.
        h.seated[leaver]->GetUserScore()->lScore = c.leaverValue;
        const size_t from = h.service.calls.size();
        ASSERT_TRUE(h.table->PerformStandUpAction(h.seated[leaver], false));
        // Read from the next chair, whose player is still seated.
        const CMD_S_GameEnd end = EndTo(from, (leaver + 1) % 3);
        for (uint16_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            int32_t expected = c.farmerScore;
            if (i == leaver)
                expected = c.leaverScore;
            else if (c.inPlay && i == land)
                expected = c.landScore;
            EXPECT_EQ(+end.lGameScore[i], expected);
            // The raw score keeps the full penalty while the written one is capped: with 5 coins
            // the raw score is -16, the score is -5 and the coins end at 0.
            EXPECT_EQ(+end.lRawScore[i], i == leaver ? c.leaverRaw : expected);
            EXPECT_EQ(end.cbResultFlag[i], i == leaver ? GAME_RESULT_FLEE : GAME_RESULT_DRAW);
            EXPECT_EQ(h.seated[i]->GetUserScore()->lScore,
                      (i == leaver ? c.leaverValue : 100000) + expected);
        }
        EXPECT_EQ(h.Status(), GAME_STATUS_FREE);
        EXPECT_FALSE(h.HasTimer(TIMER_TURN));
    }
}

TEST_F(Settlement, DismissalWritesNoScore) {
    for (const bool beforeCalling : {true, false}) {
        SCOPED_TRACE(beforeCalling);
        StartOrdered();
        if (!beforeCalling) BidTo(land, false);
        const size_t from = h.service.calls.size();
        ASSERT_TRUE(h.table->DismissGame(nullptr));
        for (size_t i = from; i < h.service.calls.size(); ++i)
            EXPECT_NE(h.service.calls[i].what, "score");
        const auto ends = h.Records(from, SUB_S_GAME_END);
        // One record for each chair, although nothing was won or lost.
        ASSERT_EQ(ends.size(), 3u);
        const auto end = As<CMD_S_GameEnd>(ends[0]);
        int total = 0;
        for (uint16_t i = 0; i < 3; ++i) {
            EXPECT_EQ(+end.lGameScore[i], 0);
            EXPECT_EQ(h.seated[i]->GetUserScore()->lScore, 100000);
            total += end.cbCardCount[i];
        }
        // Before the landlord is known the three hands hold 3 x 17 = 51 cards. Afterwards he has
        // taken the three bottom cards, which makes 54.
        EXPECT_EQ(total, beforeCalling ? 51 : 54);
        // A dismissed deal never opens the calling later.
        EXPECT_FALSE(h.HasTimer(TIMER_START_CALL));
        EXPECT_FALSE(h.HasTimer(TIMER_TURN));
    }
}

TEST_F(Settlement, CapsAndRevenueWhenNegativeScoresAreForbidden) {
    struct Case {
        const char* name;
        int64_t landValue, poorValue;
        uint32_t richProp;  // a times card of the rich farmer, 0 for none
        int32_t landRaw;
        int32_t land, poor;  // scores written
        uint8_t landFlag, poorFlag;
        // Each view sums to zero. The landlord sees his win after revenue: in the first case he
        // collects 40 + 3 = 43, pays 2 (50 per mille, rounded down) and sees 41 against -2 and
        // -39. The poor farmer sees the amounts before revenue, 43 against -3 and -40, so his own
        // line agrees with the coins he lost.
        int32_t landSees[3], poorSees[3];  // land, poor farmer, rich farmer
    };
    // Cell 10, farmers' stake 40 each (multiple 4), revenue 50 per mille of a win.
    const Case cases[] = {
        {"a poor farmer loses only what he has",
         100000,
         3,
         0,
         80,
         41,
         -3,
         0x61,
         0x0A,
         {41, -2, -39},
         {43, -3, -40}},
        {"a poor landlord wins only what he has",
         20,
         100000,
         0,
         80,
         19,
         -10,
         0x71,
         0x02,
         {19, -10, -9},
         {20, -10, -10}},
        // 21 does not split evenly: the second farmer after the landlord takes q.
        {"a poor landlord, an odd cap",
         21,
         100000,
         0,
         80,
         20,
         -11,
         0x71,
         0x02,
         {20, -11, -9},
         {21, -11, -10}},
        // Stakes 40 and 160: the capped 20 splits 4 : 1 by the times factors.
        {"a poor landlord against a times card",
         20,
         100000,
         PROP_TIMES_CARD_4,
         200,
         19,
         -4,
         0x71,
         0x02,
         {19, -3, -16},
         {20, -4, -16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Options o;
        o.capped = true;
        o.cellScore = 10;
        o.serviceType = SERVICE_TYPE_GOLD | SERVICE_TYPE_REVENUE;
        o.revenueRate = 50;
        StartOrdered(o);
        const uint16_t poor = (land + 1) % 3, rich = (land + 2) % 3;
        h.seated[land]->GetUserScore()->lScore = c.landValue;
        h.seated[poor]->GetUserScore()->lScore = c.poorValue;
        // Used before the bidding, so the farmer has not played yet. His stake becomes 40 x 4 =
        // 160 and the landlord's raw score 40 + 160 = 200. The landlord owns 20 and can win no
        // more, which splits into 4 and 16, and revenue of 1 leaves him 19.
        if (c.richProp != 0) {
            ASSERT_TRUE(h.game->OnEventUsePropSuccessed(h.seated[rich], c.richProp, 1, nullptr));
        }
        BidTo(land, false);
        const size_t from = h.service.calls.size();
        LandlordSprings();
        const CMD_S_GameEnd landView = EndTo(from, land);
        const CMD_S_GameEnd poorView = EndTo(from, poor);
        EXPECT_EQ(+landView.lRawScore[land], c.landRaw);
        EXPECT_EQ(landView.cbResultFlag[land], c.landFlag);
        EXPECT_EQ(landView.cbResultFlag[poor], c.poorFlag);
        EXPECT_EQ(+landView.lGameScore[land], c.landSees[0]);
        EXPECT_EQ(+landView.lGameScore[poor], c.landSees[1]);
        EXPECT_EQ(+landView.lGameScore[rich], c.landSees[2]);
        EXPECT_EQ(+poorView.lGameScore[land], c.poorSees[0]);
        EXPECT_EQ(+poorView.lGameScore[poor], c.poorSees[1]);
        EXPECT_EQ(+poorView.lGameScore[rich], c.poorSees[2]);
        // The coins must follow the landlord's own view, after revenue, whatever the farmers are
        // shown.
        EXPECT_EQ(h.seated[land]->GetUserScore()->lScore, c.landValue + c.land);
        EXPECT_EQ(h.seated[poor]->GetUserScore()->lScore, c.poorValue + c.poor);
    }
}

TEST_F(Settlement, LockGoldScenesAndOffLine) {
    StartOrdered();
    // Scenes for every status, by size.
    const auto sceneSize = [&](uint16_t chair) {
        // Asks for the scene as a client would and returns the size of the first 101/101 record
        // sent in answer, or 0 if none came, which no expected size equals.
        const size_t from = h.service.calls.size();
        const uint8_t body = 0;
        h.table->OnEventSocketFrame(1, &body, 1, h.seated[chair]);
        for (size_t i = from; i < h.service.calls.size(); ++i)
            if (h.service.calls[i].main == 101 && h.service.calls[i].sub == 101)
                return h.service.calls[i].data.size();
        return size_t{0};
    };
    EXPECT_EQ(sceneSize(0), 33u);
    EXPECT_EQ(h.game->GetGameLockGold(h.seated[0]), 64);  // classic room: cell x 64
    ASSERT_TRUE(h.Fire(TIMER_START_CALL));
    EXPECT_EQ(sceneSize(0), 38u);
    while (h.Status() == GAME_STATUS_CALL)
        h.Call(h.game->GetCurrentUser(), h.game->GetCurrentUser() == land);
    EXPECT_EQ(sceneSize(1), 38u);
    while (h.Status() == GAME_STATUS_SNAG) h.Snag(h.game->GetCurrentUser(), false);
    EXPECT_EQ(sceneSize(2), 43u);
    // The landlord's answer starts the play, and the scene grows from 43 to 95 bytes.
    ASSERT_TRUE(h.Show(land, true));
    EXPECT_EQ(sceneSize(0), 95u);
    CMD_S_StatusPlay play{};
    {
        // The same request again, from a farmer's seat, this time keeping the bytes to look into
        // them.
        const size_t from = h.service.calls.size();
        const uint8_t body = 0;
        h.table->OnEventSocketFrame(1, &body, 1, h.seated[(land + 1) % 3]);
        for (size_t i = from; i < h.service.calls.size(); ++i)
            if (h.service.calls[i].sub == 101 && h.service.calls[i].main == 101)
                std::memcpy(&play, h.service.calls[i].data.data(), sizeof(play));
    }
    EXPECT_EQ(+play.wLandUser, land);
    EXPECT_EQ(+play.wCurrentUser, land);
    EXPECT_EQ(play.cbTimeOut, 30);
    // The landlord has shown his hand, so a farmer who comes back must get all 20 of his cards as
    // well as his own 17.
    EXPECT_EQ(std::vector<uint8_t>(play.cbLandCard, play.cbLandCard + 20),
              std::vector<uint8_t>(h.game->GetHandCard(land), h.game->GetHandCard(land) + 20));
    EXPECT_EQ(std::vector<uint8_t>(play.cbHandCard, play.cbHandCard + 17),
              std::vector<uint8_t>(h.game->GetHandCard((land + 1) % 3),
                                   h.game->GetHandCard((land + 1) % 3) + 17));

    // Off-line in play: after 5 s the table takes over, counted as a time-out.
    const uint16_t f = (land + 1) % 3, g = (land + 2) % 3;
    // Each chair has its own timer, TIMER_OFFLINE plus the chair number. Coming back cancels it,
    // so the first farmer ends with no trustee, while the second one's runs out.
    h.table->OnUserOffLine(f);
    ASSERT_TRUE(h.HasTimer(TIMER_OFFLINE + f));
    h.table->OnUserReConnect(f);
    EXPECT_FALSE(h.HasTimer(TIMER_OFFLINE + f));
    h.table->OnUserOffLine(g);
    ASSERT_TRUE(h.Fire(TIMER_OFFLINE + g));
    EXPECT_EQ(h.game->GetTrustee(g), TRUST_SERVER);
    EXPECT_EQ(h.game->GetTimeOutCount(g), 1);
    EXPECT_EQ(h.game->GetTrustee(f), TRUST_NONE);

    h.Shutdown();
    harness::Options o;
    o.cellScore = 3;
    o.scores[0] = 1000;
    Start(o);
    // The lock starts with the hand: 0 before anyone is ready, then 3 x 128 = 384 from the deal
    // on.
    EXPECT_EQ(h.game->GetGameLockGold(h.seated[0]), 0);  // not playing
    h.ReadyAll();
    EXPECT_EQ(h.game->GetGameLockGold(h.seated[0]), 384);  // cell x 128
    h.seated[0]->GetUserScore()->lScore = 100;
    // With fewer coins than 384 the lock is what the player has, here 100.
    EXPECT_EQ(h.game->GetGameLockGold(h.seated[0]), 100);
}

}  // namespace
