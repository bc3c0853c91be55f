#include <gtest/gtest.h>

#include "TableGameFixture.h"

namespace {

constexpr uint16_t kMainFrame = 101;

std::string DealRow(const uint8_t* cards) {
    std::string line;
    char buf[8];
    for (int i = 0; i < 17; ++i) {
        std::snprintf(buf, sizeof(buf), "%X%c", cards[i], i == 16 ? ';' : ',');
        line += buf;
    }
    return line + "\n";
}

// Every chair gets one of three fixed rows; the bottom is what is left.
void PrepareDeal(const std::vector<uint8_t>& rows) {
    std::string text;
    for (int r = 0; r < 3; ++r) text += DealRow(rows.data() + 17 * r);
    ASSERT_EQ(CServerLogic::ParseLandCard(text + "(end)\n"), 1u);
    CTableFrameSink::m_cbUsePaiKuProbability = 100;
}

// The deck in order: row 0 holds the four As, 2s, 3s and 4s; the jokers stay in the bottom.
std::vector<uint8_t> OrderedRows() {
    return std::vector<uint8_t>(CLandLogic::m_cbCardData, CLandLogic::m_cbCardData + 51);
}

uint16_t ChairHolding(harness::TableHarness& h, uint8_t card) {
    for (uint16_t c = 0; c < 3; ++c) {
        const uint8_t* hand = h.game->GetHandCard(c);
        if (std::find(hand, hand + h.game->GetHandCount(c), card) != hand + h.game->GetHandCount(c))
            return c;
    }
    return INVALID_CHAIR;
}

using Rules = TableGame;

TEST_F(Rules, CallingAndSnaggingRounds) {
    struct Case {
        const char* name;
        std::vector<bool> calls;  // in turn from the opener F
        std::vector<bool> snags;  // in turn
        std::vector<int> askers;  // snag askers, relative to F
        int landlord;             // relative to F
        uint8_t multiple;
    };
    const Case cases[] = {
        {"all pass: the opener is landlord, snagging follows", {0, 0, 0}, {0, 0}, {1, 2}, 0, 1},
        {"the opener calls, nobody snags", {1}, {0, 0}, {1, 2}, 0, 1},
        {"X snags, Y not, the winner snags back", {0, 1}, {1, 0, 1}, {2, 0, 1}, 1, 4},
        {"X and Y snag, the winner does not", {0, 1}, {1, 1, 0}, {2, 0, 1}, 0, 4},
        {"only Y snags, the winner answers no", {0, 1}, {0, 1, 0}, {2, 0, 1}, 0, 2},
        {"neither snags: the winner is not asked", {0, 1}, {0, 0}, {2, 0}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        h.ReadyAll();
        ASSERT_TRUE(h.Fire(TIMER_START_CALL));
        const uint16_t f = h.game->GetCurrentUser();
        for (size_t i = 0; i < c.calls.size(); ++i) {
            ASSERT_EQ(h.game->GetCurrentUser(), (f + i) % 3);
            ASSERT_TRUE(h.Call(h.game->GetCurrentUser(), c.calls[i]));
        }
        ASSERT_EQ(h.Status(), GAME_STATUS_SNAG);
        for (size_t i = 0; i < c.snags.size(); ++i) {
            ASSERT_EQ(h.game->GetCurrentUser(), (f + c.askers[i]) % 3);
            ASSERT_TRUE(h.Snag(h.game->GetCurrentUser(), c.snags[i]));
        }
        EXPECT_EQ(h.Status(), GAME_STATUS_BRIGHT);
        EXPECT_EQ(h.game->GetLandUser(), (f + c.landlord) % 3);
        EXPECT_EQ(h.game->GetSnagMultiple(), c.multiple);
        EXPECT_EQ(h.game->GetHandCount(h.game->GetLandUser()), 20);
    }
}

TEST_F(Rules, TimeOutsTrusteeAndRocketTimers) {
    harness::Options o;
    o.roomNumber = 102;
    Start(o);
    PrepareDeal(OrderedRows());
    h.ReadyAll();
    const uint16_t land = ChairHolding(h, 0x01);
    ASSERT_LT(land, 3);
    BidTo(land, false);
    // Classic room: no wild card.
    const auto bright = h.Records(0, SUB_S_LORD_BRIGHT_CARD);
    ASSERT_FALSE(bright.empty());
    EXPECT_EQ(bright[0].data.size(), 7u);
    EXPECT_EQ(bright[0].data[1], 0);
    EXPECT_EQ(LastTurnTimer(0).elapse, 35500u);

    // The rocket (from the bottom cards): 3 s for the next player.
    const uint8_t rocket[] = {0x4F, 0x4E};
    size_t from = h.service.calls.size();
    ASSERT_TRUE(h.Play(land, TYPE_ROCKET, rocket, 2));
    EXPECT_EQ(As<CMD_S_OutCard>(ToChair(from, SUB_S_OUT_CARD, 0)).cbTimeLeft, 3);
    EXPECT_EQ(LastTurnTimer(from).elapse, 3500u);
    const uint16_t next = (land + 1) % 3;
    ASSERT_TRUE(h.Pass(next));
    ASSERT_TRUE(h.Pass((land + 2) % 3));

    // The landlord's first time-out: trustee by the table, counted, his lowest card led.
    const uint8_t lowest = h.game->GetHandCard(land)[h.game->GetHandCount(land) - 1];
    from = h.service.calls.size();
    ASSERT_TRUE(h.Fire(TIMER_TURN));
    EXPECT_EQ(h.game->GetTrustee(land), TRUST_SERVER);
    EXPECT_EQ(h.game->GetTimeOutCount(land), 1);
    const auto trust = As<CMD_S_UserTrustee>(h.Records(from, SUB_S_USER_TRUSTEE).at(0));
    EXPECT_EQ(+trust.wChairID, land);
    EXPECT_EQ(trust.cbTrustee, TRUST_SERVER);
    const auto led = As<CMD_S_OutCard>(h.Records(from, SUB_S_OUT_CARD).at(0));
    EXPECT_EQ(led.cbCardType, TYPE_SINGLE);
    EXPECT_EQ(led.cbCardCount, 1);
    EXPECT_EQ(led.cbCardData[0], lowest);
    EXPECT_EQ(led.cbTimeLeft, 30);  // only the play right after the rocket is short
    EXPECT_EQ(LastTurnTimer(from).elapse, 30500u);

    // A farmer in trustee is played for after 1500 ms and passes a play he must beat.
    const uint16_t third = (land + 2) % 3;
    from = h.service.calls.size();
    ASSERT_TRUE(h.Trustee(third, TRUST_SERVER));  // not his turn: nothing played
    EXPECT_TRUE(h.Records(from, SUB_S_OUT_CARD).empty());
    EXPECT_TRUE(h.Records(from, SUB_S_PASS_CARD).empty());
    EXPECT_EQ(h.game->GetTimeOutCount(third), 0);
    from = h.service.calls.size();
    ASSERT_TRUE(h.Pass(next));
    EXPECT_EQ(LastTurnTimer(from).elapse, 1500u);
    from = h.service.calls.size();
    ASSERT_TRUE(h.Fire(TIMER_TURN));
    EXPECT_EQ(h.Records(from, SUB_S_PASS_CARD).size(), 3u);
    EXPECT_EQ(LastTurnTimer(from).elapse, 1500u);  // the trustee landlord leads again
    from = h.service.calls.size();
    ASSERT_TRUE(h.Fire(TIMER_TURN));
    EXPECT_EQ(h.Records(from, SUB_S_OUT_CARD).size(), 3u);
    EXPECT_EQ(h.game->GetTimeOutCount(land), 1);  // counted once
    EXPECT_EQ(LastTurnTimer(from).elapse, 30500u);
}

TEST_F(Rules, TrusteeRequestsDuringBiddingAnswerWithoutCounting) {
    Start();
    h.ReadyAll();
    EXPECT_TRUE(h.Trustee(0, TRUST_SERVER));  // status 100: stored, nothing else
    EXPECT_EQ(h.game->GetTrustee(0), TRUST_SERVER);
    EXPECT_TRUE(h.Trustee(0, TRUST_NONE));
    ASSERT_TRUE(h.Fire(TIMER_START_CALL));
    const uint16_t c = h.game->GetCurrentUser();
    size_t from = h.service.calls.size();
    EXPECT_FALSE(h.Trustee(c, 3));  // no such state
    EXPECT_EQ(h.service.calls.size(), from);
    ASSERT_TRUE(h.Trustee(c, TRUST_SERVER));
    const auto call = As<CMD_S_CallLord>(ToChair(from, SUB_S_CALL_LORD, 0));
    EXPECT_EQ(call.cbCallLord, 0);
    EXPECT_EQ(+call.wCallUser, c);
    EXPECT_EQ(h.game->GetTimeOutCount(c), 0);
    EXPECT_EQ(h.game->GetCurrentUser(), (c + 1) % 3);
}

// The table compares a play with the turn by type and length: a longer line of the same type
// with a higher first card is refused, a line of the turn's length is taken.
TEST_F(Rules, ALongerLineDoesNotBeatAShorterOne) {
    harness::Options o;
    o.roomNumber = 102;
    Start(o);
    // Row 0 leads 9-K; rows 1 and 2 each hold 9-A. The bottom is K and the jokers.
    PrepareDeal({0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x03, 0x13, 0x23, 0x33,
                 0x04, 0x14, 0x24, 0x34, 0x05, 0x15, 0x25, 0x35,  //
                 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x11, 0x06, 0x16, 0x26,
                 0x36, 0x07, 0x17, 0x27, 0x37, 0x08, 0x18, 0x3C,  //
                 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x21, 0x01, 0x31, 0x02,
                 0x12, 0x22, 0x32, 0x28, 0x38, 0x39, 0x3A, 0x3B});
    h.ReadyAll();
    const uint16_t land = ChairHolding(h, 0x03);
    BidTo(land, false);
    const uint8_t line[] = {0x0D, 0x0C, 0x0B, 0x0A, 0x09};
    ASSERT_TRUE(h.Play(land, TYPE_SINGLE_LINE, line, 5));
    const uint16_t next = (land + 1) % 3;
    ASSERT_EQ(h.game->GetCurrentUser(), next);
    std::vector<uint8_t> longer;
    for (const uint8_t value : {1, 13, 12, 11, 10, 9}) {
        const uint8_t* hand = h.game->GetHandCard(next);
        longer.push_back(*std::find_if(hand, hand + h.game->GetHandCount(next),
                                       [&](uint8_t card) { return (card & 0x0F) == value; }));
    }
    const harness::Snapshot before = harness::Snapshot::Take(h);
    EXPECT_FALSE(h.Play(next, TYPE_SINGLE_LINE, longer.data(), 6));
    const harness::Snapshot after = harness::Snapshot::Take(h);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(before)), 0);
    EXPECT_TRUE(h.Play(next, TYPE_SINGLE_LINE, longer.data(), 5));
    EXPECT_EQ(h.game->GetHandCount(next), 12);
}

