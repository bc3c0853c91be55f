// Whole hands in the room with the real table game and robot agents: the player logs on,
// sits automatically and is played for by the table, the robots play on their own timers,
// and virtual time runs until each hand ends. What reaches the player is checked record by
// record: the logon, each seating, the start, the scores and statuses of the end.

#include <cstring>
#include <ostream>
#include <span>
#include <sstream>

#include "RoomFixture.h"
#include "Server/CMD_Game.h"
#include "Server/CTableFrameSink.h"

using room_doubles::Message;

namespace {

template <class T>
T V(const T value) {
    return value;
}

// The real table game, noting the game messages of the robots: how many it took and
// which it refused.
class ProbedTableGame : public CTableFrameSink {
public:
    static inline std::vector<std::string> refused{};
    static inline int accepted = 0;

    bool OnGameMessage(const uint16_t wSubCmdID, const void* const pData, const uint16_t wDataSize,
                       IServerUserItem* const pUser) override {
        const bool bResult = CTableFrameSink::OnGameMessage(wSubCmdID, pData, wDataSize, pUser);
        if (pUser == nullptr || !pUser->IsAndroidUser()) return bResult;
        if (bResult) {
            ++accepted;
        } else {
            refused.push_back("chair " + std::to_string(pUser->GetChairID()) + " sub " +
                              std::to_string(wSubCmdID));
        }
        return bResult;
    }
};

IUnknownEx* MakeProbedTableGame() {
    return static_cast<IUnknownEx*>(static_cast<ITableFrameSink*>(new ProbedTableGame()));
}

bool Is(const Message& m, const uint16_t main, const uint16_t sub) {
    return m.main == main && m.sub == sub;
}

std::string Describe(std::span<const Message> messages) {
    std::ostringstream out;
    for (const Message& m : messages) out << m.main << "/" << m.sub << "(" << m.data.size() << ") ";
    return out.str();
}

struct HandCase {
    const char* name;
    int64_t seed;  // the virtual clock's start, which seeds the deals
    uint16_t room;
    bool trustee;  // the player asks the table to play for him; else his turns time out
};
// Cases print as their name, not as a byte dump, in test lists and failures.
void PrintTo(const HandCase& c, std::ostream* os) {
    *os << c.name;
}

class WholeHands : public RoomFixture, public ::testing::WithParamInterface<HandCase> {
protected:
    static constexpr int kHands = 3;
    static constexpr int kFrameLimit = 60'000;  // 100 minutes of virtual time

    void SetUp() override {
        RoomFixture::SetUp();
        base::Clock::UseManual(0, GetParam().seed);
        ProbedTableGame::refused.clear();
        ProbedTableGame::accepted = 0;
        game_module::tagGameModuleHooks hooks = game_module::DefaultHooks();
        hooks.pfnCreateTableGame = &MakeProbedTableGame;
        game_module::SetHooks(hooks);
        option.wRoomNumber = GetParam().room;
        option.lCellScore = GetParam().room == ROOM_NUMBER_CLASSIC ? 3 : 1;
    }

    // Frames of 100 ms with the clock advancing, until done() or the limit.
    template <class F>
    bool RunUntil(F done) {
        for (int i = 0; i < kFrameLimit; ++i) {
            if (done()) return true;
            transport.Update(0.1f);
            base::Clock::AdvanceMs(100);
        }
        return done();
    }

    uint8_t StatusOf(uint16_t chair) {
        IServerUserItem* const user = Chair(chair);
        return user == nullptr ? USER_NONE : user->GetUserStatus();
    }

    size_t FindFrom(const size_t from, const uint16_t main, const uint16_t sub) const {
        for (size_t i = from; i < transport.messages.size(); ++i) {
            if (Is(transport.messages[i], main, sub)) return i;
        }
        return SIZE_MAX;
    }

    // The user record of a seating: fixed head, descriptor and the name.
    static void ExpectUserRecord(const Message& m) {
        room::tagUserRecordView view{};
        ASSERT_TRUE(room::ReadUserRecord(m.data.data(), m.data.size(), view));
        EXPECT_EQ(m.data.size(), 146u + 4u + std::strlen(view.szName) + 1u);
    }

