/*
 * Builds a one-table room afresh for each test and takes it down again. SetUp points the game
 * module's factories at the doubles and ties the transport to the frame, but leaves the room
 * stopped until Start. The helpers then build on one another: start, log on, sit, ready. Advance
 * moves the transport's timers only; the manual clock stays where it is unless a test moves it.
 */
#pragma once
// A started room: the real service frame, game module, user and robot managers,
// with a recording transport, a recording table game and robot agent doubles.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Base/Clock.h"
#include "Base/SettingsStore.h"
#include "Network/RoomPacket.h"
#include "RoomDoubles.h"
#include "Server/CGameServiceFrame.h"
#include "Server/CGameServiceManager.h"
#include "Server/GameModuleFactory.h"
#include "Server/TableDoubles.h"

namespace room_doubles {

// The recording table game, sending a one-byte scene like a real game would.
class RoomTableSink : public doubles::RecordingTableSink {
public:
    // The newest sink, or null once that one is destroyed; an older sink's destructor leaves it
    // alone.
    static inline RoomTableSink* last = nullptr;
    static inline bool nextInitResult = true;

    bool SendGameScene(uint16_t chair, IServerUserItem* user, uint8_t status, bool b) override {
        doubles::RecordingTableSink::SendGameScene(chair, user, status, b);
        return table->SendGameScene(user, &status, 1);
    }
    virtual ~RoomTableSink() {
        if (last == this) last = nullptr;
    }
};

// The cast names ITableFrameSink first to fix which base the IUnknownEx pointer is taken from.
// nextInitResult is copied here, so a test must change it before the table is made.
inline IUnknownEx* MakeTableSink() {
    auto* sink = new RoomTableSink();
    sink->initResult = RoomTableSink::nextInitResult;
    RoomTableSink::last = sink;
    return static_cast<IUnknownEx*>(static_cast<ITableFrameSink*>(sink));
}

inline IUnknownEx* MakeAgent() {
    return static_cast<IUnknownEx*>(new AgentDouble());
}

}  // namespace room_doubles

class RoomFixture : public ::testing::Test {
protected:
    void SetUp() override {
        base::Clock::UseManual(0, 1'700'000'000);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        settingsPath =
            ::testing::TempDir() + "room-" + info->test_suite_name() + "-" + info->name() + ".txt";
        // Clears what an earlier, interrupted run may have left under the same test name.
        std::remove(settingsPath.c_str());
        base::SettingsStore::SetSharedPath(settingsPath);
        // The list is static, so null entries from earlier tests would otherwise shift created[0]
        // away from this test's first agent.
        room_doubles::AgentDouble::created.clear();
        room_doubles::RoomTableSink::nextInitResult = true;
        game_module::tagGameModuleHooks hooks{};
        hooks.pfnCreateTableGame = &room_doubles::MakeTableSink;
        hooks.pfnCreateRobotAgent = &room_doubles::MakeAgent;
        game_module::SetHooks(hooks);
        CGameServiceFrame::SetDefaultAccounts("account");

        module.GetGameServiceAttrib(attrib);
        option = {};
        option.wMaxConnect = 1;
        option.wRoomNumber = 105;
        option.wServiceType = 1;
        option.wTableCount = 1;
        option.lCellScore = 1;
        frame = new CGameServiceFrame();
        frame->SetServiceParameter(&attrib, &option, &module);
        transport.frame = frame;
    }

    void TearDown() override {
        if (frame != nullptr) {
            // The frame is stopped and released while the transport and the hooks are still in
            // place.
            frame->OnStop(&transport);
            frame->Release();
        }
        game_module::ResetHooks();
        std::remove(settingsPath.c_str());
        // Moves the shared path off the file just removed, so later settings work does not bring
        // it back.
        base::SettingsStore::SetSharedPath(::testing::TempDir() + "room-unused.txt");
        base::Clock::UseReal();
    }

    bool Start() { return frame->OnStart(&transport); }

    bool Read(uint16_t main, uint16_t sub, const void* data = nullptr, uint16_t size = 0,
              uint32_t socket = 0) {
        return frame->OnRead(main, sub, data, size, socket);
    }
    template <class T>
    bool ReadRecord(uint16_t main, uint16_t sub, const T& record, uint32_t socket = 0) {
        return frame->OnRead(main, sub, &record, sizeof(record), socket);
    }

    bool LogonHuman(uint32_t userID = 0) {
        // Binding comes first; if it is refused, no logon is sent.
        if (!frame->OnBind(0, 0)) return false;
        const CMD_GR_LogonByUserID logon = room::MakeLogon(0, 7, 9, userID, "pw");
        return ReadRecord(MAIN_LOGON, SUB_GR_LOGON_USERID, logon);
    }
    bool AutoSit() {
        return ReadRecord(MAIN_USER, SUB_GR_USER_AUTO_SIT_REQ, room::MakeAutoSit());
    }
    bool ReadyHuman() { return Read(MAIN_FRAME, SUB_GF_USER_READY); }

    // Starts, logs the player on and seats everybody.
    void StartAndSeat() {
        ASSERT_TRUE(Start());
        ASSERT_TRUE(LogonHuman());
        ASSERT_TRUE(AutoSit());
    }
    // Lets the robots ready (their ready timer) and readies the player: the game starts.
    void StartGame() {
        StartAndSeat();
        // Fifteen frames, enough for the robots' ready timers, so the player's ready is the last
        // one needed and starts the game.
        Advance(1.5f);
        ASSERT_TRUE(ReadyHuman());
        ASSERT_TRUE(frame->GetTableFrame()->IsGameStarted());
    }

    // Frames of 100 ms.
    void Advance(float seconds) {
        // The added half rounds to the nearest frame: 1.5 gives 15.5, cut to 15, and 0.04 gives
        // 0.9, cut to none.
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i) transport.Update(0.1f);
    }

    IServerUserItem* User(uint32_t id) { return frame->GetServerUserManager().SearchUser(id); }
    IServerUserItem* Chair(uint16_t chair) {
        return frame->GetTableFrame()->GetServerUserItem(chair);
    }
    // Stays null when a test hooks in another table game, as the whole-hand tests do.
    room_doubles::RoomTableSink* Sink() { return room_doubles::RoomTableSink::last; }

    std::string settingsPath;
    tagGameServiceAttrib attrib{};
    tagGameServiceOption option{};
    CGameServiceManager module;
    room_doubles::RecordingTransport transport;
    CGameServiceFrame* frame = nullptr;
};
