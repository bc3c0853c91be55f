#pragma once
// Failed logins counted per account and per address. After too many failures in
// a window the account (or the address) is refused until the window has passed,
// whatever the password, so that guessing costs time. A success clears the
// account's count. Kept in memory: a restart forgets the counts, not any data.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace op {

class LoginLimiter {
public:
    struct Limits {
        int accountFailures = 5;
        int addressFailures = 30;
        int windowSeconds = 300;
    };

    explicit LoginLimiter(const Limits& limits) : m_limits(limits) {}

    // Whether an attempt for the account from the address may be checked now.
    bool allowed(const std::string& account, const std::string& address, int64_t now);
    // An empty account (one that does not exist) counts against the address only.
    void failed(const std::string& account, const std::string& address, int64_t now);
    void succeeded(const std::string& account);

private:
    struct Count {
        int64_t windowStart = 0;
        int failures = 0;
    };
    static bool Over(const Count* c, int limit, int64_t now, int window);
    void bump(std::unordered_map<std::string, Count>& map, const std::string& key, int64_t now);

    Limits m_limits;
    std::mutex m_mutex;
    std::unordered_map<std::string, Count> m_accounts;
    std::unordered_map<std::string, Count> m_addresses;
};

}  // namespace op
