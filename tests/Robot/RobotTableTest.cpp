// Robots play whole hands against each other at a real table: the table's
// records go to the seat agents, the agents' records go back to the table.

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <map>

#include "Server/CAndroidUserItemSink.h"
#include "Table/TableGameHarness.h"

namespace {

// A record on its way to the table. One queue serves all three seats, so the sender's chair
// travels with it.
struct Outgoing {
    uint16_t chair;
    uint16_t sub;
    std::vector<uint8_t> data;
};

// One robot seat: timers in robot units on a shared virtual clock, records queued for the table.
class RobotSeat : public IAndroidUserItem {
public:
    uint16_t chair = 0;
    uint8_t status = 0;
    IServerUserItem* user = nullptr;
    std::map<uint32_t, uint64_t> due;  // timer id -> due unit
    std::deque<Outgoing>* outbox = nullptr;
    // Points at the fixture's clock, so due times of different seats can be compared.
    const uint64_t* now = nullptr;

    void Release() override {}
    void* QueryInterface(const _GUID& guid, uint32_t) override {
        if (guid == IID_IAndroidUserItem) return static_cast<IAndroidUserItem*>(this);
        if (guid == IID_IUnknownEx) return static_cast<IUnknownEx*>(this);
        return nullptr;
    }
    uint8_t GetGameStatus() override { return status; }
    void SetGameStatus(uint8_t s) override { status = s; }
    uint32_t GetUserID() override { return user->GetUserID(); }
    uint16_t GetTableID() override { return 0; }
    uint16_t GetChairID() override { return chair; }
    IServerUserItem* GetMeUserItem() override { return user; }
    IServerUserItem* GetTableUserItem(uint16_t) override { return nullptr; }
    bool SendSocketData(uint16_t sub) override { return SendSocketData(sub, nullptr, 0); }
    bool SendSocketData(uint16_t sub, const void* data, uint16_t size) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // Queued instead of handed straight to the table: agents send from inside their own event
        // handlers, and Step passes the records on one by one in the order sent.
        outbox->push_back({chair, sub, std::vector<uint8_t>(bytes, bytes + (bytes ? size : 0))});
        return true;
    }
    bool KillGameTimer(uint32_t id) override {
        if (id == 0) {
            due.clear();
        } else {
            due.erase(id);
        }
        return true;
    }
    bool SetGameTimer(uint32_t id, uint32_t elapse) override {
        // Stored as an absolute time: an elapse of 3 set at unit 10 is due at 13. Setting a
        // running timer again moves it.
        due[id] = *now + elapse;
        return true;
    }
    bool SendUserReady(const void*, uint16_t) override { return true; }
    bool SendChatMessage(uint32_t, const char*, uint32_t) override { return true; }
    bool SendLeaveRequest() override { return true; }
};

