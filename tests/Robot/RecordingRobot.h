/*
 * Takes the calls a seat agent makes on its robot user and turns them into plain fields a test can
 * read. Sends collect in sent in order, timers hold what is still set, and ready and leave count
 * requests. Nothing fires by itself: the test calls the agent's timer event when it wants one.
 */
#pragma once
// A robot user that records what its seat agent sends and the timers it sets.

#include <cstdint>
#include <map>
#include <vector>

#include "Server/CServerUserItem.h"
#include "Server/IAndroidUserItem.h"

struct Sent {
    uint16_t sub;
    std::vector<uint8_t> data;
};

class RecordingRobot : public IAndroidUserItem {
public:
    uint16_t chair = 0;
    uint8_t status = 0;
    std::map<uint32_t, uint32_t> timers;  // id -> elapse
    std::vector<Sent> sent;
    int ready = 0;
    int leave = 0;
    // Owned by the robot and released in its destructor; GetMeUserItem hands out this same
    // pointer.
    CServerUserItem* user = new CServerUserItem();

    ~RecordingRobot() { user->Release(); }

    // Empty because the robot lives as a member or local, not on a reference count.
    void Release() override {}
    void* QueryInterface(const _GUID& guid, uint32_t) override {
        if (guid == IID_IAndroidUserItem) return static_cast<IAndroidUserItem*>(this);
        if (guid == IID_IUnknownEx) return static_cast<IUnknownEx*>(this);
        return nullptr;
    }
    uint8_t GetGameStatus() override { return status; }
    void SetGameStatus(uint8_t s) override { status = s; }
    uint32_t GetUserID() override { return 7; }
    uint16_t GetTableID() override { return 0; }
    uint16_t GetChairID() override { return chair; }
    IServerUserItem* GetMeUserItem() override { return user; }
    IServerUserItem* GetTableUserItem(uint16_t) override { return nullptr; }
    bool SendSocketData(uint16_t sub) override { return SendSocketData(sub, nullptr, 0); }
    bool SendSocketData(uint16_t sub, const void* data, uint16_t size) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // A null pointer gives an empty record whatever the size says.
        sent.push_back({sub, std::vector<uint8_t>(bytes, bytes + (bytes ? size : 0))});
        return true;
    }
    bool KillGameTimer(uint32_t id) override {
        // Id 0 stands for every timer at once.
        if (id == 0) {
            timers.clear();
        } else {
            timers.erase(id);
        }
        return true;
    }
    bool SetGameTimer(uint32_t id, uint32_t elapse) override {
        timers[id] = elapse;
        return true;
    }
    bool SendUserReady(const void*, uint16_t) override {
        ++ready;
        return true;
    }
    bool SendChatMessage(uint32_t, const char*, uint32_t) override { return true; }
    bool SendLeaveRequest() override {
        ++leave;
        return true;
    }
};
