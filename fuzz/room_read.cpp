// Arbitrary (main, sub, body) sequences to the room's OnRead on the player's
// socket, with the robots running, virtual time advancing and the table game
// double playing a simple hand (ends it after a number of plays), so that
// seating, readies, starts, ends, deletions and reconnections interleave.
//
// Input: records [main][sub lo][sub hi][length][bytes...][frames]; main picks
// one of the room's main commands (or any value), frames advances time.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "../tests/Room/RoomDoubles.h"
#include "../tests/Server/TableDoubles.h"
#include "Base/Clock.h"
#include "Base/SettingsStore.h"
#include "Server/CGameServiceFrame.h"
#include "Server/CGameServiceManager.h"
#include "Server/GameModuleFactory.h"

namespace {

// Ends a started game after a few game messages, as a hand would end; sends a scene.
class HandSink : public doubles::RecordingTableSink {
public:
    // Counts game messages and time-outs together; the sixth since the start ends the hand, so
    // even a hand in which nobody acts comes to an end.
    int plays = 0;
    bool OnEventGameStart() override {
        calls.clear();
        plays = 0;
        table->SetGameTimer(1, 1500, 1, 0);
        return true;
    }
    bool OnGameMessage(uint16_t sub, const void*, uint16_t n, IServerUserItem* user) override {
        calls.clear();
        // The room must filter senders before the game sees a message: one without an active user
        // sitting in the chair they claim is a failure.
        if (user == nullptr || !user->IsActive()) __builtin_trap();
        const uint16_t chair = user->GetChairID();
        if (chair >= 3 || table->GetServerUserItem(chair) != user) __builtin_trap();
        // While the game status is 0, subs divisible by three are refused, so the room also goes
        // through its path for a failed message.
        if (table->GetGameStatus() == 0 && sub % 3 == 0) return false;
        table->SendTableData(INVALID_CHAIR, sub, &n, sizeof(n));
        if (++plays >= 6) table->ConcludeGame(false);
        return true;
    }
    bool OnTimerMessage(uint16_t id, uint32_t) override {
        calls.clear();
        if (id > 30) __builtin_trap();
        // A time-out plays for a chair, as the real game does.
        if (++plays >= 6) return table->ConcludeGame(false);
        return table->SetGameTimer(1, 1500, 1, 0);
    }
    bool SendGameScene(uint16_t, IServerUserItem* user, uint8_t status, bool) override {
        return table->SendGameScene(user, &status, 1);
    }
    bool OnFrameMessage(uint16_t, const void*, uint16_t, IServerUserItem*) override {
        return false;
    }
};

// Readies when seated, plays on a timer, sometimes fails a read or leaves.
class FuzzAgent : public room_doubles::AgentDouble {
public:
    bool OnEventGameMessage(uint16_t sub, const void*, uint16_t) override {
        // Timer and delay both follow from the sub: 14 sets timer 22 with delay 3. OnEventTimer
        // later sends that timer id back as the sub of a play.
        item->SetGameTimer(20 + sub % 3, 1 + sub % 3);
        return sub % 97 != 13;
    }
    bool OnEventTimer(uint32_t id) override {
        if (id == kReadyTimer) item->SendUserReady(nullptr, 0);
        if (id >= 20) item->SendSocketData(static_cast<uint16_t>(id));
        if (id == 23) item->SendLeaveRequest();
        return true;
    }
    bool OnEventGameScene(uint8_t, bool, const void*, uint16_t) override {
        item->SetGameTimer(kReadyTimer, 1);
        return true;
    }
};

IUnknownEx* MakeSink() {
    return static_cast<IUnknownEx*>(static_cast<ITableFrameSink*>(new HandSink()));
}
IUnknownEx* MakeAgent() {
    return static_cast<IUnknownEx*>(new FuzzAgent());
}

// Called after each read and each time step, so that a broken rule is caught right at the step
// that caused it.
void CheckInvariants(CGameServiceFrame& frame) {
    CTableFrame* const table = frame.GetTableFrame();
    if (table == nullptr) return;
    uint16_t seated = 0;
    for (uint16_t chair = 0; chair < 3; ++chair) {
        IServerUserItem* const user = table->GetServerUserItem(chair);
        if (user == nullptr) continue;
        ++seated;
        if (!user->IsActive() || user->GetChairID() != chair || user->GetTableID() != 0)
            __builtin_trap();
        for (uint16_t other = 0; other < chair; ++other) {
            if (table->GetServerUserItem(other) == user) __builtin_trap();
        }
    }
    if (seated != table->GetSitUserCount()) __builtin_trap();
    if (table->IsGameStarted() && seated == 0) __builtin_trap();
    CAndroidUserManager& robots = frame.GetAndroidUserManager();
    // A robot may be neither active nor free at a given moment, so the sum may fall short of the
    // created count but not pass it.
    if (robots.GetActiveCount() + robots.GetFreeCount() > robots.GetCreatedCount())
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    base::SettingsStore::SetSharedPath("/tmp/zevad-fuzz-room-settings.txt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    base::Clock::UseManual(0, 1'700'000'000);
    game_module::tagGameModuleHooks hooks{};
    hooks.pfnCreateTableGame = &MakeSink;
    hooks.pfnCreateRobotAgent = &MakeAgent;
    game_module::SetHooks(hooks);

    tagGameServiceAttrib attrib{};
    CGameServiceManager module;
    module.GetGameServiceAttrib(attrib);
    tagGameServiceOption option{};
    option.wMaxConnect = 1;
    // The input's length picks the room's options, so no bytes are spent on them. A length of 30
    // gives service type 1, a restrict score of 1000 and flag 0x100; 31 gives type 2 and neither
    // of the others.
    option.wServiceType = size % 2 == 0 ? 1 : 2;
    option.wTableCount = 1;
    option.lCellScore = 1;
    option.lRestrictScore = size % 3 == 0 ? 1000 : 0;
    option.dwRoomFlags = size % 5 == 0 ? 0x100 : 0;

    room_doubles::RecordingTransport transport;
    auto* frame = new CGameServiceFrame();
    transport.frame = frame;
    transport.onMessage = [&transport](const room_doubles::Message&) {
        // Long inputs would otherwise pile up messages without limit, and none of the checks here
        // reads them.
        if (transport.messages.size() > 256) transport.messages.clear();
    };
    frame->SetServiceParameter(&attrib, &option, &module);
    if (!frame->OnStart(&transport)) __builtin_trap();
    frame->OnBind(0, 0);

    static const uint16_t kMains[] = {MAIN_LOGON, MAIN_USER, MAIN_GAME, MAIN_FRAME, MAIN_PRESENT};
    size_t pos = 0;
    while (pos + 5 <= size) {
        const uint8_t pick = data[pos];
        // Pick 7 becomes MAIN_GAME, while 201 is passed on as main 201 to try commands the room
        // may not know.
        const uint16_t main = pick < 200 ? kMains[pick % 5] : pick;
        uint16_t sub = static_cast<uint16_t>(data[pos + 1] | (data[pos + 2] << 8));
        if (pick < 200 && main == MAIN_USER && (sub & 0x100) != 0) sub = sub % 6;  // hit the subs
        if (pick < 200 && main == MAIN_LOGON) sub = 2;
        size_t length = data[pos + 3];
        pos += 4;
        // Clipped to what is left of the input; one byte holds at most 255, so it also fits the
        // body buffer.
        if (length > size - pos) length = size - pos;
        uint8_t body[256] = {};
        std::memcpy(body, data + pos, length);
        pos += length;
        const uint8_t frames = pos < size ? data[pos++] : 0;

        if (main == 250) {
            frame->OnShut(0, 0, 0);
            frame->OnBind(0, 0);
        } else {
            // An empty body with an odd sub goes in as a null pointer, with an even sub as a valid
            // pointer and length zero.
            frame->OnRead(main, sub, length == 0 && sub % 2 ? nullptr : body,
                          static_cast<uint16_t>(length), 0);
        }
        CheckInvariants(*frame);
        // At most 39 steps of a tenth of a second: 85 gives 5. The transport and the clock must
        // move by the same amount.
        for (int i = 0; i < frames % 40; ++i) {
            transport.Update(0.1f);
            base::Clock::AdvanceMs(100);
            CheckInvariants(*frame);
        }
    }
    // Stop comes before the release, and the hooks stay set until the frame has been released.
    frame->OnStop(&transport);
    frame->Release();
    game_module::ResetHooks();
    return 0;
}
