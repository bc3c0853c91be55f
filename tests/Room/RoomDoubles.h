/*
 * Lets a test watch and drive the room without sockets or real time. What the room sends lands in
 * one ordered message list, and the timers it sets sit idle until a test calls Update, which hands
 * the due ones back through the frame pointer. Agents work from the other side: they log or react
 * to the events they are given and answer through the item stored by InitUserItemSink, so that
 * call must come before a scene or ready timer reaches them.
 */
#pragma once
// Doubles around the room: a recording transport that also keeps the timers
// the way the single-game driver does, and a scriptable robot seat agent.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Network/RoomOrder.h"
#include "Server/CGameServiceFrame.h"
#include "Server/IAndroidUserItemSink.h"
#include "Server/ISingleManager.h"

namespace room_doubles {

struct Message {
    uint32_t socket = 0;
    uint16_t main = 0;
    uint16_t sub = 0;
    std::vector<uint8_t> data{};
    bool batch = false;

    // Copies at most sizeof(T) bytes, so T must be trivially copyable. A short payload leaves the
    // rest of T as initialised: 4 bytes read into a 9-byte record fill the first 4 only. Tests
    // that care about the length must check data.size() themselves.
    template <class T>
    T As() const {
        T out{};
        std::memcpy(&out, data.data(), data.size() < sizeof(T) ? data.size() : sizeof(T));
        return out;
    }
};

// Both times are in seconds although SetTimer receives milliseconds; repeat counts the firings
// still to come unless it is TIMER_REPEAT_FOREVER.
struct Timer {
    uint32_t id = 0;
    float interval = 0;
    float elapsed = 0;
    uint32_t repeat = 0;
    uint32_t parameter = 0;
};

class RecordingTransport : public ISingleManager {
public:
    std::vector<Message> messages;
    std::vector<Timer> timers;
    IGameServiceFrame* frame = nullptr;
    int namesGiven = 0;
    // Called for every message to the player, after it is recorded.
    std::function<void(const Message&)> onMessage;

    // Does nothing because the fixture holds the transport by value; deleting here would free a
    // member.
    void Release() override {}
    void* QueryInterface(const _GUID& guid, uint32_t) override {
        if (guid == IID_ISingleManager) return static_cast<ISingleManager*>(this);
        if (guid == IID_IUnknownEx) return static_cast<IUnknownEx*>(this);
        return nullptr;
    }
    bool SendData(uint32_t socket, uint16_t main, uint16_t sub) override {
        return SendData(socket, main, sub, nullptr, 0);
    }
    bool SendData(uint32_t socket, uint16_t main, uint16_t sub, const void* data,
                  uint16_t size) override {
        Record(socket, main, sub, data, size, false);
        return true;
    }
    bool SendData(uint32_t socket, uint16_t main, uint16_t sub, const void* d1, uint16_t n1,
                  const void* d2, uint16_t n2) override {
        std::vector<uint8_t> joined;
        if (n1 > 0) joined.insert(joined.end(), (const uint8_t*)d1, (const uint8_t*)d1 + n1);
        if (n2 > 0) joined.insert(joined.end(), (const uint8_t*)d2, (const uint8_t*)d2 + n2);
        return SendData(socket, main, sub, joined.data(), static_cast<uint16_t>(joined.size()));
    }
    bool SendDataBatch(uint16_t main, uint16_t sub, const void* data, uint16_t size) override {
        Record(0, main, sub, data, size, true);
        return true;
    }
    bool CloseSocket(uint32_t) override { return true; }
    bool ShutDownSocket(uint32_t) override { return true; }
    // An id is in the list at most once: setting it again restarts that timer in place with
    // elapsed at zero. KillTimer and HasTimer rely on this when they stop at the first match.
    bool SetTimer(uint32_t id, uint32_t elapse, uint32_t repeat, uint32_t parameter) override {
        if (repeat == 0) return false;
        for (Timer& timer : timers) {
            if (timer.id == id) {
                timer = {id, elapse / 1000.0f, 0, repeat, parameter};
                return true;
            }
        }
        timers.push_back({id, elapse / 1000.0f, 0, repeat, parameter});
        return true;
    }
    bool KillTimer(uint32_t id) override {
        for (size_t i = timers.size(); i-- > 0;) {
            if (timers[i].id == id) {
                timers.erase(timers.begin() + static_cast<long>(i));
                return true;
            }
        }
        return false;
    }
    bool KillAllTimer() override {
        timers.clear();
        return true;
    }
    void RandAndroidInfo(tagServerUserData* data) override {
        ++namesGiven;
        const std::string name = "robot" + std::to_string(namesGiven);
        CopyTextField(data->szName, name.c_str());
        data->cbGender = 1;
        data->wFaceID = static_cast<uint16_t>(namesGiven % 4 + 1);
    }

    bool HasTimer(uint32_t id) const {
        for (const Timer& timer : timers) {
            if (timer.id == id) return true;
        }
        return false;
    }

