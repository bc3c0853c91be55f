// The shared tables of a room, played by table clients on a settable clock: players entering
// together sit together, robots take chairs left empty past the wait and give them back to
// waiting players between hands, dropped players are held and take their chairs back, nobody
// is ever in two places, and every hand's coins add up.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Base/SettingsStore.h"
#include "RoomPlayers.h"
#include "Server/IServerUserItem.h"

namespace {

constexpr uint32_t kWaitMs = 8000;

class SharedTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::Clock::UseManual(1000, 1'700'000'000);
        base::SettingsStore::SetSharedPath(::testing::TempDir() + "rooms-settings.txt");
        CGameServiceManager manager;
        manager.GetGameServiceAttrib(attrib);
        option.wMaxConnect = 5;
        option.wRoomNumber = 105;
        option.wServiceType = 1;
        option.wTableCount = 1;
        option.lCellScore = 1;
        tagRoomRules rules;
        rules.dwRobotWaitMs = kWaitMs;
        rules.dwGraceMs = 60'000;
        tables = std::make_unique<CRoomTables>(&attrib, &option, rules);
        // The server closes an identity's older connection when it logs on again.
        tables->SetCloser([this](const uint64_t qwConnection) {
            for (auto& player : players) {
                if (player->Connected() && player->ConnectionID() == qwConnection) player->Drop();
            }
            ++closed;
        });
        srand48(7);
    }
    void TearDown() override {
        players.clear();
        tables.reset();
        base::Clock::UseReal();
    }

    RoomPlayer& Add(const uint32_t dwClaimed) {
        players.push_back(std::make_unique<RoomPlayer>(*tables, nextConnection, dwClaimed,
                                                       "digest-" + std::to_string(dwClaimed)));
        return *players.back();
    }
    // 100 ms steps until the condition holds or the time runs out.
    bool StepUntil(const std::function<bool()>& done, const uint64_t qwMaxMs = 600'000) {
        for (uint64_t t = 0; t < qwMaxMs; t += 100) {
            if (done()) return true;
            Step(100);
        }
        return done();
    }
    void Step(const uint64_t qwMs) {
        base::Clock::AdvanceMs(qwMs);
        for (auto& player : players) player->Pump();
        tables->Update(base::Clock::NowMs());
        for (auto& player : players) player->Pump();
    }
    // Every hand each player saw checked out (a player back in the middle of a hand saw
    // only its end, and is left out).
    void ExpectNoFaults(const RoomPlayer* pBack = nullptr) {
        for (size_t i = 0; i < players.size(); ++i) {
            if (players[i].get() == pBack) continue;
            EXPECT_EQ(players[i]->Faults(), 0u)
                << "player " << i << ": " << players[i]->FirstFault();
        }
    }

    tagGameServiceAttrib attrib{};
    tagGameServiceOption option{};
    std::unique_ptr<CRoomTables> tables;
    std::vector<std::unique_ptr<RoomPlayer>> players;
    int closed = 0;
    uint64_t nextConnection = 0;
};

TEST_F(SharedTablesTest, ThreePlayersEnteringTogetherPlayAtOneTable) {
    for (uint32_t id : {11, 12, 13}) Add(id).Connect();
    ASSERT_TRUE(StepUntil([&] {
        for (const auto& p : players) {
            if (p->Hands() < 2) return false;
        }
        return true;
    }));
    EXPECT_EQ(tables->GetTableCount(), 1u);
    std::set<uint16_t> chairs;
    for (const auto& p : players) {
        EXPECT_EQ(p->Table(), players[0]->Table());
        chairs.insert(p->Chair());
    }
    EXPECT_EQ(chairs.size(), 3u);
    EXPECT_EQ(players[0]->Table()->GetSeatedRobots(), 0);
    // Nobody else played: the players' coins are zero-sum between them.
    EXPECT_EQ(players[0]->Coins() + players[1]->Coins() + players[2]->Coins(), 0);
    ExpectNoFaults();
}

