/*
 * Asks a web service over HTTP whether a player may log on, and reports finished hands to it. A
 * logon blocks its caller until the answer or a timeout. Hands take a queue instead: a
 * LinkedRecorder gathers the lines of one hand and passes them to postHand, and the worker thread
 * sends the queue in order, removing a hand only once it is dealt with. m_mutex guards the queue
 * and the stop flag; m_wake wakes the worker and also those waiting in flush.
 */
#include "RoomServer/RoomWebLink.h"

#include <httplib.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "Base/Log.h"
#include "Server/IServerUserItem.h"
#include "Web/FormBody.h"

namespace op {

namespace {

constexpr const char* kForm = "application/x-www-form-urlencoded";

// Collects a hand's lines as the table writes them and queues the hand at its end.
class LinkedRecorder : public IHandRecorder {
public:
    LinkedRecorder(RoomWebLink& link, const int64_t lCellScore)
        : m_link(link), m_lCellScore(lCellScore) {}

    void OnScoreWritten(const uint16_t wChairID, IServerUserItem* const pUser,
                        const tagScoreInfo& ScoreInfo) override {
        HandLine line;
        // A robot or an empty chair is reported as user 0; its score and revenue still go into the
        // hand.
        line.dwUserID = pUser != nullptr && !pUser->IsAndroidUser() ? pUser->GetUserID() : 0;
        line.wChairID = wChairID;
        line.lScore = ScoreInfo.lScore;
        line.lRevenue = ScoreInfo.lRevenue;
        line.bWon = ScoreInfo.ScoreKind == SCORE_KIND_WIN;
        // A chair written twice in one hand keeps its last line.
        for (HandLine& l : m_lines) {
            if (l.wChairID == wChairID) {
                l = line;
                return;
            }
        }
        m_lines.push_back(line);
    }
    void OnHandConcluded() override {
        if (m_lines.empty()) return;
        HandResult hand;
        // The key is made once, before queueing, so every retry of this hand carries the same key.
        hand.strKey = m_link.nextHandKey();
        hand.lCellScore = m_lCellScore;
        hand.lines = std::move(m_lines);
        // A moved-from vector has no promised content; cleared, it is ready for the next hand of
        // the same table.
        m_lines.clear();
        m_link.postHand(std::move(hand));
    }

private:
    // Held by reference: the link must outlive every recorder it has made.
    RoomWebLink& m_link;
    int64_t m_lCellScore;
    std::vector<HandLine> m_lines;
};

// On HTTP 200 the parsed answer stays in doc even when the result is false, so that callers can
// read its "info". Otherwise doc stays null and IsObject is false.
bool Succeeded(const httplib::Result& res, rapidjson::Document& doc) {
    if (!res || res->status != 200) return false;
    doc.Parse(res->body.c_str());
    return doc.IsObject() && doc.HasMember("result") && doc["result"].IsBool() &&
           doc["result"].GetBool();
}

std::unique_ptr<httplib::Client> Client(const std::string& host, const int port, const int ms) {
    auto c = std::make_unique<httplib::Client>(host, port);
    c->set_keep_alive(true);
    c->set_tcp_nodelay(true);
    c->set_connection_timeout(0, ms * 1000);
    // Split into seconds and microseconds: 2500 ms becomes 2 and 500000.
    c->set_read_timeout(ms / 1000, (ms % 1000) * 1000);
    c->set_write_timeout(ms / 1000, (ms % 1000) * 1000);
    return c;
}

}  // namespace

RoomWebLink::RoomWebLink(const RoomLinkSettings& settings) : m_settings(settings) {
    std::string u = settings.url;
    if (u.rfind("http://", 0) == 0) u = u.substr(7);
    const size_t slash = u.find('/');
    if (slash != std::string::npos) u = u.substr(0, slash);
    const size_t colon = u.rfind(':');
    m_host = colon == std::string::npos ? u : u.substr(0, colon);
    m_port = colon == std::string::npos ? 80 : std::atoi(u.c_str() + colon + 1);
    // The start time goes into each hand key, which keeps the serials of one run apart from those
    // of the next.
    m_startTag = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count());
    // Started last, because the worker reads the host and port set above.
    m_worker = std::thread([this] { work(); });
}