TEST_F(Rules, RefusedPlaysChangeNothing) {
    harness::Options o;
    o.roomNumber = 102;
    Start(o);
    PrepareDeal(OrderedRows());
    h.ReadyAll();
    const uint16_t land = ChairHolding(h, 0x01);
    const uint16_t other = (land + 1) % 3;
    size_t from = h.service.calls.size();
    const uint8_t single[] = {0x01};
    ASSERT_TRUE(h.Fire(TIMER_START_CALL));
    from = h.service.calls.size();
    EXPECT_FALSE(h.Play(h.game->GetCurrentUser(), TYPE_SINGLE, single, 1));  // wrong status
    EXPECT_EQ(h.service.calls.size(), from);
    while (h.Status() == GAME_STATUS_CALL)
        h.Call(h.game->GetCurrentUser(), h.game->GetCurrentUser() == land);
    while (h.Status() == GAME_STATUS_SNAG) h.Snag(h.game->GetCurrentUser(), false);
    ASSERT_TRUE(h.Show(land, false));
    ASSERT_EQ(h.game->GetCurrentUser(), land);

    const uint8_t notHeld = h.game->GetHandCard(other)[0];
    struct Case {
        const char* name;
        uint16_t chair;
        std::vector<uint8_t> record;  // type, count, cards (sent as they are)
    };
    const Case cases[] = {
        {"a card the player does not hold", land, {TYPE_SINGLE, 1, notHeld}},
        {"two ranks as a pair", land, {TYPE_PAIR, 2, 0x01, 0x02}},
        {"one card claimed as a pair", land, {TYPE_PAIR, 1, 0x01}},
        {"one card twice as a pair", land, {TYPE_PAIR, 2, 0x01, 0x01}},
        {"no card", land, {TYPE_SINGLE, 1, 0x00}},
        {"a byte that is no card", land, {TYPE_SINGLE, 1, 0x5E}},
        {"a substitute in a classic hand", land, {TYPE_SINGLE, 1, 0x81}},
        {"type 0", land, {0, 1, 0x01}},
        {"type 17", land, {17, 1, 0x01}},
        {"count 0", land, {TYPE_SINGLE, 0}},
        {"out of turn", other, {TYPE_SINGLE, 1, h.game->GetHandCard(other)[16]}},
        {"size above count + 2", land, {TYPE_SINGLE, 1, 0x01, 0x01}},
        {"size below count + 2", land, {TYPE_PAIR, 2, 0x01}},
        {"only the type", land, {TYPE_SINGLE}},
        {"23 bytes", land, std::vector<uint8_t>(23, 1)},
        {"count 21", land,
         [] {
             std::vector<uint8_t> r(23, 0x01);
             r[1] = 21;
             return r;
         }()},
    };
    const harness::Snapshot before = harness::Snapshot::Take(h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        from = h.service.calls.size();
        EXPECT_FALSE(h.Send(c.chair, SUB_C_OUT_CARD, c.record.data(), uint16_t(c.record.size())));
        EXPECT_EQ(h.service.calls.size(), from);  // nothing sent, no timer touched
        const harness::Snapshot after = harness::Snapshot::Take(h);
        EXPECT_EQ(std::memcmp(&before, &after, sizeof(before)), 0);
    }
    EXPECT_TRUE(h.Pass(land));  // a leader cannot pass: ignored
    EXPECT_EQ(h.game->GetCurrentUser(), land);
    // The clock kept running: the table plays for him at its end.
    from = h.service.calls.size();
    ASSERT_TRUE(h.Fire(TIMER_TURN));
    EXPECT_EQ(h.Records(from, SUB_S_OUT_CARD).size(), 3u);
    EXPECT_EQ(h.game->GetTrustee(land), TRUST_SERVER);
}

