#pragma once
// A room server's link to the operator's web service when the service keeps the
// accounts: each logon's identity and digest are checked there and the player's
// coins read from it; every finished hand goes back (scores, revenue) and is sent
// again until the service has it, recorded once by its key. Hands go out on a
// worker thread, in order; the logon check is waited for (a few seconds at most).
// (The server's reports of its load are CRoomReporter's.)

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Server/IHandRecorder.h"

namespace op {

struct RoomLinkSettings {
    std::string url;   // the web service's root, "http://HOST:PORT/"
    std::string key;   // the room servers' key
    std::string name;  // this server's name (unique among the servers)
    int64_t roomId = 0;
    int timeoutMs = 3000;  // one call's limit
};

struct HandLine {
    uint32_t dwUserID = 0;  // the service's id; 0 for a robot
    uint16_t wChairID = 0;
    int64_t lScore = 0;
    int64_t lRevenue = 0;
    bool bWon = false;
};

struct HandResult {
    std::string strKey;
    int64_t lCellScore = 0;
    std::vector<HandLine> lines;
};

class RoomWebLink {
public:
    enum class Logon { Accepted, Refused, Unreachable };
    struct Account {
        std::string strNickname;
        int64_t lGold = 0;
        int64_t lGender = 0;
        int64_t lFaceID = 0;
    };

    explicit RoomWebLink(const RoomLinkSettings& settings);
    // Sends what is still queued (a few seconds at most), then stops.
    ~RoomWebLink();
    RoomWebLink(const RoomWebLink&) = delete;
    RoomWebLink& operator=(const RoomWebLink&) = delete;

    // Checks the player's id and digest; on Accepted the account holds his name and coins.
    // why: the service's refusal or the reason it was not reached.
    Logon logon(uint32_t dwUserID, const std::string& digest, const std::string& peer,
                Account& account, std::string& why);
    // Queues a finished hand.
    void postHand(HandResult hand);
    size_t pendingHands();
    uint64_t handsSent() const { return m_sent; }
    // Waits until the queue is empty (false when the time ran out).
    bool flush(int timeoutMs);

    // A recorder for one table whose players the table knows by the service's ids.
    std::unique_ptr<IHandRecorder> recorderFor(int64_t lCellScore);
    // The next key of a hand: this server's name, its start, a serial.
    std::string nextHandKey();

private:
    void work();
    bool sendHand(const HandResult& hand);

    RoomLinkSettings m_settings;
    std::string m_host;
    int m_port = 0;
    std::string m_startTag;
    std::atomic<uint64_t> m_serial{0};
    std::atomic<uint64_t> m_sent{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<HandResult> m_queue;
    bool m_stop = false;
    std::thread m_worker;
};

}  // namespace op
