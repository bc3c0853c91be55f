#pragma once
// Registers a room server with the web service and reports its load there, on a thread of its
// own so that a slow or absent service never holds up the tables: every period one form post to
// URL/room/report (the room servers' key, the server's name, where players connect, its
// capacity, its players and its room). A failure is logged once, and again when it mends.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CRoomReporter {
public:
    struct Target {
        std::string strUrl;  // the web service's root, "http://host:port"
        std::string strKey;
        std::string strName;
        std::string strAddress;
        int nPort = 0;
        int nRoomID = 0;  // 0: every room
        int nCapacity = 1;
        int nPeriodMs = 5000;
    };
    // Reads the players now (called on the reporter's thread).
    using PlayersFn = std::function<int()>;

    CRoomReporter(Target target, PlayersFn players);
    ~CRoomReporter();
    CRoomReporter(const CRoomReporter&) = delete;
    CRoomReporter& operator=(const CRoomReporter&) = delete;

    uint64_t GetReports() const { return m_qwReports.load(); }
    uint64_t GetFailures() const { return m_qwFailures.load(); }

    // One report; false with the reason when the service did not take it.
    static bool Report(const Target& target, int nPlayers, std::string& why);

private:
    void Run();

    Target m_Target;
    PlayersFn m_fnPlayers;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_bStop = false;
    std::atomic<uint64_t> m_qwReports{0};
    std::atomic<uint64_t> m_qwFailures{0};
    std::thread m_Thread;
};
