/*
 * Implements the table's link to its scene without a network. Requests from the layer are appended
 * to one list in the order they come, with their main arguments as decimal text, and tests compare
 * those lines. User lookups are answered from a map that the test fills, so a user exists for the
 * layer only after the test has put him there.
 */
#pragma once
// The table scene as the table layer sees it: every request written down as
// one line, and the users the test seats.

#include <map>
#include <string>
#include <vector>

#include "Game/Table/ITableSceneLink.h"
#include "Game/Table/TableInfo.h"

class FakeScene : public ITableSceneLink {
public:
    std::vector<std::string> calls;
    // The key must equal the entry's nUserID, since findUser searches by key alone.
    std::map<uint32_t, tagRoomUserInfo> users;

    void sendReadyMsg() override { calls.push_back("ready"); }
    void sendStandupMsg() override { calls.push_back("standup"); }
    void sendCallLordMsg(uint8_t f) override { calls.push_back("call " + std::to_string(f)); }
    void sendSnagLordMsg(uint8_t f) override { calls.push_back("rob " + std::to_string(f)); }
    void sendBrightCardMsg(uint8_t f) override { calls.push_back("show " + std::to_string(f)); }
    // Cards 3 and 19 with kind 2 give "out 2: 3 19"; no cards give just "out 2:".
    void sendOutCardMsg(const uint8_t c[], uint8_t n, uint8_t kind) override {
        std::string line = "out " + std::to_string(kind) + ":";
        for (int i = 0; i < n; ++i) line += " " + std::to_string(c[i]);
        calls.push_back(line);
    }
    void sendPassCardMsg() override { calls.push_back("pass"); }
    void sendUserTrustMsg(bool on) override { calls.push_back(on ? "trust on" : "trust off"); }
    // Only the text is kept; the second argument is dropped.
    void sendUserChatMsg(const char* t, uint32_t) override {
        calls.push_back(std::string("chat ") + t);
    }
    void sendUseGameReocrdMsg() override { calls.push_back("counter"); }
    void sendUseTimesCardMsg(uint32_t p) override { calls.push_back("times " + std::to_string(p)); }
    void sendUseStopLostCardMsg() override { calls.push_back("stoploss"); }
    void sendUserGift(uint16_t g, uint32_t u) override {
        calls.push_back("gift " + std::to_string(g) + " " + std::to_string(u));
    }
    void sendGetTimeCardCountMsg() override { calls.push_back("timescount"); }
    void sendGetUserInfoMsg(uint32_t u) override { calls.push_back("info " + std::to_string(u)); }
    void sendGetUserAvatar(uint32_t u) override { calls.push_back("avatar " + std::to_string(u)); }
    void sendFinishMatchMsg() override { calls.push_back("finish match"); }
    void sendAddStaminaMsg() override { calls.push_back("buy stamina"); }
    void sendGetTaskPrize(uint16_t k, uint32_t id) override {
        calls.push_back("prize " + std::to_string(k) + " " + std::to_string(id));
    }
    void doAutoSit(uint16_t) override { calls.push_back("autosit"); }
    // Leaves no line, so tests that compare the whole list are not disturbed.
    void setReconnectFlag(bool) override {}
    void doGoBackToLobbyScene(int code) override {
        calls.push_back("leave " + std::to_string(code));
    }
    // Only the item name is written down, and it must not be null.
    void doBuyPropByMoneyEvent(const char*, const char* item, int, bool) override {
        calls.push_back(std::string("buy ") + item);
    }
    const tagRoomUserInfo* findUser(uint32_t id) const override {
        const auto it = users.find(id);
        return it != users.end() ? &it->second : nullptr;
    }
    // The pointer leads into the map, so a change made through it is seen by later lookups.
    tagRoomUserInfo* findUser(uint32_t id) override {
        const auto it = users.find(id);
        return it != users.end() ? &it->second : nullptr;
    }
};
