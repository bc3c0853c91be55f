/*
 * Stands in for the surroundings of a CTableFrame, so that a test can drive the frame and inspect
 * the calls it makes. The module creates a RecordingTableSink when asked for a table game, copies
 * its own settings into it and remembers it in lastSink, while the service frame logs sends,
 * timers and delete requests. Logs grow in call order and are filtered with Of(). Public fields
 * choose some of the replies, such as a refused timer or a failed init. The service frame and
 * module ignore Release, but a sink deletes itself, so its log must be read before that.
 */
#pragma once
// Recording doubles of the service frame, the game module and the table game:
// records in, records out. Tests read what the table frame sent, never its state.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Server/CTableFrame.h"
#include "Server/IGameServiceFrame.h"
#include "Server/IGameServiceManager.h"
#include "Server/ITableFrameSink.h"
#include "Server/ITableUserAction.h"

namespace doubles {

// One thing the table frame asked the service frame to do.
struct ServiceCall {
    std::string what{};  // "data", "status", "score", "table", "tableuser", "batch", "timer", ...
    // Only the pointer is kept, so later changes to the user show through it. State that matters
    // at the time of the call has to be copied, as SendUserStatus does.
    IServerUserItem* user = nullptr;
    uint16_t main = 0;
    uint16_t sub = 0;
    std::vector<uint8_t> data{};
    // The meaning depends on the kind: a is the timer id for "settimer" and "killtimer", the table
    // for "table", the status for "status" and the socket for "tableuser".
    uint32_t a = 0, b = 0, c = 0, d = 0;  // timer id, elapse, repeat, parameter / socket
};

class RecordingServiceFrame : public IGameServiceFrame {
public:
    std::vector<ServiceCall> calls;
    // Answers both setting and killing a timer. The call is logged even when this is false.
    bool timerResult = true;
    // Optional. While it is empty, a delete request is logged and nothing is deleted.
    std::function<void(IServerUserItem*)> onDeleteUser;

    void Release() override {}
    void* QueryInterface(const _GUID& guid, uint32_t) override {
        // The cast comes before the conversion to void*, because the caller can only turn the
        // pointer back into the exact type it asked for.
        if (guid == IID_IGameServiceFrame) return static_cast<IGameServiceFrame*>(this);
        if (guid == IID_IUnknownEx) return static_cast<IUnknownEx*>(this);
        return nullptr;
    }
    bool SendTableStatus(uint16_t wTableID) override {
        calls.push_back({"table", nullptr, 0, 0, {}, wTableID});
        return true;
    }
    bool SendUserScore(IServerUserItem* p) override {
        calls.push_back({"score", p});
        return true;
    }
    bool SendUserStatus(IServerUserItem* p) override {
        ServiceCall call{"status", p};
        // Copied now, since the user's status may have moved on by the time the test looks.
        if (p != nullptr) call.a = p->GetUserStatus();
        calls.push_back(call);
        return true;
    }
    bool SendData(IServerUserItem* p, uint16_t m, uint16_t s) override {
        // Forwards to the longer overload, so a send without a body is logged as "data" too, with
        // empty data.
        return SendData(p, m, s, nullptr, 0);
    }
    bool SendData(IServerUserItem* p, uint16_t m, uint16_t s, const void* d, uint16_t n) override {
        ServiceCall call{"data", p, m, s};
        if (d != nullptr && n > 0) {
            const auto* bytes = static_cast<const uint8_t*>(d);
            // Copies the bytes, because the caller's buffer need not outlive the call.
            call.data.assign(bytes, bytes + n);
        }
        calls.push_back(call);
        return true;
    }
    bool SendTableUserItem(IServerUserItem* p, uint32_t socket) override {
        calls.push_back({"tableuser", p, 0, 0, {}, socket});
        return true;
    }
    bool SendUserDataBatch(IServerUserItem* p, uint16_t m, uint16_t s, const void* d,
                           uint16_t n) override {
        ServiceCall call{"batch", p, m, s};
        if (d != nullptr && n > 0) {
            const auto* bytes = static_cast<const uint8_t*>(d);
            call.data.assign(bytes, bytes + n);
        }
        calls.push_back(call);
        return true;
    }
    // Accepted but not logged, so calls gives no sign of it.
    bool SendTableDataBatch(uint16_t, uint16_t, uint16_t, const void*, uint16_t) override {
        return true;
    }
    bool SetTableTimer(uint16_t table, uint32_t id, uint32_t elapse, uint32_t repeat,
                       uint32_t param) override {
        ServiceCall call{"settimer"};
        call.a = id, call.b = elapse, call.c = repeat, call.d = param;
        // Timer calls carry the table in main, which lets Of("settimer", table) pick out one
        // table.
        call.main = table;
        calls.push_back(call);
        return timerResult;
    }
    bool KillTableTimer(uint16_t table, uint32_t id) override {
        ServiceCall call{"killtimer"};
        call.a = id;
        call.main = table;
        calls.push_back(call);
        return timerResult;
    }
    bool DeleteUserItem(IServerUserItem* p) override {
        calls.push_back({"delete", p});
        // Runs after the request is logged and still inside the frame's own call, so the user may
        // already be gone when the frame continues.
        if (onDeleteUser) onDeleteUser(p);
        return true;
    }
    bool OnStart(IUnknownEx*) override { return true; }
    bool OnStop(IUnknownEx*) override { return true; }
    bool OnTimer(uint32_t, uint32_t, float) override { return true; }
    bool OnBind(uint32_t, uint32_t) override { return true; }
    bool OnShut(uint32_t, uint32_t, uint32_t) override { return true; }
    bool OnRead(uint16_t, uint16_t, const void*, uint16_t, uint32_t) override { return true; }

