#pragma once
// What the operator sets for the web service (command line of zevad-web).

#include <cstdint>
#include <string>

#include "Service/LoginLimiter.h"

namespace op {

struct ServiceSettings {
    // Prefix of avatar pictures handed to clients ("avatarUrl"): this service's own root.
    std::string publicUrl = "http://127.0.0.1/";
    // Room server handed out when none has registered.
    std::string roomAddress;
    int roomPort = 0;
    // A registered room server that has not reported for this long is not handed out.
    int roomServerStaleSeconds = 30;

    LoginLimiter::Limits loginLimits;
    // New accounts per address and hour; 0: no limit.
    int registrationsPerHour = 30;

    int64_t newAccountGold = 20000;
    int64_t reliefGold = 2000;
    int reliefPerDay = 3;
    int reliefIntervalSeconds = 300;
    int64_t taskRefreshPrice = 100;
    int64_t spinPrice = 20000;
    int64_t goldPerCostTicket = 1000;
    // Secret the room servers present (empty: room servers cannot write results).
    std::string roomServerKey;
};

}  // namespace op
