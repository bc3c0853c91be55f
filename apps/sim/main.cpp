// zevad-sim: plays hands as the table client would, through the socket interface of the
// single-game driver (offline, virtual time, seeded) or of GameSocket against a room server,
// and checks every hand. With --clients it is the load client of a room server; with --play
// the player sits at the offline table himself, in the terminal.

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "Base/Clock.h"
#include "Base/CommandLine.h"
#include "Base/SettingsStore.h"
#include "Base/TemporaryFile.h"
#include "LoadClient.h"
#include "Network/GameSocket.h"
#include "Network/RoomCommands.h"
#include "Server/CAndroidUserItemSink.h"
#include "Server/CMD_Game.h"
#include "Server/CSingleManager.h"
#include "Server/History/CHandTranscript.h"
#include "SimTableClient.h"
#include "TerminalGame.h"

namespace {

// The code for a run that got past its arguments and then failed, such as an unreachable server or
// a store that cannot be saved. Bad arguments end through line.Refuse instead, so scripts can tell
// the two apart.
constexpr int kExitFault = 1;

// The initializers are what holds when an option is not typed. main still changes some of them
// after reading the line, because the defaults depend on the mode, and asks line.Given to tell a
// typed value from a default.
struct Options {
    uint64_t qwHands = 1000;
    long lSeed = 1;
    bool bClassic = false;
    bool bJson = false;
    bool bVerbose = false;
    bool bShow = false;
    bool bPlay = false;
    std::string strPolicy = "trustee";
    // Follows strPolicy only once main has called ParseSimPolicy. A later change to the text alone
    // would not reach the clients.
    SimPolicy policy = SimPolicy::Trustee;
    std::string strSettings;
    std::string strRobots;  // the robots' level asked for; empty: as the settings say
    std::string strServer;
    std::string strTranscript;
    // Zero means no load client. A positive number selects RunLoad in main and needs strServer.
    int nClients = 0;
    int nSeconds = 10;
    int nProbeMs = 1000;
    // The identity a --server logon claims (an account of the operator's service, say).
    std::string strUserID = "1";
    std::string strDigest = "0123456789abcdef0123456789abcdef";
    std::string strMoreServers;
    // The option stops at 4,000,000,000, and with at most 20,000 clients the ids counted up from
    // it still fit in 32 bits.
    uint32_t dwFirstUser = 100000;
    bool bReconnect = false;
};

// The room messages the table scene registers.
void AddTableCommands(GameSocket& socket) {
    // Each pair is {main command, sub command}. With the three loops below, the table registers 54
    // messages: 15 here, 16 for MAIN_USER, 7 for MAIN_MATCH and 16 for MAIN_GAME.
    const uint16_t kRoom[][2] = {{1, 100},   {1, 101},   {1, 102},   {4, 100},   {4, 101},
                                 {10, 100},  {101, 100}, {101, 101}, {101, 200}, {101, 300},
                                 {102, 501}, {102, 503}, {102, 504}, {102, 554}, {102, 601}};
    for (const auto& command : kRoom) socket.doAddCommand(command[0], command[1]);
    for (uint16_t sub = 100; sub <= 115; ++sub) socket.doAddCommand(MAIN_USER, sub);
    for (uint16_t sub = 1; sub <= 7; ++sub) socket.doAddCommand(MAIN_MATCH, sub);
    // Both ends are included and 103 is left out, so a new game message past 116 needs the bound
    // raised as well.
    for (uint16_t sub = 100; sub <= 116; ++sub) {
        if (sub != 103) socket.doAddCommand(MAIN_GAME, sub);
    }
}

// What a single-player run hands back to main. When the connection fails, the runner returns early
// and stats and fSeconds keep their zero state. main looks at strConnectError before it reports
// anything, so a TCP run with no connection prints no table of zeros.
struct RunResult {
    SimStats stats;
    // Real time from steady_clock, also for the offline run, whose own clock is virtual. The hands
    // per second are computed from it.
    double fSeconds = 0;
    // Set when the stall limit passes without progress. It is kept apart from bBroken because the
    // connection may still be up while the table has gone quiet.
    bool bStalled = false;
    bool bBroken = false;
    std::string strConnectError;  // why the connection could not be made
    std::string strTranscriptError;
};

// The wiring both runners share, done before the connection is opened so that the first hand is
// already reported. An empty onNarrate means no narration. The transcript is passed by address and
// only when it is open, so it has to outlive the client; main owns it for the whole run.
void Attach(SimTableClient& client, CHandTranscript& transcript,
            const SimTableClient::HandFn& onHand, const SimTableClient::HandFn& onNarrate) {
    client.SetHandReport(onHand);
    if (onNarrate) client.SetNarration(onNarrate);
    if (transcript.IsOpen()) client.SetTranscript(&transcript);
}

// Offline: the driver with virtual time, 100 ms per step (the robot pulse).
RunResult RunOffline(const Options& options, CHandTranscript& transcript,
                     const SimTableClient::HandFn& onHand,
                     const SimTableClient::HandFn& onNarrate) {
    // Clock and random generator are both set from the seed before the manager exists, so whatever
    // it draws while being built is repeatable too. Seed 1 gives a second argument of
    // 1,700,000,001.
    base::Clock::UseManual(0, 1'700'000'000 + options.lSeed);
    srand48(options.lSeed);
    RunResult result;
    // base::Clock is now virtual and moves only when the loop advances it, so the speed of the run
    // has to be measured with steady_clock.
    const auto start = std::chrono::steady_clock::now();
    CSingleManager manager(options.bClassic);
    // The client sends by calling straight into the manager, which the lambda holds by reference.
    // The manager is therefore declared first and destroyed after the client.
    SimTableClient client(options.policy, [&](uint16_t m, uint16_t s, const void* d, uint16_t n) {
        return manager.send_data(m, s, d, n);
    });
    Attach(client, transcript, onHand, onNarrate);
    // The seed option ends at 2,147,483,647, so the cast to 32 bits loses nothing.
    client.SetStrongSeed(static_cast<uint32_t>(options.lSeed));
    // Setting the variable to any value, even an empty one, turns the trace on. It goes to
    // standard error so that a JSON report on standard output stays one object.
    if (std::getenv("ZEVAD_SIM_TRACE") != nullptr) {
        client.SetTrace([](uint16_t m, uint16_t s) { std::fprintf(stderr, "%u/%u\n", m, s); });
    }
    SimClientSink sink(client);
    manager.setEventSink(&sink);
    // The logon is tried only when the call returned 0. Failure of either sets bBroken alone,
    // without a connect error, so main still prints the report and ends with the fault code.
    if (manager.call_socket("127.0.0.1", 0) != 0 || !client.Logon(1, "")) {
        result.bBroken = true;
        return result;
    }
    constexpr uint64_t kStepMs = 100;
    constexpr uint64_t kStallMs = 600'000;  // ten virtual minutes without a message
    // Each pass runs the driver for 0.1 s, moves the clock by the same 100 ms and then lets the
    // client act at the new time. The step passed to update and the clock's advance must stay
    // equal, or timers counted by one would drift from the other. No pass sleeps, so virtual
    // minutes go by as fast as the machine allows.
    while (client.Stats().qwHands < options.qwHands) {
        manager.update(static_cast<float>(kStepMs) / 1000.0f);
        base::Clock::AdvanceMs(kStepMs);
        client.Poll(base::Clock::NowMs());
        // Poll gets its time from the same clock, so the two values can be compared. The test is
        // strict: a gap of exactly 600,000 ms, or 6,000 steps, is still allowed and the next step
        // ends the run.
        if (base::Clock::NowMs() - client.LastProgressMs() > kStallMs) {
            result.bStalled = true;
            break;
        }
    }
    manager.close_socket();
    // The sink is a local that is destroyed before the manager, so the manager must let go of the
    // pointer first.
    manager.setEventSink(nullptr);
    result.stats = client.Stats();
    result.fSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

// HOST:PORT with the host resolved to an IPv4 address; false with the reason.
bool ResolveServer(const std::string& text, std::string& address, int& port, std::string& why) {
    // The last colon separates the port, and one at position 0 would leave no host. "room:9000"
    // gives the host "room" and port 9000, while ":9000" and "room" are refused.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        why = "is not HOST:PORT";
        return false;
    }
    int64_t n = 0;
    // ReadInteger answers with the reason for a refusal, and an empty string means the number was
    // read and lies in the range.
    if (!base::CommandLine::ReadInteger(text.substr(colon + 1), 1, 65535, n).empty()) {
        why = "has no port from 1 to 65535 after the colon";
        return false;
    }
    port = static_cast<int>(n);
    const std::string host = text.substr(0, colon);
    addrinfo hints{};
    // Asking for IPv4 alone is what makes the cast to sockaddr_in and the INET_ADDRSTRLEN buffer
    // below correct. Allowing other families would need both changed.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // No service is passed, so the result carries no useful port; the caller uses the one parsed
    // from the text.
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
        // main looks for the prefix "host not found" to choose the fault code over the
        // bad-argument code, so the wording must change in both places. The resolver's own text is
        // added only when it says more than that the name is unknown.
        why = "host not found: " + host +
              (rc == EAI_NONAME || rc == EAI_NODATA ? std::string()
                                                    : std::string(" (") + gai_strerror(rc) + ")");
        return false;
    }
    char buf[INET_ADDRSTRLEN] = {};
    // Only the first address of the list is used. It is copied into buf before freeaddrinfo
    // releases the list it lives in.
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, buf, sizeof(buf));
    freeaddrinfo(found);
    address = buf;
    return true;
}

