#pragma once
// The offline table in a terminal: the player sits at the in-process room against the two
// robots, sees his hand, the bottom cards, each seat's card count, the turn to beat and the
// multiple, and types his plays ("3 3 4", suits optional), "h" for the next hint, "p" to
// pass. A play the rules refuse is explained and asked again.

#include <cstdint>
#include <cstdio>

class CHandTranscript;

struct TerminalGameOptions {
    uint64_t qwHands = 1'000'000'000;
    long lSeed = 1;
    bool bClassic = false;
    CHandTranscript* pTranscript = nullptr;  // every record, when set
    FILE* pIn = stdin;
    FILE* pOut = stdout;
    unsigned nPaceMs = 0;  // pause after each robot's move (0: none)
};

// Plays until the hands are over or the player quits; the process exit code.
int RunTerminalGame(const TerminalGameOptions& options);