RoomWebLink::~RoomWebLink() {
    // The queue gets up to twice the request timeout to empty before the worker is told to stop.
    flush(m_settings.timeoutMs * 2);
    {
        // Set under the lock, so that the worker cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_worker.join();
    if (!m_queue.empty())
        base::Log::Error("room link: %zu hands could not be sent to the web service",
                         m_queue.size());
}

std::string RoomWebLink::nextHandKey() {
    return m_settings.name + "-" + m_startTag + "-" + std::to_string(++m_serial);
}

std::unique_ptr<IHandRecorder> RoomWebLink::recorderFor(const int64_t lCellScore) {
    return std::make_unique<LinkedRecorder>(*this, lCellScore);
}

RoomWebLink::Logon RoomWebLink::logon(const uint32_t dwUserID, const std::string& digest,
                                      const std::string& peer, Account& account, std::string& why) {
    auto http = Client(m_host, m_port, m_settings.timeoutMs);
    const std::string body = "key=" + FormEncode(m_settings.key) +
                             "&userid=" + std::to_string(dwUserID) +
                             "&password=" + FormEncode(digest) + "&peer=" + FormEncode(peer);
    const auto res = http->Post("/room/logon", body, kForm);
    if (!res) {
        why = "web service not reached (" + httplib::to_string(res.error()) + ")";
        return Logon::Unreachable;
    }
    rapidjson::Document doc;
    if (!Succeeded(res, doc)) {
        // These statuses count as trouble with the service, not as a verdict on the player. Other
        // failures, such as a 200 whose result is false, are a refusal.
        if (res->status >= 500 || res->status == 403) {
            why = "web service answered HTTP " + std::to_string(res->status);
            return Logon::Unreachable;
        }
        why = doc.IsObject() && doc.HasMember("info") && doc["info"].IsString()
                  ? doc["info"].GetString()
                  : "refused";
        return Logon::Refused;
    }
    const auto& user = doc["user"];
    // A field that is missing or not an integer reads as 0.
    const auto num = [&](const char* key) {
        return user.HasMember(key) && user[key].IsInt64() ? user[key].GetInt64() : 0;
    };
    account = Account{};
    if (user.HasMember("nickname") && user["nickname"].IsString())
        account.strNickname = user["nickname"].GetString();
    account.lGold = num("gold");
    account.lGender = num("gender");
    account.lFaceID = num("face");
    return Logon::Accepted;
}

void RoomWebLink::postHand(HandResult hand) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(hand));
    }
    // Wakes all, because flush waits on the same condition: a single wake-up could go to it and
    // leave the worker asleep.
    m_wake.notify_all();
}

size_t RoomWebLink::pendingHands() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Includes the hand being sent right now, which leaves the queue only afterwards.
    return m_queue.size();
}

bool RoomWebLink::flush(const int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(m_mutex);
    // True once the queue is empty, false when the time runs out first. Refused hands leave the
    // queue too, so true does not mean that each was accepted.
    return m_wake.wait_until(lock, until, [&] { return m_queue.empty(); });
}

bool RoomWebLink::sendHand(const HandResult& hand) {
    // Kept between calls, so that successive hands can share one connection; each worker thread
    // has its own.
    thread_local std::unique_ptr<httplib::Client> http;
    if (!http) http = Client(m_host, m_port, m_settings.timeoutMs);
    int64_t revenue = 0;
    std::string players;
    for (const HandLine& l : hand.lines) {
        if (!players.empty()) players += ';';
        // One entry per chair, joined by semicolons: user 42 on chair 1 losing 500 without revenue
        // becomes "42:1:-500:0:0:0:0:0", the last three zeros being fixed.
        players += std::to_string(l.dwUserID) + ":" + std::to_string(l.wChairID) + ":" +
                   std::to_string(l.lScore) + ":" + std::to_string(l.lRevenue) + ":" +
                   (l.bWon ? "1" : "0") + ":0:0:0";
        revenue += l.lRevenue;
    }
    const std::string body =
        "key=" + FormEncode(m_settings.key) + "&server=" + FormEncode(m_settings.name) +
        "&hand=" + FormEncode(hand.strKey) + "&room=" + std::to_string(m_settings.roomId) +
        "&cell=" + std::to_string(hand.lCellScore) + "&revenue=" + std::to_string(revenue) +
        "&players=" + FormEncode(players);
    const auto res = http->Post("/room/hand", body, kForm);
    rapidjson::Document doc;
    if (Succeeded(res, doc)) return true;
    if (res && res->status == 200) {
        // The service refuses the hand itself (it would leave a player owing coins):
        // sending it again cannot help.
        base::Log::Error("room link: hand %s refused: %s", hand.strKey.c_str(),
                         doc.IsObject() && doc.HasMember("info") && doc["info"].IsString()
                             ? doc["info"].GetString()
                             : "?");
        // True tells the worker that it is done with this hand; false would keep it at the front
        // and hold up those behind it.
        return true;
    }
    // Without any answer the client is dropped, and the next attempt starts with a new one. An
    // HTTP error status keeps it.
    if (!res) http.reset();
    return false;
}

void RoomWebLink::work() {
    int backoffMs = 50;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // After a stop the remaining hands are still tried, but not forever: from 50 ms, five
        // failures in a row bring the backoff to 1600 and end the loop.
        if (m_stop && (m_queue.empty() || backoffMs > 1000)) break;
        if (m_queue.empty()) {
            m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            continue;
        }
        // Copied, not taken out, so that flush and pendingHands still count it while the lock is
        // released for the slow request. Only this thread removes hands, so the front is still the
        // same one afterwards.
        const HandResult hand = m_queue.front();
        lock.unlock();
        const bool sent = sendHand(hand);
        lock.lock();
        if (sent) {
            m_queue.pop_front();
            ++m_sent;
            backoffMs = 50;
            m_wake.notify_all();
        } else {
            // New hands do not cut this pause short, only a stop does. The pauses run 50, 100, 200
            // and so on up to 2000 ms; once stopping, the wait returns at once and the retries
            // follow each other directly.
            m_wake.wait_for(lock, std::chrono::milliseconds(backoffMs), [&] { return m_stop; });
            backoffMs = std::min(backoffMs * 2, 2000);
        }
    }
}

}  // namespace op
