/*
 * Gives monotonic milliseconds and Unix seconds, either from the system clocks or from two
 * counters set by hand. One atomic flag picks the source at each read.
 */
#include "Base/Clock.h"

#include <atomic>
#include <chrono>

namespace base {
namespace {
std::atomic<bool> g_manual{false};
std::atomic<uint64_t> g_manualMs{0};
// Kept in milliseconds so that small steps add up: four advances of 250 move UnixTime by one
// second.
std::atomic<int64_t> g_manualUnixMs{0};
}  // namespace

uint64_t Clock::NowMs() {
    if (g_manual.load()) return g_manualMs.load();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

int64_t Clock::UnixTime() {
    if (g_manual.load()) return g_manualUnixMs.load() / 1000;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

void Clock::UseManual(const uint64_t nowMs, const int64_t unixTime) {
    // Both values are stored before the flag, so a reader that sees manual mode finds them set.
    g_manualMs.store(nowMs);
    g_manualUnixMs.store(unixTime * 1000);
    g_manual.store(true);
}

void Clock::UseReal() { g_manual.store(false); }

bool Clock::IsManual() { return g_manual.load(); }

void Clock::AdvanceMs(const uint64_t ms) {
    g_manualMs.fetch_add(ms);
    g_manualUnixMs.fetch_add(static_cast<int64_t>(ms));
}

}  // namespace base