    // Calls of one kind, optionally to one (main, sub).
    std::vector<ServiceCall> Of(const std::string& what, int main = -1, int sub = -1) const {
        std::vector<ServiceCall> out;
        for (const ServiceCall& call : calls) {
            if (call.what != what) continue;
            // A negative filter matches everything. The fields are 16 bits wide and compared as
            // int, so -1 cannot collide with a real value.
            if (main >= 0 && call.main != main) continue;
            if (sub >= 0 && call.sub != sub) continue;
            out.push_back(call);
        }
        return out;
    }
    // The users that received data (main, sub).
    std::vector<IServerUserItem*> Receivers(uint16_t main, uint16_t sub) const {
        std::vector<IServerUserItem*> out;
        // One entry per send: a user who was sent the message twice appears twice. Batch sends are
        // logged as "batch" and do not count here.
        for (const ServiceCall& call : Of("data", main, sub)) out.push_back(call.user);
        return out;
    }
};

// One call the table frame made on the table game.
struct GameCall {
    std::string what{};
    // Stays 0xFFFF for calls that come without a chair, such as timers and messages.
    uint16_t chair = 0xFFFF;
    IServerUserItem* user = nullptr;
    uint32_t value = 0;  // reason, sub command, timer id, status
    std::vector<uint8_t> data{};
};

// A table game that records its calls. Answers two interfaces, like the real one.
class RecordingTableSink : public ITableFrameSink, public ITableUserAction {
public:
    std::vector<GameCall> calls;
    // A sink made by the module has this and initResult overwritten with the module's own values.
    uint8_t startMode = START_WHEN_FULL;
    bool initResult = true;
    bool frameHandled = false;
    bool gameResult = true;
    bool gameEndResult = true;
    bool concludeOnEnd = true;  // end a game by concluding it, as the real game does
    bool playing = true;
    // Points at the module's released count, or stays null when a test creates the sink itself.
    int* releaseCounter = nullptr;
    // Null until InitTableFrameSink runs; OnEventGameEnd checks for that before using it.
    ITableFrame* table = nullptr;

