/*
 * Tells the web service, from a background thread, where this room server is and how many players
 * it has. The constructor starts the thread; Run calls Report, counts the outcome in atomics that
 * other threads can read, then sleeps for the period. The mutex guards the stop flag and is not
 * held during a post, so the destructor can set the flag at once, yet its join still waits until a
 * post under way ends or times out.
 */
#include "Room/CRoomReporter.h"

#include <httplib.h>
#include <rapidjson/document.h>

#include <chrono>
#include <cstdio>

CRoomReporter::CRoomReporter(Target target, PlayersFn players)
    : m_Target(std::move(target)), m_fnPlayers(std::move(players)) {
    // Started in the body, once every member is initialised, because Run uses the target, the
    // callback and the mutex straight away.
    m_Thread = std::thread([this] { Run(); });
}

CRoomReporter::~CRoomReporter() {
    {
        // Set under the mutex, so Run cannot test the flag, miss the wake-up and then sleep a
        // whole period.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bStop = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable()) m_Thread.join();
}

bool CRoomReporter::Report(const Target& target, const int nPlayers, std::string& why) {
    httplib::Client client(target.strUrl);
    if (!client.is_valid()) {
        why = "not a web address";
        return false;
    }
    client.set_connection_timeout(2, 0);
    client.set_read_timeout(5, 0);
    client.set_write_timeout(5, 0);
    httplib::Params form{{"key", target.strKey},
                         {"name", target.strName},
                         {"address", target.strAddress},
                         {"port", std::to_string(target.nPort)},
                         {"capacity", std::to_string(target.nCapacity)},
                         {"players", std::to_string(nPlayers)}};
    // A room with nobody in it is listed as well: its count goes as players + 1.
    if (target.nRoomID > 0)
        form.emplace("rooms", std::to_string(target.nRoomID) + ":" + std::to_string(nPlayers + 1));
    const httplib::Result result = client.Post("/room/report", form);
    if (!result) {
        why = httplib::to_string(result.error());
        return false;
    }
    rapidjson::Document answer;
    answer.Parse(result->body.c_str(), result->body.size());
    // Status 200 alone is not enough: "result" must be the boolean true. The order of the tests
    // matters, as rapidjson asserts when a value is read as the wrong type; a body that does not
    // parse fails at IsObject.
    const bool bTaken = result->status == 200 && answer.IsObject() && answer.HasMember("result") &&
                        answer["result"].IsBool() && answer["result"].GetBool();
    if (bTaken) return true;
    why = "the service answered " + std::to_string(result->status);
    if (answer.IsObject() && answer.HasMember("info") && answer["info"].IsString())
        why += std::string(": ") + answer["info"].GetString();
    return false;
}

void CRoomReporter::Run() {
    bool bFailing = false;
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (!m_bStop) {
        lock.unlock();
        std::string why;
        const bool bDone = Report(m_Target, m_fnPlayers ? m_fnPlayers() : 0, why);
        if (bDone) {
            ++m_qwReports;
            if (bFailing)
                std::fprintf(stderr, "zevad-room-server: reporting to %s again\n",
                             m_Target.strUrl.c_str());
        } else {
            ++m_qwFailures;
            if (!bFailing)
                std::fprintf(stderr, "zevad-room-server: cannot report to %s: %s\n",
                             m_Target.strUrl.c_str(), why.c_str());
        }
        bFailing = !bDone;
        lock.lock();
        // The period counts from the end of a post, so a slow service stretches the interval and
        // posts never overlap.
        m_Wake.wait_for(lock, std::chrono::milliseconds(m_Target.nPeriodMs),
                        [this] { return m_bStop; });
    }
}
