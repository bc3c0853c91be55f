/*
 * Plays whole hands on a three-seat card table and checks what the table sends, which timers it
 * sets and which scores it writes. One test runs long series of hands on a policy driver and looks
 * at the order of statuses; the other steers a single hand and reads its records field by field.
 * Requests go through the shared harness h, whose service.calls log keeps growing, so the scripted
 * test stores the log's size in from before an action and looks up only later entries. Steps must
 * follow the statuses in order: ready, deal, call, snag, bright, play, free.
 */
#include <gtest/gtest.h>

#include "TableGameFixture.h"

namespace {

TEST_F(TableGame, SeededHandsKeepEveryInvariant) {
    for (const uint16_t room : {uint16_t{105}, uint16_t{102}}) {
        SCOPED_TRACE(room);
        harness::Options o;
        o.roomNumber = room;
        Start(o);
        // Start runs once per room, so the 150 hands follow each other on one table and state left
        // over from one hand can upset the next.
        for (uint32_t hand = 0; hand < 150; ++hand) {
            SCOPED_TRACE(hand);
            // The manual clock is set before the hand is dealt and differs per hand, and the
            // driver's seed is hand + room, so a failing hand can be repeated from the two traced
            // numbers.
            base::Clock::UseManual(hand * 7919, 1'700'000'000 + hand);
            if (hand == 0)
                h.ReadyAll();
            else
                h.NextHand();
            ASSERT_EQ(h.Status(), GAME_STATUS_SEND);
            harness::PolicyDriver driver(h, hand + room);
            ASSERT_EQ(driver.PlayHand(), "");
            // The driver starts watching when the table is already at 100, so its list lacks the
            // leading 0 that is inserted below before comparing.
            const std::vector<uint8_t> expected = {0, 100, 101, 102, 103, 104, 0};
            std::vector<uint8_t> seen = driver.statuses;
            seen.insert(seen.begin(), 0);
            EXPECT_EQ(seen, expected);
            ASSERT_EQ(driver.gameEnds.size(), 1u);
        }
    }
}

// One hand from the deal to the end, every record read field by field.
TEST_F(TableGame, ScriptedHandSendsEveryRecordFieldByField) {
    // The default options give a cell score and a multiple of 1; every amount expected below is
    // built on these.
    Start();
    h.ReadyAll();
    ASSERT_EQ(h.Status(), GAME_STATUS_SEND);
    EXPECT_EQ(h.timers[TIMER_START_CALL].elapse, 3000u);

    // The deal: a player sees his own row only, a robot every row and the bottom.
    for (uint16_t chair = 0; chair < 3; ++chair) {
        SCOPED_TRACE(chair);
        const auto send = As<CMD_S_SendCard>(ToChair(0, SUB_S_SEND_CARD, chair));
        // Unary plus turns the field into a temporary: EXPECT_EQ takes its arguments by reference,
        // which cannot bind to a wide field of a packed record.
        EXPECT_EQ(+send.lCellScore, 1);
        EXPECT_EQ(+send.dwTotalMultiple, 1u);
        const bool robot = chair != 0;
        for (uint16_t row = 0; row < 3; ++row) {
            if (robot || row == chair) {
                // Rows are 20 wide to leave room for the landlord's three bottom cards, so after a
                // deal of 17 the last three slots must be 0. Both sides are sorted because only
                // the set of cards matters here.
                EXPECT_EQ(Sorted(send.cbHandCard[row], 17), Sorted(h.game->GetHandCard(row), 17));
                for (int k = 17; k < 20; ++k) EXPECT_EQ(send.cbHandCard[row][k], 0);
            } else {
                EXPECT_EQ(Sorted(send.cbHandCard[row], 20), std::vector<uint8_t>(20, 0));
            }
        }
        if (robot)
            EXPECT_EQ(Sorted(send.cbBackCard, 3), Sorted(h.game->GetBackCard(), 3));
        else
            EXPECT_EQ(Sorted(send.cbBackCard, 3), std::vector<uint8_t>(3, 0));
    }

    // Calling opens at a random chair.
    size_t from = h.service.calls.size();
    ASSERT_TRUE(h.Fire(TIMER_START_CALL));
    ASSERT_EQ(h.Status(), GAME_STATUS_CALL);
    const uint16_t first = h.game->GetCurrentUser();
    ASSERT_LT(first, 3);
    for (uint16_t chair = 0; chair < 3; ++chair) {
        const auto call = As<CMD_S_CallLord>(ToChair(from, SUB_S_CALL_LORD, chair));
        EXPECT_EQ(call.cbCallLord, 0);
        // The opening record reports no answer yet: the caller is INVALID_CHAIR and only the next
        // chair is named.
        EXPECT_EQ(+call.wCallUser, INVALID_CHAIR);
        EXPECT_EQ(+call.wNextUser, first);
        EXPECT_EQ(+call.dwTotalMultiple, 1u);
    }
    EXPECT_EQ(LastTurnTimer(from).elapse, 10500u);
    EXPECT_EQ(LastTurnTimer(from).param, MakeTurnTimerParam(first, GAME_STATUS_CALL));

    // The opener passes, the next chair calls.
    const uint16_t w = (first + 1) % 3, x = (first + 2) % 3, y = first;
    from = h.service.calls.size();
    ASSERT_TRUE(h.Call(first, false));
    auto call = As<CMD_S_CallLord>(ToChair(from, SUB_S_CALL_LORD, 1));
    EXPECT_EQ(call.cbCallLord, 0);
    EXPECT_EQ(+call.wCallUser, first);
    EXPECT_EQ(+call.wNextUser, w);
    EXPECT_EQ(LastTurnTimer(from).elapse, 11000u);
    EXPECT_EQ(LastTurnTimer(from).param, MakeTurnTimerParam(w, GAME_STATUS_CALL));

    from = h.service.calls.size();
    ASSERT_TRUE(h.Call(w, true));
    call = As<CMD_S_CallLord>(ToChair(from, SUB_S_CALL_LORD, 2));
    EXPECT_EQ(call.cbCallLord, 1);
    EXPECT_EQ(+call.wCallUser, w);
    EXPECT_EQ(+call.wNextUser, INVALID_CHAIR);
    // The successful call ends the calling round and opens snagging within the same request, so
    // both records are found after the same from.
    ASSERT_EQ(h.Status(), GAME_STATUS_SNAG);
    auto snag = As<CMD_S_SnagLord>(ToChair(from, SUB_S_SNAG_LORD, 0));
    EXPECT_EQ(snag.cbSnagLord, 0);
    EXPECT_EQ(+snag.wSnagUser, INVALID_CHAIR);
    EXPECT_EQ(+snag.wNextUser, x);
    EXPECT_EQ(LastTurnTimer(from).elapse, 11000u);
    EXPECT_EQ(LastTurnTimer(from).param, MakeTurnTimerParam(x, GAME_STATUS_SNAG));

    // X snags, Y does not, the calling winner snags back: multiple 4.
    from = h.service.calls.size();
    ASSERT_TRUE(h.Snag(x, true));
    snag = As<CMD_S_SnagLord>(ToChair(from, SUB_S_SNAG_LORD, x));
    EXPECT_EQ(snag.cbSnagLord, 1);
    EXPECT_EQ(+snag.wSnagUser, x);
    EXPECT_EQ(+snag.wNextUser, y);
    EXPECT_EQ(+snag.dwTotalMultiple, 2u * 2u);  // landlord X: twice a farmer's 2
    EXPECT_EQ(LastTurnTimer(from).elapse, 10500u);
    ASSERT_TRUE(h.Snag(y, false));
    from = h.service.calls.size();
    ASSERT_TRUE(h.Snag(w, true));
    snag = As<CMD_S_SnagLord>(ToChair(from, SUB_S_SNAG_LORD, y));
    EXPECT_EQ(+snag.wNextUser, INVALID_CHAIR);
    // Chair y is a farmer and sees 4; the landlord's own copy carries twice that, as the start
    // records below show with 8.
    EXPECT_EQ(+snag.dwTotalMultiple, 4u);
    ASSERT_EQ(h.Status(), GAME_STATUS_BRIGHT);
    EXPECT_EQ(h.game->GetLandUser(), w);
    EXPECT_EQ(h.game->GetHandCount(w), 20);
    for (uint16_t chair = 0; chair < 3; ++chair) {
        const auto start = As<CMD_S_BrightCardStart>(ToChair(from, SUB_S_BRIGHT_START, chair));
        EXPECT_EQ(start.cbBackCardType, BACK_PLAIN);  // room multiple 1: bottom multiples off
        EXPECT_EQ(start.cbBackCardMultiple, 1);
        EXPECT_EQ(Sorted(start.cbBackCard, 3), Sorted(h.game->GetBackCard(), 3));
        EXPECT_EQ(+start.wLandUser, w);
        EXPECT_EQ(+start.dwTotalMultiple, chair == w ? 8u : 4u);
    }
    EXPECT_EQ(LastTurnTimer(from).elapse, 10000u);
    EXPECT_EQ(LastTurnTimer(from).param, MakeTurnTimerParam(w, GAME_STATUS_BRIGHT));

    // The landlord shows his hand: base 8 for a farmer before bombs.
    from = h.service.calls.size();
    ASSERT_TRUE(h.Show(w, true));
    ASSERT_EQ(h.Status(), GAME_STATUS_PLAY);
    for (uint16_t chair = 0; chair < 3; ++chair) {
        const auto bright = As<CMD_S_LordBrightCard>(ToChair(from, SUB_S_LORD_BRIGHT_CARD, chair));
        EXPECT_EQ(bright.cbBrightCard, 1);
        EXPECT_EQ(bright.cbLaiZiCard, h.game->GetLaiZiCard());
        EXPECT_NE(bright.cbLaiZiCard, 0);
        EXPECT_EQ(bright.cbLaiZiMultiple, 1);
        EXPECT_EQ(+bright.dwTotalMultiple, chair == w ? 16u : 8u);
        // Compared unsorted on purpose: the shown hand must match the table's own row in order as
        // well as in content.
        EXPECT_EQ(std::vector<uint8_t>(bright.cbHandCard, bright.cbHandCard + 20),
                  std::vector<uint8_t>(h.game->GetHandCard(w), h.game->GetHandCard(w) + 20));
    }
    EXPECT_EQ(LastTurnTimer(from).elapse, 35500u + 3000u);
    EXPECT_EQ(LastTurnTimer(from).param, MakeTurnTimerParam(w, GAME_STATUS_PLAY));

    // Play to the end with the least beating play.
    unsigned shift = 0;
    int plays[3] = {};
    // The cap of 200 turns keeps a stuck hand from looping forever; the status check after the
    // loop then fails.
    for (int turn = 0; turn < 200 && h.Status() == GAME_STATUS_PLAY; ++turn) {
        const uint16_t c = h.game->GetCurrentUser();
        // Read before the play, which shrinks the hand; a play of exactly this many cards is the
        // last one.
        const uint8_t before = h.game->GetHandCount(c);
        tagOutCardResult play{};
        from = h.service.calls.size();
        if (!h.LeastPlay(c, play)) {
            // Worked out before the pass moves the turn. If chair 0 won the turn, a pass by 1
            // leads to 2 and clears nothing, while a pass by 2 leads back to 0 and opens a new
            // turn.
            const bool clears = (c + 1) % 3 == h.game->GetTurnWiner();
            ASSERT_TRUE(h.Pass(c));
            const auto records = h.Records(from, SUB_S_PASS_CARD);
            ASSERT_EQ(records.size(), 3u);  // one to every seated user
            const auto pass = As<CMD_S_PassCard>(records[0]);
            EXPECT_EQ(+pass.wPassUser, c);
            EXPECT_EQ(+pass.wNextUser, (c + 1) % 3);
            EXPECT_EQ(pass.cbNewTurn, clears ? 1 : 0);
            EXPECT_EQ(pass.cbTimeLeft, 30);
            // The server timer runs half a second longer than the 30 seconds told to the players;
            // after a rocket it is 3500 ms against 3 seconds.
            EXPECT_EQ(LastTurnTimer(from).elapse, 30500u);
            continue;
        }
        ASSERT_TRUE(h.Play(c, play));
        ++plays[c];
        // Types from TYPE_SOFT_BOMB upward double the multiple, counted as one shift: after two of
        // them a farmer stands at 8 << 2 = 32 and the landlord at 64.
        if (play.cbCardType >= TYPE_SOFT_BOMB) ++shift;
        const bool last = play.cbCardCount == before;
        for (uint16_t chair = 0; chair < 3; ++chair) {
            SCOPED_TRACE(chair);
            const auto call = ToChair(from, SUB_S_OUT_CARD, chair);
            // The record is cut to the cards played, 11 bytes plus one per card, so a five-card
            // line takes 16. That is why ReadOutCard unpacks it instead of As.
            ASSERT_EQ(call.data.size(), 11u + play.cbCardCount);
            CMD_S_OutCard out{};
            ASSERT_TRUE(ReadOutCard(call.data.data(), uint16_t(call.data.size()), out));
            EXPECT_EQ(+out.wOutCardUser, c);
            EXPECT_EQ(out.cbCardType, play.cbCardType);
            EXPECT_EQ(
                std::vector<uint8_t>(out.cbCardData, out.cbCardData + out.cbCardCount),
                std::vector<uint8_t>(play.cbResultCard, play.cbResultCard + play.cbCardCount));
            EXPECT_EQ(+out.wNextUser, last ? INVALID_CHAIR : (c + 1) % 3);
            EXPECT_EQ(out.cbTimeLeft, last ? 0 : (play.cbCardType == TYPE_ROCKET ? 3 : 30));
            // The multiple is not compared for the last play; the final figure, which a spring can
            // double once more, is checked in the end record.
            if (!last) {
                EXPECT_EQ(+out.dwTotalMultiple, (chair == w ? 16u : 8u) << shift);
            }
        }
        if (!last) {
            EXPECT_EQ(LastTurnTimer(from).elapse, play.cbCardType == TYPE_ROCKET ? 3500u : 30500u);
        }
    }
    ASSERT_EQ(h.Status(), GAME_STATUS_FREE);

    // The end: one record to every seated user, the same for all.
    const auto ends = h.Records(from, SUB_S_GAME_END);
    ASSERT_EQ(ends.size(), 3u);
    const auto end = As<CMD_S_GameEnd>(ends[0]);
    EXPECT_EQ(ends[1].data, ends[0].data);
    // Spring from the plays seen: the farmers never played, or the landlord only once.
    const bool landWon = end.cbCardCount[w] == 0;
    // A spring counts for the winning side only, so the flag is expected on the landlord or on
    // both farmers, never on both sides.
    const bool landSpring = landWon && plays[x] == 0 && plays[y] == 0;
    const bool farmerSpring = !landWon && plays[w] == 1;
    const bool spring = landSpring || farmerSpring;
    EXPECT_EQ(end.cbResultFlag[w] & GAME_RESULT_SPRING, landSpring ? GAME_RESULT_SPRING : 0);
    for (const uint16_t f : {x, y})
        EXPECT_EQ(end.cbResultFlag[f] & GAME_RESULT_SPRING, farmerSpring ? GAME_RESULT_SPRING : 0);
    // A spring adds one more doubling: one bomb and a spring give a farmer 8 << 2 = 32.
    const uint32_t farmer = 8u << (shift + (spring ? 1 : 0));
    int cardsLeft = 0;
    for (uint16_t chair = 0; chair < 3; ++chair) {
        EXPECT_EQ(+end.lTotalMultiple[chair], int32_t(chair == w ? 2 * farmer : farmer));
        EXPECT_EQ(+end.lReserved[chair], 0);
        cardsLeft += end.cbCardCount[chair];
    }
    EXPECT_EQ(+end.lRawScore[x], landWon ? -int32_t(farmer) : int32_t(farmer));
    EXPECT_EQ(+end.lRawScore[y], +end.lRawScore[x]);
    // The raw scores sum to zero: with farmer = 32 and a landlord win, the farmers get -32 each
    // and the landlord +64.
    EXPECT_EQ(+end.lRawScore[w], -2 * end.lRawScore[x]);
    for (uint16_t chair = 0; chair < 3; ++chair) {
        EXPECT_EQ(+end.lGameScore[chair], +end.lRawScore[chair]);
        const bool won = end.lRawScore[chair] > 0;
        // The mask leaves out bits not tested here: a winner must have 0x40 and 0x01 without 0x02,
        // a loser 0x02 alone.
        EXPECT_EQ(end.cbResultFlag[chair] & 0x43, won ? 0x41 : 0x02);
    }
    // The cards left in all hands fill the front of the 54-byte array, so everything from their
    // total onward must be 0.
    for (int k = cardsLeft; k < 54; ++k) EXPECT_EQ(end.cbCardData[k], 0);
    // Scores written: the user's score moved by the raw score.
    for (uint16_t chair = 0; chair < 3; ++chair)
        EXPECT_EQ(h.seated[chair]->GetUserScore()->lScore, 100000 + end.lRawScore[chair]);
}

}  // namespace
