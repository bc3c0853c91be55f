#pragma once
// The load client: many scrambled connections to a room server from one thread, each with
// its own scrambler state, each playing hands with trustee. Reports keep-alive round trips.
// It ends at its time limit, or as soon as every connection is broken.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "SimTableClient.h"

// A player of a given account on a given room server (as the web service handed it out).
struct LoadPlayer {
    uint32_t dwUserID = 0;
    std::string strDigest;
    std::string strHost;
    int nPort = 0;
};

struct LoadOptions {
    // When given, one connection per player, instead of nClients made-up players on strHost.
    std::vector<LoadPlayer> players;
    std::string strHost = "127.0.0.1";
    int nPort = 0;
    int nClients = 100;
    int nSeconds = 10;
    int nProbeMs = 1000;  // each connection's keep-alive probe period
    // At the time limit, let each hand in play end before closing (at most this long), so
    // that every hand a player started is one he also saw finish.
    int nFinishHandsSeconds = 0;
};

struct LoadResult {
    int nConnected = 0;
    int nBroken = 0;
    bool bAllBroken = false;            // ended early: no connection was left
    std::map<std::string, int> breaks;  // why connections broke, and how many each
    uint64_t qwProbes = 0;
    uint64_t qwServerKeepAlives = 0;
    double fP50Ms = 0, fP90Ms = 0, fP99Ms = 0, fMaxMs = 0;
    SimStats stats;
};

LoadResult RunLoad(const LoadOptions& options);