// Runs an event loop around one table and three agents. PlayHands starts a hand and calls Step
// until an end record arrives; Step first lets Deliver bring the agents up to date, then causes a
// single event and checks the table after it.
class RobotTable : public ::testing::Test {
protected:
    void SetUp() override {
        base::Clock::UseManual(0, 1'700'000'000);
        settings = ::testing::TempDir() + "robottable.txt";
        std::remove(settings.c_str());
    }
    void TearDown() override {
        // The agents go first, while the table and the users their seats point to still exist.
        for (IAndroidUserItemSink*& agent : agents) SafeRelease(agent);
        h.Shutdown();
        std::remove(settings.c_str());
        base::Clock::UseReal();
    }

    // Returns void because ASSERT_TRUE needs that. Each seat is filled in before its agent is
    // initialised with it.
    void Start(const uint16_t room) {
        harness::Options o;
        o.roomNumber = room;
        o.robots[0] = o.robots[1] = o.robots[2] = true;
        ASSERT_TRUE(h.Init(o, settings));
        for (uint16_t c = 0; c < 3; ++c) {
            seats[c].chair = c;
            seats[c].user = h.seated[c];
            seats[c].outbox = &outbox;
            seats[c].now = &now;
            agents[c] = static_cast<IAndroidUserItemSink*>(CAndroidUserItemSink::CreateInstance(
                IID_IAndroidUserItemSink, VER_IAndroidUserItemSink));
            ASSERT_TRUE(agents[c]->InitUserItemSink(&seats[c]));
        }
    }

    // The table's game records to the agent of the chair they were sent to.
    void Deliver() {
        // The index outlives the call, so each service call is looked at once over the whole test,
        // across hands too.
        for (; delivered < h.service.calls.size(); ++delivered) {
            const doubles::ServiceCall& call = h.service.calls[delivered];
            if (call.what != "data" || call.main != harness::kMainGame) continue;
            const uint16_t chair = h.ChairOf(call.user);
            if (chair > 2) continue;
            EXPECT_TRUE(agents[chair]->OnEventGameMessage(
                call.sub, call.data.empty() ? nullptr : call.data.data(),
                static_cast<uint16_t>(call.data.size())))
                << "agent refused sub " << call.sub;
            // Only chair 0's copy is kept, so an end record sent to several chairs still counts as
            // one hand.
            if (call.sub == SUB_S_GAME_END && chair == 0) ends.push_back(call.data);
        }
    }

    // One event: a queued robot record, the earliest robot timer, or a table timer.
    std::string Step() {
        Deliver();
        // Reached once the hand is over. Deliver has just stored the end record, so the loop in
        // PlayHands stops after this return.
        if (h.Status() == GAME_STATUS_FREE) return "";
        // State and call index from before the event, for CheckPlays to compare with what the
        // event did.
        const harness::Snapshot before = harness::Snapshot::Take(h);
        const size_t from = h.service.calls.size();
        // Waiting records go before any timer, so virtual time stands still until the table has
        // seen them all.
        if (!outbox.empty()) {
            const Outgoing out = outbox.front();
            outbox.pop_front();
            const bool accepted =
                h.Send(out.chair, out.sub, out.data.empty() ? nullptr : out.data.data(),
                       static_cast<uint16_t>(out.data.size()));
            // Counted instead of ending the hand; the tests expect zero at the end.
            if (!accepted && out.sub == SUB_C_OUT_CARD) ++refusedPlays;
        } else {
            uint16_t chair = 0xFFFF;
            uint32_t id = 0;
            uint64_t when = UINT64_MAX;
            for (uint16_t c = 0; c < 3; ++c) {
                for (const auto& [timer, at] : seats[c].due) {
                    if (timer == ROBOT_TIMER_READY) continue;  // hands are restarted below
                    // Strictly earlier wins, so a tie goes to the lower chair and, within a chair,
                    // to the lower timer id: chairs 0 and 2 both due at 12 means chair 0 acts
                    // first.
                    if (at < when) when = at, chair = c, id = timer;
                }
            }
            if (chair != 0xFFFF) {
                // The clock jumps straight to the due time. The timer is erased before the agent
                // runs, so that the handler can set the same id again without losing it.
                now = when;
                seats[chair].due.erase(id);
                agents[chair]->OnEventTimer(id);
            } else if (h.Status() == GAME_STATUS_SEND) {
                if (!h.Fire(TIMER_START_CALL)) return "no start-call timer";
            } else {
                // Nothing for a robot to do: the table's time-out acts.
                if (h.Status() == GAME_STATUS_PLAY) ++timeOuts;
                if (!h.Fire(TIMER_TURN))
                    return "stuck without a timer in status " + std::to_string(h.Status()) +
                           " current " + std::to_string(h.game->GetCurrentUser());
            }
        }
        // An empty text means all is well; the card count is checked only if the plays were in
        // order.
        std::string error = harness::CheckPlays(h, before, from);
        if (error.empty()) error = harness::CheckCardsConserved(h);
        return error;
    }

    void PlayHands(const int hands) {
        for (int hand = 0; hand < hands; ++hand) {
            SCOPED_TRACE(hand);
            // Each hand gets its own fixed time, so a run can be repeated: hand 2 starts at 15838
            // and 1'700'000'002.
            base::Clock::UseManual(static_cast<uint64_t>(hand) * 7919, 1'700'000'000 + hand);
            if (hand == 0) {
                h.ReadyAll();
            } else {
                h.NextHand();
            }
            ASSERT_EQ(h.Status(), GAME_STATUS_SEND);
            uint16_t land = 0xFFFF;
            const size_t endsBefore = ends.size();
            int events = 0;
            while (ends.size() == endsBefore) {
                // Read before every step, so the last value seen during play survives the end of
                // the hand. It stays 0xFFFF if play never began.
                if (h.Status() == GAME_STATUS_PLAY) land = h.game->GetLandUser();
                const std::string error = Step();
                ASSERT_EQ(error, "");
                // A bound that turns a hand going round in circles into a failure instead of a
                // hang.
                ASSERT_LT(++events, 2000) << "hand did not end";
            }
            ASSERT_EQ(h.Status(), GAME_STATUS_FREE);
            // The settlement: raw scores add up, the side that went out won.
            const std::vector<uint8_t>& data = ends.back();
            ASSERT_EQ(harness::CheckGameEnd(data), "");
            CMD_S_GameEnd end{};
            ASSERT_TRUE(ReadGameRecord(data.data(), static_cast<uint16_t>(data.size()), end));
            if (land > 2) continue;  // nobody called: the hand was dealt again
            uint16_t out = 0xFFFF;
            for (uint16_t c = 0; c < 3; ++c) {
                if (end.cbCardCount[c] == 0) out = c;
            }
            ASSERT_NE(out, 0xFFFF) << "no hand was emptied";
            const bool landWon = out == land;
            for (uint16_t c = 0; c < 3; ++c) {
                // A chair wins when it is on the side that went out. With landlord 1 and chair 2
                // out, landWon is false: chair 1 loses, chairs 0 and 2 win.
                const bool won = (c == land) == landWon;
                EXPECT_EQ(end.cbResultFlag[c] & GAME_RESULT_DRAW,
                          won ? GAME_RESULT_WIN : GAME_RESULT_LOST)
                    << "chair " << c;
                // Winners need a score above zero; a loser may have zero or less.
                EXPECT_EQ(end.lRawScore[c] > 0, won) << "chair " << c;
            }
        }
    }

    harness::TableHarness h;
    std::string settings;
    RobotSeat seats[3];
    IAndroidUserItemSink* agents[3] = {};
    std::deque<Outgoing> outbox;
    uint64_t now = 0;
    size_t delivered = 0;
    // One end record per finished hand, including hands nobody called; its growth is what ends the
    // loop in PlayHands.
    std::vector<std::vector<uint8_t>> ends;
    int refusedPlays = 0;
    int timeOuts = 0;
};

}  // namespace

TEST_F(RobotTable, RobotsPlayWholeWildHandsToACorrectSettlement) {
    Start(105);
    PlayHands(80);
    EXPECT_EQ(refusedPlays, 0);
    EXPECT_EQ(timeOuts, 0);
}

TEST_F(RobotTable, RobotsPlayWholeClassicHandsToACorrectSettlement) {
    Start(ROOM_NUMBER_CLASSIC);
    PlayHands(80);
    EXPECT_EQ(refusedPlays, 0);
    EXPECT_EQ(timeOuts, 0);
}

// The strong level at every chair: the table takes every play it sends and every
// hand ends in a correct settlement.
class StrongRobotTable : public RobotTable {
protected:
    void SetUp() override {
        RobotTable::SetUp();
        // In place before the test body creates the agents in Start.
        CAndroidUserItemSink::SetRobotLevelOverride(ROBOT_LEVEL_STRONG);
    }
    void TearDown() override {
        // The override is static and would otherwise carry over into later tests; -1 takes it
        // back.
        CAndroidUserItemSink::SetRobotLevelOverride(-1);
        RobotTable::TearDown();
    }
    void PlayStrongHands(const uint16_t room) {
        Start(room);
        // Possible only after Start, which creates the agents. The smaller budget keeps twelve
        // hands quick.
        for (IAndroidUserItemSink* agent : agents) {
            CStrongRobot::tagBudget quick;
            quick.nBidDeals = 16;
            quick.nPlayDeals = 8;
            quick.nFirstDeals = 2;
            quick.nMaxCandidates = 12;
            static_cast<CAndroidUserItemSink*>(agent)->GetStrongRobot().SetBudget(quick);
        }
        PlayHands(12);
        // Hands nobody called count here too, as they also end with a record.
        EXPECT_EQ(ends.size(), 12u);
        EXPECT_EQ(refusedPlays, 0);
        EXPECT_EQ(timeOuts, 0);
    }
};

TEST_F(StrongRobotTable, WildHandsTheTableTakes) {
    PlayStrongHands(105);
}

TEST_F(StrongRobotTable, ClassicHandsTheTableTakes) {
    PlayStrongHands(ROOM_NUMBER_CLASSIC);
}
