#pragma once
// The operator's page: rooms and players online, the last hands with their
// results, and an account lookup. Behind the operator password (a setting); a
// successful login gets a session cookie for a few hours. Without a password
// set the page is off.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Http/HttpTypes.h"
#include "Service/LoginLimiter.h"

namespace op {

class WebService;

class OperatorPage {
public:
    OperatorPage(WebService& service, const std::string& password);
    // Answers the page's requests (paths below /operator); false for any other.
    bool handle(const HttpRequest& req, HttpResponse& res);

    // JSON of what the page shows (public for tests).
    std::string summaryJson();
    std::string accountJson(const std::string& query);

private:
    bool authorized(const HttpRequest& req);
    void login(const HttpRequest& req, HttpResponse& res);
    bool checkPassword(const std::string& given) const;
    std::string newSession();

    WebService& m_service;
    bool m_enabled;
    unsigned char m_passwordHash[32];
    LoginLimiter m_limiter;
    std::mutex m_mutex;
    std::unordered_map<std::string, int64_t> m_sessions;  // token -> expiry
};

}  // namespace op
