/*
 * Forwards vibration requests to the host application, limiting the time first: 15000 ms is passed
 * on as 10000.
 */
#include "Global/Vibrator.h"

#include <algorithm>

#include "Global/IHostApplication.h"

void Vibrator::openVibrate(const int nMilliseconds) {
    if (nMilliseconds < 1) return;
    HostApplication::get().openVibrate(std::min(nMilliseconds, kMaxMilliseconds));
}

void Vibrator::stopVibrate() {
    HostApplication::get().stopVibrate();
}
