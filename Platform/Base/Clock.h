#pragma once
// The one clock of the process. The product reads the real monotonic and wall
// clocks; tests and simulations switch it to manual time and advance it by hand,
// so that a seeded table behaves the same on every run.

#include <cstdint>

namespace base {

class Clock {
public:
    // Milliseconds on a monotonic clock (manual time when set).
    static uint64_t NowMs();
    // Seconds since the Unix epoch (manual wall time when set).
    static int64_t UnixTime();

    // Switches to manual time starting at the given values.
    static void UseManual(uint64_t nowMs = 0, int64_t unixTime = 1'700'000'000);
    // Back to the real clocks.
    static void UseReal();
    static bool IsManual();
    // Advances manual time (monotonic and wall alike); no effect on real time.
    static void AdvanceMs(uint64_t ms);
};

}  // namespace base
