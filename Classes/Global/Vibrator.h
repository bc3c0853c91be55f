#pragma once
// Vibration through the host.

class Vibrator {
public:
    static constexpr int kMaxMilliseconds = 10000;
    // A time below 1 does nothing; longer than kMaxMilliseconds is cut.
    static void openVibrate(int nMilliseconds);
    static void stopVibrate();
};