TEST_F(SharedTablesTest, TablesDealingAtTheSameMomentDealDifferentHands) {
    for (uint32_t id = 81; id <= 86; ++id) Add(id).Connect();
    // Every step moves all tables along one clock: both deal in the same millisecond.
    ASSERT_TRUE(StepUntil([&] {
        for (const auto& p : players) {
            if (!p->InHand()) return false;
        }
        return true;
    }));
    ASSERT_EQ(tables->GetTableCount(), 2u);
    for (const auto& a : players) {
        for (const auto& b : players) {
            if (a->Table() != b->Table() && a->Chair() == b->Chair()) {
                EXPECT_NE(a->HandCards(), b->HandCards()) << "chair " << a->Chair();
            }
        }
    }
}

TEST_F(SharedTablesTest, TwoPlayersGetARobotOnlyAfterTheWait) {
    RoomPlayer& a = Add(21);
    RoomPlayer& b = Add(22);
    a.Connect();
    b.Connect();
    ASSERT_TRUE(StepUntil([&] { return a.Seated() && b.Seated(); }, 2000));
    CRoomService* const table = a.Table();
    ASSERT_EQ(table, b.Table());
    StepUntil([] { return false; }, kWaitMs - 1000);
    EXPECT_EQ(table->GetSeatedRobots(), 0);
    EXPECT_FALSE(table->IsPlaying());
    ASSERT_TRUE(StepUntil([&] { return table->GetSeatedRobots() == 1; }, 2000));
    ASSERT_TRUE(StepUntil([&] { return a.Hands() >= 2 && b.Hands() >= 2; }));
    EXPECT_EQ(tables->GetTableCount(), 1u);
    ExpectNoFaults();
}

TEST_F(SharedTablesTest, ARobotGivesItsChairToAWaitingPlayerBetweenHands) {
    RoomPlayer& a = Add(31);
    a.Connect();
    ASSERT_TRUE(StepUntil([&] { return a.Table() != nullptr && a.Table()->IsPlaying(); }));
    CRoomService* const table = a.Table();
    EXPECT_EQ(table->GetSeatedRobots(), 2);

    // Entering during the hand, the second player waits without a chair...
    RoomPlayer& b = Add(32);
    b.Connect();
    StepUntil([] { return false; }, 1000);
    ASSERT_TRUE(table->IsPlaying());
    EXPECT_EQ(b.Table(), table);
    EXPECT_FALSE(b.Seated());
    EXPECT_EQ(table->GetSeatedRobots(), 2);
    // ...and sits down in a robot's chair once the hand is over, without a new wait.
    const uint64_t qwHands = a.Hands();
    ASSERT_TRUE(StepUntil([&] { return b.Seated(); }));
    EXPECT_EQ(a.Hands(), qwHands + 1);
    EXPECT_EQ(table->GetSeatedRobots(), 1);
    ASSERT_TRUE(StepUntil([&] { return b.Hands() >= 1; }));
    EXPECT_EQ(a.Hands(), qwHands + 2);  // the next hand already had him
    ExpectNoFaults();
}

TEST_F(SharedTablesTest, ADroppedPlayerTakesHisHeldChairBack) {
    for (uint32_t id : {41, 42, 43}) Add(id).Connect();
    RoomPlayer& dropped = *players[1];
    ASSERT_TRUE(StepUntil([&] { return dropped.InHand(); }));
    CRoomService* const table = dropped.Table();
    const uint16_t wChair = dropped.Chair();
    dropped.Drop();
    Step(100);
    EXPECT_EQ(tables->GetHeldCount(), 1u);
    EXPECT_TRUE(table->IsPlaying());
    EXPECT_EQ(table->GetPlayerCount(), 3);  // his chair waits for him

    dropped.Connect();
    ASSERT_TRUE(StepUntil([&] { return dropped.Seated(); }, 5000));
    EXPECT_EQ(dropped.Table(), table);
    EXPECT_EQ(dropped.Chair(), wChair);
    EXPECT_EQ(tables->GetReconnects(), 1u);
    EXPECT_EQ(tables->GetHeldCount(), 0u);
    ASSERT_TRUE(StepUntil([&] { return players[0]->Hands() >= 2; }));
    EXPECT_EQ(tables->GetTableCount(), 1u);
    EXPECT_EQ(table->GetSeatedRobots(), 0);
    ExpectNoFaults(&dropped);
}

