#pragma once
// A web service for the hall tests: an HTTP server on 127.0.0.1 with a
// kernel-chosen port. It records every request (path, raw body, decoded form
// fields in their order) and answers each action with a JSON object carrying
// the fields the hall screens read (TestWebAnswers.h). A test may replace the
// answer of an action, fail it with an HTTP status, or hold it open so that
// the client times out. Avatars are served below "<root>avatar/<id>.png".

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Support/TestWebAnswers.h"

struct WebCall {
    std::string path;
    std::string body;
    std::string action;
    std::vector<std::pair<std::string, std::string>> fields;  // decoded, in body order

    // The decoded value of a field; "" when absent.
    std::string field(const std::string& name) const {
        for (const auto& [key, value] : fields)
            if (key == name) return value;
        return {};
    }
    int count(const std::string& name) const {
        return static_cast<int>(std::count_if(fields.begin(), fields.end(),
                                              [&](const auto& kv) { return kv.first == name; }));
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& kv : fields) out.push_back(kv.first);
        return out;
    }
};

class TestWebService {
public:
    using Handler = std::function<std::string(const WebCall&)>;
    static constexpr const char* kRootPath = "/vextr/";

    TestWebService() {
        m_server.Post(R"(/vextr/.*)",
                      [this](const httplib::Request& request, httplib::Response& response) {
                          if (request.path == kRootPath) {
                              Answer(request, response);
                          } else {
                              Record(request);
                              ServeAvatar(request.path, response);
                          }
                      });
        // One request per connection: stopping never waits for an idle keep-alive.
        m_server.set_keep_alive_max_count(1);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~TestWebService() { Stop(); }
    TestWebService(const TestWebService&) = delete;
    TestWebService& operator=(const TestWebService&) = delete;

    void Stop() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_released.notify_all();
        if (m_thread.joinable()) {
            m_server.stop();
            m_thread.join();
        }
    }

    int Port() const { return m_port; }
    // The web root, as the client keeps it in g_szHomePage.
    std::string Root() const { return "http://127.0.0.1:" + std::to_string(m_port) + kRootPath; }

    // --- how actions are answered
    void SetAnswer(const std::string& action, std::string json) {
        SetHandler(action, [json = std::move(json)](const WebCall&) { return json; });
    }
    void SetHandler(const std::string& action, Handler handler) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_handlers[action] = std::move(handler);
    }
    // The action is answered with this HTTP status and an empty body.
    void FailWith(const std::string& action, const int status) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_failures[action] = status;
    }
    // The action's requests stay unanswered until Release (or Stop).
    void Hold(const std::string& action) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_held.insert(action);
    }
    // Returns once every held request has gone on to be answered.
    void Release() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_held.clear();
        m_released.notify_all();
        m_released.wait_for(lock, std::chrono::seconds(20), [&] { return m_heldNow == 0; });
    }
    // The picture (or error page) answered for a user's avatar; none gives 404.
    void SetAvatar(const int userId, std::string bytes, std::string contentType = "image/png") {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_avatars[userId] = {std::move(bytes), std::move(contentType)};
    }

    // Requests the service holds unanswered right now.
    size_t HeldNow() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_heldNow;
    }

    // --- what arrived
    std::vector<WebCall> Calls() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    std::vector<WebCall> Calls(const std::string& action) const {
        std::vector<WebCall> out;
        for (const WebCall& call : Calls())
            if (call.action == action) out.push_back(call);
        return out;
    }
    std::optional<WebCall> Last(const std::string& action) const {
        const auto calls = Calls(action);
        if (calls.empty()) return std::nullopt;
        return calls.back();
    }
    void ClearCalls() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }
    // Waits until this many requests have arrived (a guard against a hang only).
    bool WaitForCalls(const size_t count,
                      const std::chrono::milliseconds limit = std::chrono::seconds(20)) const {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_arrived.wait_for(lock, limit, [&] { return m_calls.size() >= count; });
    }

    // A web root on which nothing listens (a port bound, then closed).
    static std::string ClosedRoot() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + kRootPath;
    }

    // Splits a form body into its decoded fields, in order.
    static std::vector<std::pair<std::string, std::string>> DecodeForm(const std::string& body) {
        std::vector<std::pair<std::string, std::string>> fields;
        httplib::detail::split(
            body.data(), body.data() + body.size(), '&', [&](const char* b, const char* e) {
                const std::string part(b, e);
                const size_t eq = part.find('=');
                const std::string name = part.substr(0, eq);
                const std::string value = eq == std::string::npos ? "" : part.substr(eq + 1);
                fields.emplace_back(httplib::detail::decode_url(name, true),
                                    httplib::detail::decode_url(value, true));
            });
        return fields;
    }

private:
    WebCall Record(const httplib::Request& request) {
        WebCall call;
        call.path = request.path;
        call.body = request.body;
        call.fields = DecodeForm(request.body);
        call.action = call.field("action");
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back(call);
        }
        m_arrived.notify_all();
        return call;
    }

    void Answer(const httplib::Request& request, httplib::Response& response) {
        const WebCall call = Record(request);
        Handler handler;
        std::optional<int> failure;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_heldNow;
            m_released.wait(lock, [&] { return m_stopping || !m_held.count(call.action); });
            --m_heldNow;
            m_released.notify_all();
            if (m_stopping) return;
            const auto found = m_handlers.find(call.action);
            if (found != m_handlers.end()) handler = found->second;
            const auto failed = m_failures.find(call.action);
            if (failed != m_failures.end()) failure = failed->second;
        }
        if (failure) {
            response.status = *failure;
            return;
        }
        const std::string body =
            handler ? handler(call) : TestWebAnswers::Default(call.action, call.fields);
        response.set_content(body, "application/json; charset=utf-8");
    }

    // "/vextr/avatar/<id>.png"; anything else is not found.
    void ServeAvatar(const std::string& path, httplib::Response& response) {
        static const std::string prefix = std::string(kRootPath) + "avatar/";
        int userId = 0;
        const bool named = path.size() > prefix.size() + 4 && path.starts_with(prefix) &&
                           path.ends_with(".png") &&
                           std::sscanf(path.c_str() + prefix.size(), "%d", &userId) == 1 &&
                           path == prefix + std::to_string(userId) + ".png";
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_avatars.find(userId);
        if (!named || found == m_avatars.end()) {
            response.status = 404;
            return;
        }
        response.set_content(found->second.first, found->second.second.c_str());
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    std::condition_variable m_released;
    bool m_stopping = false;
    size_t m_heldNow = 0;
    std::vector<WebCall> m_calls;
    std::map<std::string, Handler> m_handlers;
    std::map<std::string, int> m_failures;
    std::set<std::string> m_held;
    std::map<int, std::pair<std::string, std::string>> m_avatars;
};