    static void ExpectStatus(const Message& m, const uint32_t user, const uint16_t table,
                             const uint16_t chair, const uint8_t status) {
        ASSERT_TRUE(Is(m, MAIN_USER, SUB_GR_USER_STATUS)) << m.main << "/" << m.sub;
        ASSERT_EQ(m.data.size(), 9u);
        const auto record = m.As<CMD_GR_UserStatus>();
        EXPECT_EQ(V(record.dwUserID), user);
        EXPECT_EQ(V(record.wTableID), table);
        EXPECT_EQ(V(record.wChairID), chair);
        EXPECT_EQ(V(record.cbUserStatus), status);
    }

    static void ExpectTableStatus(const Message& m, const uint8_t playing) {
        ASSERT_TRUE(Is(m, MAIN_TABLE_STATUS, SUB_GR_TABLE_STATUS)) << m.main << "/" << m.sub;
        ASSERT_EQ(m.data.size(), 4u);
        EXPECT_EQ(V(m.As<CMD_GR_TableStatus>().wTableID), 0);
        EXPECT_EQ(V(m.As<CMD_GR_TableStatus>().bPlayStatus), playing);
    }

    // After an automatic seat: three seatings in the seating order, for the player at chair 0
    // and the robots at chairs 1 and 2. The records of the earlier table's users (stood up
    // before the seat) reach only themselves.
    void CheckSeating(const size_t from) {
        const auto& m = transport.messages;
        std::vector<uint32_t> sat;
        size_t segment = from;
        for (size_t i = from; i < m.size(); ++i) {
            if (Is(m[i], MAIN_USER, SUB_GR_USER_COME)) ExpectUserRecord(m[i]);
            if (!Is(m[i], MAIN_USER, SUB_GR_USER_FIRST_SIT)) continue;
            const auto part = std::span(m).subspan(segment, i + 1 - segment);
            std::vector<room::tagRoomCommand> commands;
            for (const Message& one : part) commands.push_back({one.main, one.sub});
            EXPECT_TRUE(room::FollowsOrder(room::SEATING_ORDER, commands)) << Describe(part);
            // Table status (idle), the newcomer seated at his chair, the notice.
            const uint16_t chair = static_cast<uint16_t>(sat.size());
            ASSERT_GE(part.size(), 3u);
            ExpectTableStatus(part[part.size() - 3], 0);
            ExpectStatus(part[part.size() - 2], 100u + chair, 0, chair, USER_SEATED);
            ASSERT_EQ(m[i].data.size(), 4u);
            sat.push_back(V(m[i].As<CMD_GR_UserFirstSitTable>().dwUserID));
            // The player sees each robot's record as it sits.
            EXPECT_EQ(part.size(), chair == 0 ? 3u : 4u) << Describe(part);
            segment = i + 1;
        }
        EXPECT_EQ(sat, (std::vector<uint32_t>{100, 101, 102}));
        EXPECT_EQ(segment, m.size()) << Describe(std::span(m).subspan(segment));
    }

    // The player's ready starts the game: table status, then each chair playing.
    void CheckStart(const size_t from) {
        const auto& m = transport.messages;
        ASSERT_GE(m.size(), from + 4);
        ExpectTableStatus(m[from], 1);
        for (uint16_t chair = 0; chair < 3; ++chair)
            ExpectStatus(m[from + 1 + chair], 100u + chair, 0, chair, USER_PLAYING);
    }

