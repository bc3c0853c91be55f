// A whole offline hand through the driver: the player's socket sees the room's messages
// in the order the room sends them, and the hand ends with the cards and scores whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Clock.h"
#include "Base/SettingsStore.h"
#include "Network/RoomCommands.h"
#include "Network/RoomPacket.h"
#include "Server/CGameServiceFrame.h"
#include "Server/CMD_Game.h"
#include "Server/CSingleManager.h"

namespace {

struct Message {
    uint16_t main;
    uint16_t sub;
    std::vector<uint8_t> body;
    bool raw;
};

class RecordingSink : public ISocketEventSink {
public:
    std::vector<Message> messages;
    int broken = 0;
    void onSocketBorken() override { ++broken; }
    bool onSocketEvent(uint16_t main, uint16_t sub, const void* raw, const void* data,
                       uint16_t size) override {
        const auto* p = static_cast<const uint8_t*>(data);
        messages.push_back({main, sub,
                            p ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>{},
                            raw != nullptr});
        return true;
    }
    int Find(uint16_t main, uint16_t sub, size_t from = 0) const {
        for (size_t i = from; i < messages.size(); ++i) {
            if (messages[i].main == main && messages[i].sub == sub) return static_cast<int>(i);
        }
        return -1;
    }
};

class OfflineHandTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::Clock::UseManual(0, 1'700'000'000);
        settingsPath = std::string(ZEVAD_BINARY_DIR) + "/driver-offline-settings.txt";
        std::remove(settingsPath.c_str());
        base::SettingsStore::SetSharedPath(settingsPath);
        base::SettingsStore::Shared().SetString("UserNickname", "小明");
    }
    void TearDown() override {
        base::Clock::UseReal();
        std::remove(settingsPath.c_str());
    }
    // Steps of 100 ms until the predicate holds or the virtual limit passes.
    template <class F>
    bool RunUntil(CSingleManager& manager, F done, const int steps = 20000) {
        for (int i = 0; i < steps; ++i) {
            if (done()) return true;
            manager.update(0.1f);
            base::Clock::AdvanceMs(100);
        }
        return done();
    }
    std::string settingsPath;
};

TEST_F(OfflineHandTest, LogonSeatAndWholeHandInRoomOrder) {
    CSingleManager manager(false);
    RecordingSink sink;
    manager.setEventSink(&sink);
    EXPECT_EQ(manager.GetServiceOption().wRoomNumber, 105);
    EXPECT_EQ(manager.GetServiceOption().lCellScore, 1);
    static int connects = 0;
    connects = 0;
    manager.setConnectCallback([] { ++connects; });
    ASSERT_EQ(manager.call_socket("ignored", 1), 0);
    EXPECT_EQ(connects, 0);  // binding socket 0 is not a connection
    const CMD_GR_LogonByUserID logon = room::MakeLogon(1, 0, 0, 5, "pw");
    ASSERT_TRUE(manager.send_data(MAIN_LOGON, SUB_GR_LOGON_USERID, &logon, sizeof(logon)));

    // The logon sequence, in the room's order, delivered at once and without a raw packet.
    const std::vector<std::pair<uint16_t, uint16_t>> logonOrder = {{1, 100}, {3, 100}, {3, 104},
                                                                   {2, 100}, {2, 112}, {1, 102}};
    std::vector<std::pair<uint16_t, uint16_t>> seen;
    for (const Message& m : sink.messages) {
        EXPECT_FALSE(m.raw);
        if (m.main != 2 || m.sub != 100 || seen.size() < 4) seen.emplace_back(m.main, m.sub);
    }
    ASSERT_GE(seen.size(), logonOrder.size());
    EXPECT_EQ(std::vector(seen.begin(), seen.begin() + 6), logonOrder);
    CMD_GR_LogonSuccess success{};
    ASSERT_TRUE(
        room::ReadFixed(sink.messages[0].body.data(), sink.messages[0].body.size(), success));
    EXPECT_EQ(success.dwUserID, 100u);

    // Automatic seat, then ready: the table deals.
    sink.messages.clear();
    const CMD_GR_UserAutoSit sit = room::MakeAutoSit();
    ASSERT_TRUE(manager.send_data(MAIN_USER, SUB_GR_USER_AUTO_SIT_REQ, &sit, sizeof(sit)));
    ASSERT_GE(sink.Find(MAIN_USER, SUB_GR_USER_STATUS), 0);
    ASSERT_TRUE(manager.send_data(MAIN_FRAME, SUB_GF_USER_READY, nullptr, 0));
    ASSERT_TRUE(RunUntil(manager, [&] { return sink.Find(MAIN_GAME, SUB_S_SEND_CARD) >= 0; }));
    const CMD_C_UserTrustee trustee{TRUST_SERVER};
    ASSERT_TRUE(manager.send_data(MAIN_GAME, SUB_C_USER_TRUSTEE, &trustee, sizeof(trustee)));
    ASSERT_TRUE(RunUntil(manager, [&] { return sink.Find(MAIN_GAME, SUB_S_GAME_END) >= 0; }));

    // The hand's messages follow the table's order: deal, calls, bottom cards, plays, end.
    const int deal = sink.Find(MAIN_GAME, SUB_S_SEND_CARD);
    const int call = sink.Find(MAIN_GAME, SUB_S_CALL_LORD, deal);
    const int bright = sink.Find(MAIN_GAME, SUB_S_BRIGHT_START, call);
    const int play = sink.Find(MAIN_GAME, SUB_S_OUT_CARD, bright);
    const int end = sink.Find(MAIN_GAME, SUB_S_GAME_END, play);
    EXPECT_LT(deal, call);
    EXPECT_LT(call, bright);
    EXPECT_LT(bright, play);
    EXPECT_LT(play, end);

    int played = 0;
    for (const Message& m : sink.messages) {
        if (m.main == MAIN_GAME && m.sub == SUB_S_OUT_CARD) played += m.body.at(2);
    }
    CMD_S_GameEnd result{};
    ASSERT_EQ(sink.messages[end].body.size(), sizeof(result));
    std::memcpy(&result, sink.messages[end].body.data(), sizeof(result));
    EXPECT_EQ(played + result.cbCardCount[0] + result.cbCardCount[1] + result.cbCardCount[2], 54);
    EXPECT_EQ(result.lGameScore[0] + result.lGameScore[1] + result.lGameScore[2], 0);

    // Closing the socket goes to the service; the driver stops cleanly afterwards.
    manager.close_socket();
    EXPECT_EQ(sink.broken, 0);
}

TEST_F(OfflineHandTest, SecondRoomAndRefusedBind) {
    CSingleManager manager(true);
    EXPECT_EQ(manager.GetServiceOption().wRoomNumber, 102);
    EXPECT_EQ(manager.GetServiceOption().lCellScore, 3);
    // The robot pulse runs from the start, repeated forever.
    const tagTimerItem* pulse = manager.GetTimers().FindTimer(101);
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(pulse->dwRepeatTimes, TIMER_REPEAT_FOREVER);
    EXPECT_FALSE(manager.SetTimer(5, 100, 0, 0));
    // A body that says it is larger than it is never reaches the service.
    EXPECT_FALSE(manager.send_data(MAIN_LOGON, SUB_GR_LOGON_USERID, nullptr, 46));
}

}  // namespace