// Over TCP through GameSocket, real time, pumped as the table scene pumps it.
RunResult RunTcp(const Options& options, const std::string& host, const int port,
                 CHandTranscript& transcript, const SimTableClient::HandFn& onHand,
                 const SimTableClient::HandFn& onNarrate) {
    RunResult result;
    const auto start = std::chrono::steady_clock::now();
    // The socket comes before the client, whose send function refers to it, and the sink comes
    // after the client it feeds. Their destruction runs in the opposite order.
    GameSocket socket;
    SimTableClient client(options.policy, [&](uint16_t m, uint16_t s, const void* d, uint16_t n) {
        return socket.send_data(m, s, d, n);
    });
    Attach(client, transcript, onHand, onNarrate);
    SimClientSink sink(client);
    socket.setEventSink(&sink);
    // Registered before connecting, so no message can arrive ahead of its registration.
    AddTableCommands(socket);
    if (socket.call_socket(host.c_str(), port) < 0) {
        // The connect's reason, as the socket left it.
        result.strConnectError = std::strerror(errno);
        // The reason is printed after "cannot reach the room server at ...: ", so "Connection
        // refused" becomes "connection refused" to read on in the same sentence.
        if (!result.strConnectError.empty())
            result.strConnectError[0] = static_cast<char>(std::tolower(result.strConnectError[0]));
        result.bBroken = true;
        return result;
    }
    // A logon that cannot be sent also fills strConnectError, so main treats it like a failed
    // connect and prints no report.
    if (!socket.doLoginIn(options.strUserID.c_str(), options.strDigest.c_str(), 0)) {
        result.strConnectError = "the logon could not be sent";
        result.bBroken = true;
        return result;
    }
    // Milliseconds since the run started, in real time. Poll and the stall test must both use it,
    // since LastProgressMs is compared with it; base::Clock is not involved here.
    auto nowMs = [&] {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start)
                                         .count());
    };
    // Two real minutes, against ten virtual ones offline, because here the waiting is truly spent.
    constexpr uint64_t kStallMs = 120'000;
    // Besides the hand count and the stall, a broken connection ends the loop at once, since no
    // further message could raise the count.
    while (client.Stats().qwHands < options.qwHands && !sink.Broken()) {
        socket.doAction();
        client.Poll(nowMs());
        // The pause is taken only when nothing is queued. A backlog is worked off at full speed,
        // and an idle table does not keep a core busy.
        if (socket.getQueuedCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (nowMs() - client.LastProgressMs() > kStallMs) {
            result.bStalled = true;
            break;
        }
    }
    // Read before close_socket, so the closing done here cannot be counted as a break by the
    // server.
    result.bBroken = sink.Broken();
    socket.close_socket();
    result.stats = client.Stats();
    result.fSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

// Makes a text fit between the quotes of a JSON string. Quotes and backslashes get a backslash,
// and control characters below 0x20 are dropped, not escaped, so a line break disappears. The cast
// to unsigned keeps bytes from 0x80 up, as in UTF-8, which would be negative and lost where char
// is signed.
std::string JsonText(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        if (ch == '"' || ch == '\\') out += '\\';
        if (static_cast<unsigned char>(ch) >= 0x20) out += ch;
    }
    return out;
}