    // From the start to the end: game records only, then the three scores, the game end,
    // the three seated statuses and the table status; the scores move by the hand's result.
    void CheckHand(const size_t start, const int64_t before[3]) {
        const auto& m = transport.messages;
        const size_t end = FindFrom(start, MAIN_GAME, SUB_S_GAME_END);
        ASSERT_NE(end, SIZE_MAX);
        ASSERT_GE(end, start + 4 + 3);
        ASSERT_EQ(m.size(), end + 5) << Describe(std::span(m).subspan(end));

        int played = 0;
        bool robotsPlayed = false;
        for (size_t i = start + 4; i < end - 3; ++i) {
            if (Is(m[i], MAIN_PRESENT, SUB_GF_SEND_GIFT)) {
                EXPECT_EQ(m[i].data.size(), 13u);  // a gift between the players
                continue;
            }
            EXPECT_EQ(m[i].main, MAIN_GAME) << i << ": " << m[i].main << "/" << m[i].sub;
            if (!Is(m[i], MAIN_GAME, SUB_S_OUT_CARD)) continue;
            ASSERT_GE(m[i].data.size(), CMD_S_OUT_CARD_HEAD);
            const auto play = m[i].As<CMD_S_OutCard>();
            EXPECT_EQ(m[i].data.size(), CMD_S_OUT_CARD_HEAD + play.cbCardCount);
            played += play.cbCardCount;
            robotsPlayed = robotsPlayed || V(play.wOutCardUser) != 0;
        }
        EXPECT_TRUE(robotsPlayed);

        ASSERT_EQ(m[end].data.size(), sizeof(CMD_S_GameEnd));
        const auto result = m[end].As<CMD_S_GameEnd>();
        EXPECT_EQ(result.lGameScore[0] + result.lGameScore[1] + result.lGameScore[2], 0);
        EXPECT_NE(result.lGameScore[0], 0);
        EXPECT_EQ(played + result.cbCardCount[0] + result.cbCardCount[1] + result.cbCardCount[2],
                  54);

        for (uint16_t chair = 0; chair < 3; ++chair) {
            const Message& s = m[end - 3 + chair];
            ASSERT_TRUE(Is(s, MAIN_USER, SUB_GR_USER_SCORE)) << s.main << "/" << s.sub;
            ASSERT_EQ(s.data.size(), 56u);
            const auto score = s.As<CMD_GR_UserScore>();
            EXPECT_EQ(V(score.dwUserID), 100u + chair);
            EXPECT_EQ(V(score.UserScore.lScore), before[chair] + result.lGameScore[chair]);
            EXPECT_EQ(V(score.UserScore.lScore), Chair(chair)->GetScore(true));
            ExpectStatus(m[end + 1 + chair], 100u + chair, 0, chair, USER_SEATED);
        }
        ExpectTableStatus(m[end + 4], 0);
    }
};

TEST_P(WholeHands, RunToTheEndWithTheRecordsInOrder) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(LogonHuman());
    const auto logon = transport.Commands();
    EXPECT_TRUE(room::FollowsOrder(room::LOGON_ORDER, logon));
    ASSERT_EQ(logon.size(), 6u);
    EXPECT_EQ(transport.messages[0].data.size(), 4u);
    EXPECT_EQ(transport.messages[1].data.size(), sizeof(CMD_GR_ServerInfo));
    ExpectUserRecord(transport.messages[3]);
    EXPECT_EQ(transport.messages[4].data.size(), 4u);

    for (int hand = 0; hand < kHands; ++hand) {
        SCOPED_TRACE("hand " + std::to_string(hand));
        if (hand > 0) {
            // A ready after a hand stands the player up; he then sits down again.
            transport.messages.clear();
            ASSERT_TRUE(ReadyHuman());
            ASSERT_NE(User(100), nullptr);
            EXPECT_EQ(User(100)->GetTableID(), INVALID_TABLE);
        }
        size_t from = transport.messages.size();
        ASSERT_TRUE(AutoSit());
        CheckSeating(from);
        ASSERT_TRUE(RunUntil([&] {
            return StatusOf(1) == USER_READY && StatusOf(2) == USER_READY;
        })) << "robots never readied";
        int64_t before[3];
        for (uint16_t chair = 0; chair < 3; ++chair) before[chair] = Chair(chair)->GetScore(true);

        transport.messages.clear();
        ASSERT_TRUE(ReadyHuman());
        ASSERT_TRUE(frame->GetTableFrame()->IsGameStarted());
        CheckStart(0);
        if (GetParam().trustee) {
            ASSERT_TRUE(
                RunUntil([&] { return FindFrom(0, MAIN_GAME, SUB_S_SEND_CARD) != SIZE_MAX; }));
            const CMD_C_UserTrustee trustee{TRUST_SERVER};
            ASSERT_TRUE(ReadRecord(MAIN_GAME, SUB_C_USER_TRUSTEE, trustee));
        }
        ASSERT_TRUE(RunUntil([&] { return !frame->GetTableFrame()->IsGameStarted(); }))
            << "hand never ended";
        CheckHand(0, before);
        // The robots bid and played by themselves, and the table took every message.
        EXPECT_GT(ProbedTableGame::accepted, 0);
        ProbedTableGame::accepted = 0;
        EXPECT_EQ(ProbedTableGame::refused, std::vector<std::string>{});
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeHands,
                         ::testing::Values(HandCase{"wild_timeouts_1", 1'700'000'001, 105, false},
                                           HandCase{"wild_trustee_2", 1'700'000'002, 105, true},
                                           HandCase{"wild_timeouts_3", 1'700'000'003, 105, false},
                                           HandCase{"classic_timeouts_4", 1'700'000'004, 102,
                                                    false},
                                           HandCase{"classic_trustee_5", 1'700'000'005, 102, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
