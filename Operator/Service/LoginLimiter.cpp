/*
 * Decides whether a login may be tried by counting recent failures in two maps, one by account and
 * one by address. The caller asks first, then reports the outcome as a failure or a success. One
 * mutex guards both maps.
 */
#include "Service/LoginLimiter.h"

namespace op {

namespace {
constexpr size_t kMaxKeys = 200'000;
}

// The window starts at its first failure and later ones do not extend it. With a limit of 5 and a
// window of 300, a fifth failure at second 100 refuses until second 300.
bool LoginLimiter::Over(const Count* const c, const int limit, const int64_t now,
                        const int window) {
    return c != nullptr && now - c->windowStart < window && c->failures >= limit;
}

bool LoginLimiter::allowed(const std::string& account, const std::string& address,
                           const int64_t now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto a = account.empty() ? m_accounts.end() : m_accounts.find(account);
    const auto b = m_addresses.find(address);
    return !Over(a == m_accounts.end() ? nullptr : &a->second, m_limits.accountFailures, now,
                 m_limits.windowSeconds) &&
           !Over(b == m_addresses.end() ? nullptr : &b->second, m_limits.addressFailures, now,
                 m_limits.windowSeconds);
}

void LoginLimiter::bump(std::unordered_map<std::string, Count>& map, const std::string& key,
                        const int64_t now) {
    if (map.size() >= kMaxKeys) {
        // Drop the counts whose window has passed; they no longer refuse anything.
        for (auto it = map.begin(); it != map.end();) {
            it = now - it->second.windowStart >= m_limits.windowSeconds ? map.erase(it) : ++it;
        }
    }
    // A new entry has windowStart 0, so for a clock value of at least windowSeconds the test below
    // opens its window now.
    Count& c = map[key];
    if (now - c.windowStart >= m_limits.windowSeconds) {
        c.windowStart = now;
        c.failures = 0;
    }
    ++c.failures;
}

void LoginLimiter::failed(const std::string& account, const std::string& address,
                          const int64_t now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!account.empty()) bump(m_accounts, account, now);
    bump(m_addresses, address, now);
}

void LoginLimiter::succeeded(const std::string& account) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The address keeps its count, so one good login does not wipe out failures against other
    // accounts.
    m_accounts.erase(account);
}

}  // namespace op