TEST_F(Rules, ForgedSubstitutesAreRefused) {
    // Wild rank 7. The landlord holds 333, 7 7, 22, 888, 999 and 10 J Q K.
    const std::vector<uint8_t> a = {0x03, 0x13, 0x23, 0x07, 0x17, 0x02, 0x12, 0x08, 0x18,
                                    0x28, 0x09, 0x19, 0x29, 0x0A, 0x0B, 0x0C, 0x0D};
    std::vector<uint8_t> rest;
    for (uint8_t card : CLandLogic::m_cbCardData)
        if (std::find(a.begin(), a.end(), card) == a.end() && card != 0x27 && card != 0x37)
            rest.push_back(card);
    std::vector<uint8_t> rows = a;
    rows.push_back(0x27);
    rows.push_back(0x37);
    rows.insert(rows.end(), rest.begin(), rest.begin() + 32);
    Start();
    PrepareDeal(rows);
    h.ReadyAll();
    for (int t = 1; (h.game->GetLaiZiCard() & 0x0F) != 7; ++t) {
        ASSERT_LT(t, 2000);
        ASSERT_TRUE(h.table->DismissGame(nullptr));
        base::Clock::UseManual(uint64_t(t) * 1000, 1'700'000'000 + t);
        for (uint16_t c = 0; c < 3; ++c) h.table->PerformSitDownAction(c, h.seated[c], nullptr);
        h.ReadyAll();
    }
    const uint16_t land = ChairHolding(h, 0x03);
    const uint16_t holder = ChairHolding(h, 0x27);
    BidTo(land, false);
    struct Case {
        const char* name;
        uint8_t type;
        std::vector<uint8_t> cards;
    };
    const Case cases[] = {
        {"two wild cards as the pair of a three",
         TYPE_THREE_TAKE_TWO,
         {0x23, 0x13, 0x03, 0x93, 0x83}},
        {"a pair of 2s as plane wings",
         TYPE_THREE_LINE_TAKE_TWO,
         {0x89, 0x29, 0x19, 0x28, 0x18, 0x08, 0x12, 0x02, 0x93, 0x03}},
        {"a substitute for a joker", TYPE_SINGLE, {0x8E}},
        {"a substitute of a colour that is none", TYPE_SINGLE, {0xC5}},
        {"five wild cards", TYPE_SINGLE, {0x87, 0x97, 0x87, 0x97, 0x87}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t from = h.service.calls.size();
        EXPECT_FALSE(h.Play(land, c.type, c.cards.data(), uint8_t(c.cards.size())));
        EXPECT_EQ(h.service.calls.size(), from);
    }
    // With natural cards in the play the sender chooses what a wild card stands for: 9 10 J Q
    // and the wild 7 of clubs as an 8 goes down as 8-Q, not as the 9-K the rules read first.
    const uint8_t lowLine[] = {0x0C, 0x0B, 0x0A, 0x09, 0x98};
    size_t from = h.service.calls.size();
    ASSERT_TRUE(h.Play(land, TYPE_SINGLE_LINE, lowLine, 5));
    const CMD_S_OutCard line = As<CMD_S_OutCard>(ToChair(from, SUB_S_OUT_CARD, 0));
    EXPECT_EQ(std::vector<uint8_t>(line.cbCardData, line.cbCardData + line.cbCardCount),
              std::vector<uint8_t>(std::begin(lowLine), std::end(lowLine)));
    while (h.game->GetCurrentUser() != land) ASSERT_TRUE(h.Pass(h.game->GetCurrentUser()));
    // A lone wild card sent as a 2 is read as itself.
    const uint8_t forgedTwo[] = {0x82};
    from = h.service.calls.size();
    ASSERT_TRUE(h.Play(land, TYPE_SINGLE, forgedTwo, 1));
    EXPECT_EQ(As<CMD_S_OutCard>(ToChair(from, SUB_S_OUT_CARD, 0)).cbCardData[0], 0x07);
    while (h.game->GetCurrentUser() != land) ASSERT_TRUE(h.Pass(h.game->GetCurrentUser()));
    const uint8_t king[] = {0x0D};
    ASSERT_TRUE(h.Play(land, TYPE_SINGLE, king, 1));
    while (h.game->GetCurrentUser() != holder) ASSERT_TRUE(h.Pass(h.game->GetCurrentUser()));
    // ... and cannot beat a K as a 2.
    const uint8_t forged[] = {0xA2};
    from = h.service.calls.size();
    EXPECT_FALSE(h.Play(holder, TYPE_SINGLE, forged, 1));
    EXPECT_EQ(h.service.calls.size(), from);
    // An honest answer is taken.
    tagOutCardResult play{};
    if (h.LeastPlay(holder, play)) {
        EXPECT_TRUE(h.Play(holder, play));
    }
}

}  // namespace
