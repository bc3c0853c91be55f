#pragma once
// Timed reminders handed to the host: the clock difference to the server, the
// fixed free-draw times, and the moments at which the arena stamina and the
// relief are available again. Times are seconds here and milliseconds at the
// host; a time of GameConstantsData::kNoTime (-1) is "none" and is sent as -1
// (never scaled).

#include <vector>

class Notification {
public:
    static void doSentJNIDeltaTimeMillisWithServer(long nSeconds);
    // An empty list is not sent.
    static void doSentJNIFixedTimeFreeDrawVec(const std::vector<int>& times);
    static void doSentJNIMatchPower(long nTime);
    static void doSentJNIReliefTime(long nTime);
    // Store now + seconds in the constants store.
    static void doSetMatchPowerFinishAfter(long nSeconds);
    static void doSetReliefTimeFinishAfter(long nSeconds);
    static void doJNIEnterBackground();
    static void doJNIEnterForeground();

    // Seconds to the host's milliseconds: -1 stays -1; the product saturates.
    static long long toHostMillis(long nSeconds);
};
