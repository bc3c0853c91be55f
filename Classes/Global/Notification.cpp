/*
 * Passes reminder times and background changes to the host application, scaling times from seconds
 * to milliseconds on the way. The two FinishAfter setters only store a moment in the constants
 * store; sending it takes a separate call.
 */
#include "Global/Notification.h"

#include <climits>

#include "Base/Clock.h"
#include "Global/GameConstantsData.h"
#include "Global/IHostApplication.h"

// "None" is tested first, since scaling would turn -1 into -1000. Other negative values are
// scaled: -2 becomes -2000.
long long Notification::toHostMillis(const long nSeconds) {
    if (nSeconds == GameConstantsData::kNoTime) return GameConstantsData::kNoTime;
    const long long s = nSeconds;
    // The limits are compared before multiplying because signed overflow is undefined.
    if (s > LLONG_MAX / 1000) return LLONG_MAX;
    if (s < LLONG_MIN / 1000) return LLONG_MIN;
    return s * 1000;
}

void Notification::doSentJNIDeltaTimeMillisWithServer(const long nSeconds) {
    HostApplication::get().setDeltaTimeMillisWithServer(toHostMillis(nSeconds));
}

void Notification::doSentJNIFixedTimeFreeDrawVec(const std::vector<int>& times) {
    if (times.empty()) return;
    HostApplication::get().setNotificationFixedTimeFreeDrawVec(times);
}

void Notification::doSentJNIMatchPower(const long nTime) {
    HostApplication::get().setNotificationMatchPower(toHostMillis(nTime));
}

void Notification::doSentJNIReliefTime(const long nTime) {
    HostApplication::get().setNotificationReliefTime(toHostMillis(nTime));
}

namespace {

// now + seconds; a wait that is not positive or would overflow leaves "none".
long FinishAfter(const long nSeconds) {
    const int64_t now = base::Clock::UnixTime();
    // Subtracting from LONG_MAX tests the sum without computing it, so the check itself cannot
    // overflow. A wait of 0 gives the present moment.
    if (nSeconds < 0 || nSeconds > LONG_MAX - now) return GameConstantsData::kNoTime;
    return static_cast<long>(now + nSeconds);
}

}  // namespace

void Notification::doSetMatchPowerFinishAfter(const long nSeconds) {
    GameConstantsData::getInstance()->setMatchPower(FinishAfter(nSeconds));
}

void Notification::doSetReliefTimeFinishAfter(const long nSeconds) {
    GameConstantsData::getInstance()->setReliefTime(FinishAfter(nSeconds));
}

void Notification::doJNIEnterBackground() {
    HostApplication::get().doEnterBackground();
}

void Notification::doJNIEnterForeground() {
    HostApplication::get().doEnterForeground();
}