// Which checks broke, and how often (to standard error, beside any report format).
void ReportFaults(const SimStats& stats) {
    // Each entry pairs the text of a check with the number of hands it failed in, so a fault
    // repeated in 500 hands still takes one line.
    for (const auto& [check, count] : stats.faults) {
        std::fprintf(stderr, "zevad-sim: check failed in %llu hand%s: %s\n",
                     static_cast<unsigned long long>(count), count == 1 ? "" : "s", check.c_str());
    }
}

// The robots' level of the run: the one asked for, else the stored choice.
const char* RobotsName(const Options& options) {
    // The pointer refers to the text inside options and is good only as long as options is
    // unchanged. The stored level comes from the shared settings store, so the store's path must
    // be set before this is called.
    if (!options.strRobots.empty()) return options.strRobots.c_str();
    return RobotLevelName(GetStoredRobotLevel());
}

// Prints one run in either format; main calls it only after a connection was made or for an
// offline run. The faults go to standard error first, in both formats, so the JSON stays alone on
// standard output.
void Report(const Options& options, const RunResult& run, const char* mode) {
    ReportFaults(run.stats);
    const SimStats& s = run.stats;
    // A run that stalls or breaks before its first hand has zero hands, and each quotient below is
    // guarded for that. With 1000 hands and 450 landlord wins, fLandlord is 45.00.
    const double fHands = static_cast<double>(s.qwHands);
    const double fRate = run.fSeconds > 0 ? fHands / run.fSeconds : 0;
    const double fLandlord = s.qwHands ? 100.0 * s.qwLandlordWins / fHands : 0;
    const double fMultiple = s.qwHands ? static_cast<double>(s.qwMultipleSum) / fHands : 0;
    if (options.bJson) {
        // The arguments follow the order of the keys, and printf cannot check that at run time, so
        // a new key needs its value at the same place. The casts match %llu and %lld whatever type
        // uint64_t is on the platform.
        std::printf(
            "{\"mode\":\"%s\",\"policy\":\"%s\",\"robots\":\"%s\",\"room\":\"%s\","
            "\"seed\":%ld,\"hands\":%llu,"
            "\"seconds\":%.3f,\"hands_per_second\":%.1f,\"landlord_win_percent\":%.2f,"
            "\"springs\":%llu,\"average_multiple\":%.2f,\"player_coins\":%lld,"
            "\"player_wins\":%llu,\"player_landlord_hands\":%llu,\"player_landlord_wins\":%llu,"
            "\"broken_hands\":%llu,\"hand_mismatches\":%llu,"
            "\"first_fault\":\"%s\",\"stalled\":%s,\"connection_broken\":%s}\n",
            mode, SimPolicyName(options.policy), RobotsName(options),
            options.bClassic ? "classic" : "wild", options.lSeed,
            static_cast<unsigned long long>(s.qwHands), run.fSeconds, fRate, fLandlord,
            static_cast<unsigned long long>(s.qwSprings), fMultiple,
            static_cast<long long>(s.lPlayerCoins), static_cast<unsigned long long>(s.qwPlayerWins),
            static_cast<unsigned long long>(s.qwPlayerLandlordHands),
            static_cast<unsigned long long>(s.qwPlayerLandlordWins),
            static_cast<unsigned long long>(s.qwBroken),
            static_cast<unsigned long long>(s.qwHandMismatches), JsonText(s.strFirstFault).c_str(),
            run.bStalled ? "true" : "false", run.bBroken ? "true" : "false");
        return;
    }
    // Gives "1 hand" but "0 hands" and "3 hands".
    const auto plural = [](const uint64_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::printf("%s, %s room, policy %s, %s robots, seed %ld\n", mode,
                options.bClassic ? "classic" : "wild", SimPolicyName(options.policy),
                RobotsName(options), options.lSeed);
    std::printf("  hands            %s in %.3f s (%.1f hands per second)\n",
                plural(s.qwHands, "hand", "hands").c_str(), run.fSeconds, fRate);
    std::printf("  landlord wins    %.2f %% of the hands\n", fLandlord);
    std::printf("  springs          %llu\n", static_cast<unsigned long long>(s.qwSprings));
    std::printf("  average multiple %.2f (the landlord's)\n", fMultiple);
    std::printf("  your coins       %+lld (%s won)\n", static_cast<long long>(s.lPlayerCoins),
                plural(s.qwPlayerWins, "hand", "hands").c_str());
    // Left out when the player was never the landlord, which also avoids dividing by zero. With 8
    // wins in 20 such hands the line reads "20 hands, 40.00 % won".
    if (s.qwPlayerLandlordHands > 0)
        std::printf("  you as landlord  %s, %.2f %% won\n",
                    plural(s.qwPlayerLandlordHands, "hand", "hands").c_str(),
                    100.0 * static_cast<double>(s.qwPlayerLandlordWins) /
                        static_cast<double>(s.qwPlayerLandlordHands));
    std::printf("  broken checks    %llu%s%s\n", static_cast<unsigned long long>(s.qwBroken),
                s.strFirstFault.empty() ? "" : " - first: ", s.strFirstFault.c_str());
    std::printf("  hand mismatches  %llu\n", static_cast<unsigned long long>(s.qwHandMismatches));
    if (run.bStalled) std::printf("  STALLED: the table stopped sending\n");
    if (run.bBroken) std::printf("  the connection broke\n");
}

// The settings store: the file given, or a temporary one removed at the end. The store is
// written durably after every hand (one write and fsync): the temporary one goes to a
// memory folder where there is one.
class SettingsFile {
public:
    // Empty when the store can be used, else why not.
    std::string Use(const std::string& strGiven) {
        if (!strGiven.empty()) {
            // Checked before the path becomes the shared one, so a refused file is never used as
            // the store.
            const std::string problem = base::SettingsStore::CheckPath(strGiven);
            if (!problem.empty()) return problem;
            base::SettingsStore::SetSharedPath(strGiven);
            return {};
        }
        m_pTemp = std::make_unique<base::TemporaryFile>("zevad-sim-settings-");
        if (m_pTemp->Path().empty()) return "no temporary settings store: " + m_pTemp->Error();
        // A signal such as Ctrl-C ends the process without running destructors, so the removal has
        // to be arranged separately.
        m_pTemp->RemoveOnSignal();
        base::SettingsStore::SetSharedPath(m_pTemp->Path());
        return {};
    }

private:
    // Stays null when the user names a file, which is why that file is never removed. Otherwise
    // the temporary file lives as long as this object, so the object must outlast the last use of
    // the store.
    std::unique_ptr<base::TemporaryFile> m_pTemp;
};

}  // namespace