    void Release() override {
        // Counts first, because no member may be touched after the delete. The sink must therefore
        // have been created with new.
        if (releaseCounter != nullptr) ++*releaseCounter;
        delete this;
    }
    void* QueryInterface(const _GUID& guid, uint32_t) override {
        if (guid == IID_ITableFrameSink || guid == IID_IUnknownEx)
            return static_cast<IUnknownEx*>(static_cast<ITableFrameSink*>(this));
        // The second base has its own address, so it needs its own cast; returning the first
        // base's pointer would send calls to the wrong functions.
        if (guid == IID_ITableUserAction) return static_cast<ITableUserAction*>(this);
        return nullptr;
    }
    bool InitTableFrameSink(IUnknownEx* p) override {
        table = QueryInterfaceAs<ITableFrame>(p);
        calls.push_back({"init"});
        // Fails even with initResult true when the object passed in does not answer as a table
        // frame.
        return initResult && table != nullptr;
    }
    void RepositTableFrameSink() override { calls.push_back({"reposit"}); }
    uint8_t GetGameStartMode() override { return startMode; }
    bool IsUserPlaying(uint16_t) override { return playing; }
    int64_t GetGameLockGold(IServerUserItem*) override { return 0; }
    bool OnEventGameStart() override {
        calls.push_back({"start"});
        return true;
    }
    bool OnEventGameEnd(uint16_t chair, IServerUserItem* user, uint8_t reason) override {
        GameCall call{"end", chair, user, reason};
        // Whether the chair still held the user when the game was ended.
        call.data.push_back(table != nullptr && chair < table->GetChairCount() &&
                                    table->GetServerUserItem(chair) == user
                                ? 1
                                : 0);
        // Logged before concluding, so anything ConcludeGame makes this sink record comes after
        // "end".
        calls.push_back(call);
        // Calls back into the frame while the frame is still waiting for this function to return.
        // With concludeOnEnd false the game is left unconcluded here.
        if (concludeOnEnd && table != nullptr) table->ConcludeGame(false);
        return gameEndResult;
    }
    bool SendGameScene(uint16_t chair, IServerUserItem* user, uint8_t status, bool) override {
        calls.push_back({"scene", chair, user, status});
        return true;
    }
    bool OnTimerMessage(uint16_t id, uint32_t param) override {
        GameCall call{"timer", 0xFFFF, nullptr, id};
        call.data.resize(4);
        // The parameter is kept as four raw bytes in host order, to be copied back with memcpy. On
        // a little-endian machine 0x00680002 is stored as 02 00 68 00.
        std::memcpy(call.data.data(), &param, 4);
        calls.push_back(call);
        return true;
    }
    bool OnGameMessage(uint16_t sub, const void* d, uint16_t n, IServerUserItem* user) override {
        GameCall call{"game", 0xFFFF, user, sub};
        if (n > 0)
            call.data.assign(static_cast<const uint8_t*>(d), static_cast<const uint8_t*>(d) + n);
        calls.push_back(call);
        // The message is logged whatever the answer, so a refused message can still be found with
        // Of("game").
        return gameResult;
    }
    bool OnFrameMessage(uint16_t sub, const void*, uint16_t, IServerUserItem* user) override {
        // Keeps the sub command and the user but not the body.
        calls.push_back({"frame", 0xFFFF, user, sub});
        return frameHandled;
    }

    bool OnActionUserOffLine(uint16_t chair, IServerUserItem* user) override {
        calls.push_back({"offline", chair, user});
        return true;
    }
    bool OnActionUserReConnect(uint16_t chair, IServerUserItem* user) override {
        calls.push_back({"reconnect", chair, user});
        return true;
    }
    bool OnActionUserSitDown(uint16_t chair, IServerUserItem* user, bool) override {
        calls.push_back({"sitdown", chair, user});
        return true;
    }
    bool OnActionUserStandUp(uint16_t chair, IServerUserItem* user, bool) override {
        calls.push_back({"standup", chair, user});
        return true;
    }
    bool OnActionUserReady(uint16_t chair, IServerUserItem* user, const void*, uint16_t) override {
        // The data sent along with the ready call is dropped; the log shows only who was ready and
        // where.
        calls.push_back({"ready", chair, user});
        return true;
    }

    std::vector<GameCall> Of(const std::string& what) const {
        // Returns copies, so the result stays usable after the sink has deleted itself.
        std::vector<GameCall> out;
        for (const GameCall& call : calls) {
            if (call.what == what) out.push_back(call);
        }
        return out;
    }

    // Deleting a sink directly would skip the release count; Release is the way to end one.
    virtual ~RecordingTableSink() = default;
};

// The game module: makes recording table games and remembers the last one.
class RecordingGameModule : public IGameServiceManager {
public:
    // Not cleared when the sink is released, so use it only while its table still holds the game.
    RecordingTableSink* lastSink = nullptr;
    // Read when a sink is created, as is initResult, so set both before initialising the table. A
    // later change affects only sinks made afterwards.
    uint8_t startMode = START_WHEN_FULL;
    bool initResult = true;
    int created = 0;
    int released = 0;

    void Release() override {}
    void* QueryInterface(const _GUID& guid, uint32_t) override {
        if (guid == IID_IGameServiceManager) return static_cast<IGameServiceManager*>(this);
        if (guid == IID_IUnknownEx) return static_cast<IUnknownEx*>(this);
        return nullptr;
    }
    void GetGameServiceAttrib(tagGameServiceAttrib&) override {}
    bool RectifyServiceOption(tagGameServiceOption* p) override { return p != nullptr; }
    void* CreateTableFrameSink(const _GUID& guid, uint32_t ver) override {
        auto* sink = new RecordingTableSink();
        sink->startMode = startMode;
        sink->initResult = initResult;
        // The sink writes to this counter as it is released, so the module must outlive its sinks.
        sink->releaseCounter = &released;
        ++created;
        lastSink = sink;
        void* answer = sink->QueryInterface(guid, ver);
        // With an id the sink does not answer, it is released at once and counts in both created
        // and released; lastSink is then not to be used.
        if (answer == nullptr) sink->Release();
        return answer;
    }
    void* CreateAndroidUserItemSink(const _GUID&, uint32_t) override { return nullptr; }
};

}  // namespace doubles