    // One frame of dt seconds: each due timer fires at most once, as the driver does.
    void Update(float dt) {
        // Walks backwards so that erasing the fired timer does not shift those still to be
        // visited.
        for (size_t i = timers.size(); i-- > 0;) {
            // A handler may have killed several timers, or all of them, leaving the index past the
            // end.
            if (i >= timers.size()) continue;
            timers[i].elapsed += dt;
            // One check per frame means one firing at most: a repeating 0.1 s timer given 0.35 s
            // fires once and keeps about 0.25 s, which makes it due again next frame. The margin
            // makes 1.0 elapsed against an interval of 1.0 count as due.
            if (timers[i].interval >= timers[i].elapsed + 1.1920929e-7f) continue;
            // A copy, since the entry may be erased below. The list is brought up to date before
            // the handler runs, so a one-shot timer can set its own id again without the new entry
            // being erased.
            const Timer fired = timers[i];
            if (fired.repeat != TIMER_REPEAT_FOREVER) {
                if (fired.repeat == 1) {
                    timers.erase(timers.begin() + static_cast<long>(i));
                } else {
                    // A repeat of 3 goes to 2, then 1, and the third firing takes the erase
                    // branch.
                    --timers[i].repeat;
                    timers[i].elapsed -= fired.interval;
                }
            } else {
                timers[i].elapsed -= fired.interval;
            }
            if (frame != nullptr) frame->OnTimer(fired.id, fired.parameter, fired.interval);
        }
    }

    std::vector<room::tagRoomCommand> Commands() const {
        std::vector<room::tagRoomCommand> out;
        for (const Message& m : messages) out.push_back({m.main, m.sub});
        return out;
    }
    std::vector<Message> Of(uint16_t main, uint16_t sub) const {
        std::vector<Message> out;
        for (const Message& m : messages) {
            if (m.main == main && m.sub == sub) out.push_back(m);
        }
        return out;
    }

private:
    void Record(uint32_t socket, uint16_t main, uint16_t sub, const void* data, uint16_t size,
                bool batch) {
        Message m{socket, main, sub, {}, batch};
        if (data != nullptr && size > 0)
            m.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        messages.push_back(m);
        // Recorded first, so the handler finds the message in the list. Its reference points into
        // the vector and holds only until another message is recorded; a handler that causes
        // further sends must copy what it needs beforehand.
        if (onMessage) onMessage(messages.back());
    }
};

// A robot seat agent: records what it is told, readies on a timer after the
// scene, and can be told to try sending while it reads.
class AgentDouble : public IAndroidUserItemSink {
public:
    // In creation order and shared by all tests; a destroyed agent leaves a null entry, so the
    // positions of the others stay put.
    static inline std::vector<AgentDouble*> created{};

    IAndroidUserItem* item = nullptr;
    std::vector<std::string> calls;
    std::vector<bool> sendResults;   // results of SendSocketData tried inside a read
    std::vector<uint32_t> timersFired;
    bool readyOnScene = true;
    bool sendInsideRead = false;
    bool refuseInit = false;
    // Run when a timer fires (after the built-in ready timer).
    std::function<void(AgentDouble&, uint32_t)> onTimer;
    std::function<bool(AgentDouble&, uint16_t)> onGameMessage;

    static constexpr uint32_t kReadyTimer = 1;

    AgentDouble() { created.push_back(this); }
    virtual ~AgentDouble() {
        for (auto& p : created) {
            if (p == this) p = nullptr;
        }
    }
    // Agents must come from new, as in MakeAgent, and must not be touched after this.
    void Release() override { delete this; }
    void* QueryInterface(const _GUID& guid, uint32_t) override {
        if (guid == IID_IAndroidUserItemSink) return static_cast<IAndroidUserItemSink*>(this);
        if (guid == IID_IUnknownEx) return static_cast<IUnknownEx*>(this);
        return nullptr;
    }
    bool InitUserItemSink(IUnknownEx* p) override {
        item = QueryInterfaceAs<IAndroidUserItem>(p);
        return !refuseInit && item != nullptr;
    }
    bool RepositUserItemSink() override {
        calls.push_back("reposit");
        return true;
    }
    bool OnEventTimer(uint32_t id) override {
        timersFired.push_back(id);
        if (id == kReadyTimer) item->SendUserReady(nullptr, 0);
        if (onTimer) onTimer(*this, id);
        return true;
    }
    // The send is tried while the message is still being handled, and its result is noted rather
    // than judged here. Without a hook the message is accepted.
    bool OnEventGameMessage(uint16_t sub, const void*, uint16_t) override {
        calls.push_back("game:" + std::to_string(sub));
        if (sendInsideRead) sendResults.push_back(item->SendSocketData(sub));
        return onGameMessage ? onGameMessage(*this, sub) : true;
    }
    bool OnEventFrameMessage(uint16_t, const void*, uint16_t) override { return true; }
    bool OnEventGameScene(uint8_t status, bool, const void*, uint16_t) override {
        calls.push_back("scene:" + std::to_string(status));
        // Goes through a timer so that the ready is sent from OnEventTimer and not during the
        // scene.
        if (readyOnScene) item->SetGameTimer(kReadyTimer, 1);
        return true;
    }
    void OnEventUserEnter(IAndroidUserItem*, bool) override {}
    void OnEventUserLeave(IAndroidUserItem*, bool) override {}
    void OnEventUserScore(IAndroidUserItem*, bool) override {}
    void OnEventUserStatus(IAndroidUserItem*, bool) override {}
    void OnEventUserSegment(IAndroidUserItem*, bool) override {}
};

}  // namespace room_doubles
