#pragma once
// The load client: many players on scrambled connections to room servers from one thread, each
// with its own scrambler state and identity, each playing whole hands with trustee at the
// servers' shared tables, every hand checked. Reports keep-alive round trips. A player whose
// connection breaks may come back (to the next server of the list, as a player whose server
// went away would), losing only the hand in play. It ends at its time limit, or as soon as
// every connection is broken for good.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "SimTableClient.h"

struct LoadServer {
    std::string strHost = "127.0.0.1";
    int nPort = 0;
};

// A player of a given account (the operator's service's id and digest) on a given room
// server (as the service handed it out).
struct LoadPlayer {
    uint32_t dwUserID = 0;
    std::string strDigest;
    LoadServer server;
};

struct LoadOptions {
    // When given, one connection per player instead of nClients made-up players; a player
    // who comes back tries the other players' servers after his own.
    std::vector<LoadPlayer> players;
    std::string strHost = "127.0.0.1";
    int nPort = 0;
    std::vector<LoadServer> more;  // further servers: players are spread over all of them
    int nClients = 100;
    int nSeconds = 10;
    int nProbeMs = 1000;                    // each connection's keep-alive probe period
    uint32_t dwFirstUser = 100000;          // the players' claimed ids, from here up
    bool bReconnect = false;                // a broken connection comes back, to the next server
    SimPolicy policy = SimPolicy::Trustee;  // who plays each chair
    // At the time limit, let each hand in play end before closing (at most this long), so
    // that every hand a player started is one he also saw finish.
    int nFinishHandsSeconds = 0;
};

struct LoadResult {
    int nConnected = 0;
    int nBroken = 0;
    uint64_t qwReconnects = 0;  // connections made again after a break
    // Hands by the number of load players who saw them end: the players of one table all
    // get the same end record at once, so one seen by more than three within seconds means
    // a player in two places (another table may end the same prepared deal later).
    uint64_t qwHandsSeenBy[4] = {};  // [1], [2], [3]
    uint64_t qwHandsSeenByMore = 0;
    uint64_t qwHandsLost = 0;           // hands in play when a connection broke
    bool bAllBroken = false;            // ended early: no connection was left
    std::map<std::string, int> breaks;  // why connections broke, and how many each
    uint64_t qwProbes = 0;
    uint64_t qwServerKeepAlives = 0;
    double fP50Ms = 0, fP90Ms = 0, fP99Ms = 0, fMaxMs = 0;
    SimStats stats;
};

LoadResult RunLoad(const LoadOptions& options);