// The order matters: the arguments are read, the defaults that depend on the mode are filled in,
// contradictions are refused, and only then are the transcript and the settings store opened. A
// refused combination thus leaves no file touched. After that exactly one of the terminal game,
// the load client, the offline run or the TCP run takes place.
int main(int argc, char** argv) {
    Options o;
    base::CommandLine line("zevad-sim", "[OPTIONS]",
                           "Plays hands of the card table as the table client would and checks "
                           "them; --play seats you at the\ntable against the two robots.");
    line.Integer("--hands", "N",
                 "hands to play (default 1000; 3 with --show or in the demonstration;\nwith "
                 "--play, until you quit)",
                 1, 1'000'000'000, o.qwHands)
        .Integer("--seed", "S", "seed of the virtual clock and the deals (default 1)", 0,
                 2'147'483'647, o.lSeed)
        .Flag("--classic", "the classic room (no wild card); default the wild room", o.bClassic)
        .Choice("--policy", "P",
                "who plays your chair: trustee (the table), robot (the robots' play),\nleast "
                "(the least beating play) or strong (the strong robot level);\ndefault trustee, "
                "robot with --show",
                {"trustee", "robot", "least", "strong"}, o.strPolicy)
        .Choice("--robots", "L",
                "the two robots' level: standard (the default) or strong; for this\nrun only, "
                "but with --play it is stored as your choice (RobotLevel)",
                {"standard", "strong"}, o.strRobots)
        .Flag("--json", "report as one JSON object (nothing else on standard output)", o.bJson)
        .Flag("--verbose", "a line per hand", o.bVerbose)
        .Flag("--show", "tell each hand as you see it: the deal, bids, plays and result", o.bShow)
        .Flag("--play", "play the hands yourself in the terminal", o.bPlay)
        .Text("--transcript", "FILE",
              "write every record of each hand to FILE as JSON lines\n(zevad-replay reads it)",
              o.strTranscript)
        .Text("--settings", "FILE",
              "the settings store to use (default: a temporary file, in $TMPDIR,\nelse in "
              "/dev/shm when there is one)",
              o.strSettings)
        .Text("--server", "HOST:PORT", "play over TCP against a room server (real time)",
              o.strServer)
        .Integer("--clients", "N", "with --server: the load client, N scrambled connections", 1,
                 20000, o.nClients)
        .Integer("--seconds", "T", "load run length (default 10)", 1, 3600, o.nSeconds)
        .Integer("--probe-ms", "MS", "load client keep-alive probe period (default 1000)", 10,
                 60'000, o.nProbeMs)
        .Option("--user-id", "N", "with --server: the user id the logon claims (default 1)",
                [&o](const std::string& text) {
                    // An Option callback returns the reason for a refusal, and an empty string
                    // accepts the text. The id is stored as typed, and only after it passed the
                    // range.
                    int64_t n = 0;
                    const std::string why = base::CommandLine::ReadInteger(text, 1, 2147483647, n);
                    if (why.empty()) o.strUserID = text;
                    return why;
                })
        .Option("--digest", "HEX",
                "with --server: the password digest of the logon (32 hex digits)",
                [&o](const std::string& text) {
                    // Both the length and the digits are tested, so upper-case hex is refused.
                    // Each return builds a std::string because the lambda's return type is deduced
                    // and must be the same in both.
                    if (text.size() != 32 ||
                        text.find_first_not_of("0123456789abcdef") != std::string::npos)
                        return std::string("is not 32 lower-case hex digits");
                    o.strDigest = text;
                    return std::string();
                })
        .Text("--more-servers", "LIST",
              "load client: further room servers (HOST:PORT,...); the players are\nspread over "
              "all of them",
              o.strMoreServers)
        .Integer("--first-user", "ID",
                 "load client: the players' claimed ids from ID up (default "
                 "100000)",
                 1, 4'000'000'000LL, o.dwFirstUser)
        .Flag("--reconnect",
              "load client: a player whose connection breaks comes back, to the next\nserver, "
              "losing only the hand in play",
              o.bReconnect)
        .Notes(
            "Without arguments it plays a short demonstration: three hands told as you see "
            "them, your chair\nplayed like a robot.")
        .ExitCodes({{0, "every check held (with --play: you quit or the hands are over)"},
                    {1, "a check broke, the table stalled, or the server could not be reached"},
                    {2, "bad arguments"}});
    if (int nExit = 0; !line.Read(argc, argv, nExit)) return nExit;
    const bool bDemo = argc == 1;
    if (bDemo) o.bShow = true;
    // JSON wins over the two talkative options, with a notice on standard error. Clearing bShow
    // here, before the defaults below, means --json --show keeps the trustee policy and 1000
    // hands.
    if (o.bJson && o.bShow) {
        std::fprintf(stderr, "zevad-sim: --json ignores --show (the report is one JSON object)\n");
        o.bShow = false;
    }
    if (o.bJson && o.bVerbose) {
        std::fprintf(stderr,
                     "zevad-sim: --json ignores --verbose (the report is one JSON object)\n");
        o.bVerbose = false;
    }
    if ((o.bShow || o.bPlay) && !line.Given("--policy")) o.strPolicy = "robot";
    // The Choice option has already limited the text to the four names, and the default set just
    // above is one of them.
    ParseSimPolicy(o.strPolicy, o.policy);
    if ((o.bShow || bDemo) && !line.Given("--hands")) o.qwHands = 3;
    // Comes after the line for --show so that it has the last word: --play --show runs until the
    // player quits, not for 3 hands.
    if (o.bPlay && !line.Given("--hands")) o.qwHands = 1'000'000'000;

    if (o.nClients > 0 && o.strServer.empty()) return line.Refuse("--clients needs --server");
    // These options would have no effect without the load client, so they are refused and not
    // silently ignored.
    for (const char* load :
         {"--seconds", "--probe-ms", "--more-servers", "--first-user", "--reconnect"}) {
        if (line.Given(load) && o.nClients == 0)
            return line.Refuse(std::string(load) + " is for the load client (--clients)");
    }
    if (o.bPlay) {
        if (o.bJson || o.nClients > 0 || !o.strServer.empty())
            return line.Refuse(
                "--play plays offline in the terminal: not with --json, --server "
                "or --clients");
        // Asks what was typed, not what strPolicy holds, because the default "robot" has already
        // been put there for --play.
        if (line.Given("--policy"))
            return line.Refuse("--play plays your chair: not with --policy");
    }
    if (o.nClients > 0 && !o.strTranscript.empty())
        return line.Refuse("--transcript writes one player's hands: not with --clients");

    std::string host;
    int port = 0;
    if (!o.strServer.empty()) {
        std::string why;
        // Resolved before any file is opened. Text that is not HOST:PORT is a bad argument, while
        // a well-formed name that cannot be found counts as a fault, since the same command may
        // work later.
        if (!ResolveServer(o.strServer, host, port, why)) {
            if (why.rfind("host not found", 0) == 0)
                return line.Fail(kExitFault, "--server \"" + o.strServer + "\": " + why);
            return line.Refuse("--server \"" + o.strServer + "\" " + why);
        }
    }
    CHandTranscript transcript;
    if (!o.strTranscript.empty()) {
        std::string error;
        if (!transcript.Open(o.strTranscript, error))
            return line.Refuse("--transcript \"" + o.strTranscript + "\": " + error);
    }
    // Has to come before the robots' level is stored or read and before any hand is played,
    // because all of that goes through the shared store. Being local to main, it keeps a temporary
    // store alive until after the final flush.
    SettingsFile settings;
    if (const std::string problem = settings.Use(o.strSettings); !problem.empty()) {
        // A temporary store that cannot be made is a fault of the run, but a file the user named
        // is a bad argument.
        if (o.strSettings.empty()) return line.Fail(kExitFault, problem);
        return line.Refuse("--settings \"" + o.strSettings + "\": " + problem);
    }
    if (!o.strRobots.empty()) {
        uint8_t cbLevel = ROBOT_LEVEL_STANDARD;
        ParseRobotLevel(o.strRobots, cbLevel);
        if (o.bPlay) {
            // The player's choice, kept as the setting the room choice shows too.
            std::string error;
            if (!StoreRobotLevel(cbLevel, &error))
                return line.Fail(kExitFault, "the robots' level could not be saved: " + error);
        } else {
            // The override leaves the settings store untouched, so a simulation run with
            // --settings does not change the player's stored choice.
            CAndroidUserItemSink::SetRobotLevelOverride(cbLevel);
        }
    }

    if (o.bPlay) {
        TerminalGameOptions play;
        play.qwHands = o.qwHands;
        play.lSeed = o.lSeed;
        play.bClassic = o.bClassic;
        play.pTranscript = transcript.IsOpen() ? &transcript : nullptr;
        // The robots pause 350 ms per move only when a person is watching; output sent to a file
        // or a pipe is not slowed down.
        play.nPaceMs = isatty(STDOUT_FILENO) ? 350 : 0;
        int nExit = RunTerminalGame(play);
        // Both flushes are tried whatever the game returned, and a failure of either replaces its
        // exit code, so lost records or coins never end as success.
        if (transcript.IsOpen() && !transcript.Flush())
            nExit = line.Fail(kExitFault, transcript.LastError());
        if (!base::SettingsStore::Shared().Flush())
            nExit = line.Fail(kExitFault, "your coins could not be saved: " +
                                              base::SettingsStore::Shared().LastError());
        return nExit;
    }

    const SimTableClient::HandFn onHand = [&](const std::string& text) {
        if (o.bVerbose && !o.bJson) std::printf("%s\n", text.c_str());
    };
    // Left empty unless hands are to be told, and Attach takes an empty function as no narration.
    SimTableClient::HandFn onNarrate;
    if (o.bShow && !o.bJson)
        onNarrate = [](const std::string& text) { std::printf("%s\n", text.c_str()); };
    int nExit = 0;
    if (o.nClients > 0) {
        LoadOptions load;
        load.strHost = host;
        load.nPort = port;
        load.nClients = o.nClients;
        load.nSeconds = o.nSeconds;
        load.nProbeMs = o.nProbeMs;
        load.dwFirstUser = o.dwFirstUser;
        load.bReconnect = o.bReconnect;
        load.policy = o.policy;
        // Walks the list from comma to comma, with the end of the text standing in for a missing
        // last comma. For "a:1,b:2" the items are at 0 to 3 and 4 to 7, then at becomes 8 and the
        // loop ends. A comma at the very end adds nothing, but an empty item between two commas is
        // refused for lacking a colon.
        for (size_t at = 0; at < o.strMoreServers.size();) {
            const size_t comma = std::min(o.strMoreServers.find(',', at), o.strMoreServers.size());
            const std::string item = o.strMoreServers.substr(at, comma - at);
            LoadServer server;
            std::string why;
            if (!ResolveServer(item, server.strHost, server.nPort, why))
                return line.Refuse("--more-servers \"" + item + "\" " + why);
            load.more.push_back(server);
            at = comma + 1;
        }
        const LoadResult r = RunLoad(load);
        // Both formats are fed by the one argument list below, so they must keep the same
        // conversions in the same order. The JSON form leaves its object open, and the format in
        // seen closes it.
        const char* fmt = o.bJson
                              ? "{\"clients\":%d,\"connected\":%d,\"broken\":%d,\"hands\":%llu,"
                                "\"broken_hands\":%llu,\"probes\":%llu,\"server_keepalives\":%llu,"
                                "\"rtt_p50_ms\":%.3f,\"rtt_p90_ms\":%.3f,\"rtt_p99_ms\":%.3f,"
                                "\"rtt_max_ms\":%.3f,\"reconnects\":%llu,\"hands_lost\":%llu,"
                              : "load: %d clients, %d connected, %d broken, %llu hands (%llu "
                                "broken), %llu probes, %llu server keep-alives answered\n"
                                "keep-alive round trip: p50 %.3f ms, p90 %.3f ms, p99 %.3f ms, "
                                "max %.3f ms\n"
                                "reconnections: %llu (%llu hands lost with their connections)\n";
        // The text form has three conversions for four arguments; printf ignores the surplus one,
        // and that count gets its own message below when it is not zero.
        const char* seen =
            o.bJson ? "\"seen3\":%llu,\"seen2\":%llu,\"seen1\":%llu,\"seen_more\":%llu}\n"
                    : "hands seen by 3 players: %llu, by 2: %llu, by 1: %llu\n";
        std::printf(fmt, o.nClients, r.nConnected, r.nBroken,
                    static_cast<unsigned long long>(r.stats.qwHands),
                    static_cast<unsigned long long>(r.stats.qwBroken),
                    static_cast<unsigned long long>(r.qwProbes),
                    static_cast<unsigned long long>(r.qwServerKeepAlives), r.fP50Ms, r.fP90Ms,
                    r.fP99Ms, r.fMaxMs, static_cast<unsigned long long>(r.qwReconnects),
                    static_cast<unsigned long long>(r.qwHandsLost));
        // The index is the number of load players who saw the same hand end, so entry 3 counts
        // tables filled entirely by this client.
        std::printf(seen, static_cast<unsigned long long>(r.qwHandsSeenBy[3]),
                    static_cast<unsigned long long>(r.qwHandsSeenBy[2]),
                    static_cast<unsigned long long>(r.qwHandsSeenBy[1]),
                    static_cast<unsigned long long>(r.qwHandsSeenByMore));
        if (r.qwHandsSeenByMore != 0)
            std::fprintf(stderr,
                         "zevad-sim: %llu hands were seen ending by more than three players: a "
                         "player was in two places\n",
                         static_cast<unsigned long long>(r.qwHandsSeenByMore));
        ReportFaults(r.stats);
        for (const auto& [why, count] : r.breaks) {
            std::fprintf(stderr, "zevad-sim: %d connection%s broke: %s\n", count,
                         count == 1 ? "" : "s", why.c_str());
        }
        if (r.bAllBroken)
            std::fprintf(stderr, "zevad-sim: every connection broke; the load ended early\n");
        // Any one of the four conditions fails the run. Having no connection at all is listed
        // separately, so a run that never got started cannot pass for lack of broken hands.
        nExit = (r.stats.qwBroken != 0 || r.nBroken != 0 || r.nConnected == 0 ||
                 r.qwHandsSeenByMore != 0)
                    ? kExitFault
                    : 0;
    } else {
        const RunResult run = o.strServer.empty()
                                  ? RunOffline(o, transcript, onHand, onNarrate)
                                  : RunTcp(o, host, port, transcript, onHand, onNarrate);
        // Without a connection there is nothing to report, so this ends before Report and names
        // the server as the user typed it.
        if (!run.strConnectError.empty())
            return line.Fail(kExitFault, "cannot reach the room server at " + o.strServer + ": " +
                                             run.strConnectError);
        Report(o, run, !o.strServer.empty() ? "tcp" : bDemo ? "demonstration" : "offline");
        nExit = (run.stats.qwBroken != 0 || run.bStalled || run.bBroken) ? kExitFault : 0;
    }
    // Reached by the load client too, but its transcript is never open, since that combination was
    // refused above. A failed flush here does not stop the settings flush that follows, so both
    // messages can appear.
    if (transcript.IsOpen() && !transcript.Flush()) {
        line.Fail(kExitFault, transcript.LastError());
        nExit = kExitFault;
    }
    // The last step before the locals go, while a temporary store's file still exists. A failure
    // to write turns even a run with no broken check into a fault.
    base::SettingsStore& store = base::SettingsStore::Shared();
    if (!store.Flush()) {
        line.Fail(kExitFault, "the scores could not be saved: " + store.LastError());
        nExit = kExitFault;
    }
    return nExit;
}
