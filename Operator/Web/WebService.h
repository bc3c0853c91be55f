#pragma once
// The web actions as a service independent of HTTP: a form body in, a JSON answer
// out. Decodes the frame, checks the player's credential for the actions that act
// for a player, runs the action in one transaction and turns every failure into
// a clear JSON answer.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Service/Credential.h"
#include "Service/LoginLimiter.h"
#include "Store/Database.h"
#include "Web/Action.h"
#include "Web/FormBody.h"
#include "Web/ServiceSettings.h"

namespace op {

class WebService {
public:
    struct Answer {
        int status = 200;
        std::string body;
    };

    WebService(Database& db, Credential& credential, const ServiceSettings& settings);

    // One request: the POST body and the peer's address.
    Answer handle(std::string_view body, const std::string& address);

    // Checks a player's digest (rate-limited per account and address); throws Refusal.
    void checkCredential(int64_t userId, const std::string& digest, const std::string& address,
                         int64_t now);
    // Whether one more account may be made from the address now (counts it).
    bool allowRegistration(const std::string& address, int64_t now);
    // A player was seen now; players seen in the last five minutes count as online.
    void seen(int64_t userId, int64_t now);
    std::vector<int64_t> online(int64_t now);

    Database& db() { return m_db; }
    Credential& credential() { return m_credential; }
    LoginLimiter& limiter() { return m_limiter; }
    const ServiceSettings& settings() const { return m_settings; }
    const ActionTable& actions() const { return m_actions; }
    // Before serving: the root clients reach this service at (once the port is known).
    void setPublicUrl(const std::string& url) { m_settings.publicUrl = url; }

    static Answer Error(int status, const std::string& action, const std::string& info);

private:
    Database& m_db;
    Credential& m_credential;
    ServiceSettings m_settings;
    LoginLimiter m_limiter;
    ActionTable m_actions;
    FormLimits m_limits;

    std::mutex m_mutex;
    std::unordered_map<std::string, std::pair<int64_t, int>> m_registrations;
    std::unordered_map<int64_t, int64_t> m_seen;
    int64_t m_lastPrune = 0;
};

// Texts the service answers with.
namespace text {
inline constexpr const char* kBadLogin = "账号或密码错误";
inline constexpr const char* kTooManyAttempts = "登录尝试过于频繁，请稍后再试";
inline constexpr const char* kBusy = "服务器繁忙，请稍后再试";
}  // namespace text

}  // namespace op