TEST_F(SharedTablesTest, ANewPlayerInAHeldPlayersSlotGetsAnIdOfHisOwn) {
    RoomPlayer& a = Add(71);
    RoomPlayer& held = Add(72);
    a.Connect();
    held.Connect();
    ASSERT_TRUE(StepUntil([&] { return held.InHand(); }));
    const uint32_t dwHeldID = held.UserID();
    held.Drop();
    Step(100);
    RoomPlayer& newcomer = Add(73);
    newcomer.Connect();
    Step(100);
    ASSERT_EQ(newcomer.Table(), a.Table());
    EXPECT_NE(newcomer.UserID(), dwHeldID);
    EXPECT_NE(newcomer.UserID(), a.UserID());
    held.Connect();
    ASSERT_TRUE(StepUntil([&] { return held.Seated(); }, 5000));
    EXPECT_EQ(held.UserID(), dwHeldID);
    EXPECT_EQ(tables->GetReconnects(), 1u);
    ASSERT_TRUE(StepUntil([&] { return newcomer.Hands() >= 1; }));
    ExpectNoFaults(&held);
}

TEST_F(SharedTablesTest, AnIdentityIsNeverInTwoPlaces) {
    RoomPlayer& first = Add(51);
    first.Connect();
    ASSERT_TRUE(StepUntil([&] { return first.Seated(); }, 2000));
    // The same player logs on again: his older connection goes, he is seated once.
    RoomPlayer& again = Add(51);
    again.Connect();
    ASSERT_TRUE(StepUntil([&] { return again.Seated(); }, 2000));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(first.Connected());
    EXPECT_EQ(tables->GetPlayerCount(), 1u);
    EXPECT_EQ(again.Table()->GetPlayerCount(), 1);
    EXPECT_EQ(again.Table()->GetSeatedPlayers(), 1);
    // Another digest for the same id is somebody else.
    RoomPlayer& other = *players.emplace_back(
        std::make_unique<RoomPlayer>(*tables, nextConnection, 51, "another-digest"));
    other.Connect();
    ASSERT_TRUE(StepUntil([&] { return other.Seated(); }, 2000));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(again.Connected());
    EXPECT_EQ(tables->GetPlayerCount(), 2u);
}

TEST_F(SharedTablesTest, FourthPlayerOpensASecondTableAndEmptyTablesAreCleared) {
    for (uint32_t id : {61, 62, 63, 64}) Add(id).Connect();
    ASSERT_TRUE(StepUntil(
        [&] {
            for (const auto& p : players) {
                if (!p->Seated()) return false;
            }
            return true;
        },
        2000));
    EXPECT_EQ(tables->GetTableCount(), 2u);
    EXPECT_NE(players[3]->Table(), players[0]->Table());
    // The lone player leaves before his robots come: his table goes.
    players[3]->Drop();
    Step(100);
    EXPECT_EQ(tables->GetTableCount(), 1u);
    // A player who leaves in a hand is held until it ends; then the table goes too.
    ASSERT_TRUE(StepUntil([&] { return players[0]->InHand(); }));
    for (int i = 0; i < 3; ++i) players[i]->Drop();
    Step(100);
    EXPECT_EQ(tables->GetTableCount(), 1u);
    EXPECT_EQ(tables->GetHeldCount(), 3u);
    ASSERT_TRUE(StepUntil([&] { return tables->GetTableCount() == 0; }));
}

}  // namespace
