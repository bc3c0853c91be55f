// zevad-sim: plays hands as the table client would, through the socket interface of the
// single-game driver (offline, virtual time, seeded) or of GameSocket against a room server,
// and checks every hand. With --clients it is the load client of a room server.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "Base/Clock.h"
#include "Base/SettingsStore.h"
#include "Base/TemporaryFile.h"
#include "LoadClient.h"
#include "Network/GameSocket.h"
#include "Network/RoomCommands.h"
#include "Server/CMD_Game.h"
#include "Server/CSingleManager.h"
#include "SimTableClient.h"

namespace {

struct Options {
    uint64_t qwHands = 0;
    bool bHandsGiven = false;
    long lSeed = 1;
    bool bClassic = false;
    bool bJson = false;
    bool bVerbose = false;
    bool bShow = false;
    SimPolicy policy = SimPolicy::Trustee;
    std::string strSettings;
    std::string strServer;
    int nClients = 0;
    int nSeconds = 10;
    int nProbeMs = 1000;
};

void PrintHelp() {
    std::printf(
        "zevad-sim: plays hands of the card table as the table client would and checks them.\n"
        "\n"
        "  --hands N          hands to play (default 1000; 3 in the demonstration)\n"
        "  --seed S           seed of the virtual clock and the deals (default 1)\n"
        "  --classic          the classic room (no wild card); default the wild room\n"
        "  --policy P         the player's chair: trustee (default), robot or least\n"
        "  --json             report as one JSON object\n"
        "  --verbose          a line per hand\n"
        "  --show             tell each hand as the player sees it (deal, bids, plays)\n"
        "  --settings FILE    the settings store to use (default: a temporary file, in\n"
        "                     $TMPDIR, else /dev/shm when there is one)\n"
        "  --server HOST:PORT play over TCP against a room server (real time)\n"
        "  --clients N        with --server: the load client, N scrambled connections\n"
        "  --seconds T        load run length (default 10)\n"
        "  --probe-ms MS      load client keep-alive probe period (default 1000)\n"
        "  --help             this text\n"
        "\n"
        "Without arguments it plays a short demonstration (policy robot) and tells each\n"
        "hand.\n"
        "Exit status: 0 when every check held, 1 when one broke, 2 on bad arguments.\n");
}

bool ParseArgs(const int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            std::exit(0);
        } else if (arg == "--hands" && value(v)) {
            options.qwHands = std::strtoull(v, nullptr, 10);
            options.bHandsGiven = true;
        } else if (arg == "--seed" && value(v)) {
            options.lSeed = std::strtol(v, nullptr, 10);
        } else if (arg == "--classic") {
            options.bClassic = true;
        } else if (arg == "--json") {
            options.bJson = true;
        } else if (arg == "--verbose") {
            options.bVerbose = true;
        } else if (arg == "--show") {
            options.bShow = true;
        } else if (arg == "--policy" && value(v)) {
            if (!ParseSimPolicy(v, options.policy)) return false;
        } else if (arg == "--settings" && value(v)) {
            options.strSettings = v;
        } else if (arg == "--server" && value(v)) {
            options.strServer = v;
        } else if (arg == "--clients" && value(v)) {
            options.nClients = std::atoi(v);
        } else if (arg == "--seconds" && value(v)) {
            options.nSeconds = std::atoi(v);
        } else if (arg == "--probe-ms" && value(v)) {
            options.nProbeMs = std::atoi(v);
        } else {
            std::fprintf(stderr, "zevad-sim: unknown or incomplete argument %s (try --help)\n",
                         arg.c_str());
            return false;
        }
    }
    if (options.nClients < 0 || options.nClients > 20000 || options.nSeconds <= 0 ||
        options.nSeconds > 3600 || options.nProbeMs < 10) {
        std::fprintf(stderr, "zevad-sim: a count or time is out of range\n");
        return false;
    }
    return true;
}

// The room messages the table scene registers.
void AddTableCommands(GameSocket& socket) {
    const uint16_t kRoom[][2] = {{1, 100},   {1, 101},   {1, 102},   {4, 100},   {4, 101},
                                 {10, 100},  {101, 100}, {101, 101}, {101, 200}, {101, 300},
                                 {102, 501}, {102, 503}, {102, 504}, {102, 554}, {102, 601}};
    for (const auto& command : kRoom) socket.doAddCommand(command[0], command[1]);
    for (uint16_t sub = 100; sub <= 115; ++sub) socket.doAddCommand(MAIN_USER, sub);
    for (uint16_t sub = 1; sub <= 7; ++sub) socket.doAddCommand(MAIN_MATCH, sub);
    for (uint16_t sub = 100; sub <= 116; ++sub) {
        if (sub != 103) socket.doAddCommand(MAIN_GAME, sub);
    }
}

class SinkToClient : public ISocketEventSink {
public:
    explicit SinkToClient(SimTableClient& client) : m_Client(client) {}
    void onSocketBorken() override { m_bBroken = true; }
    bool onSocketEvent(uint16_t wMain, uint16_t wSub, const void*, const void* pData,
                       uint16_t wSize) override {
        m_Client.OnMessage(wMain, wSub, pData, wSize);
        return true;
    }
    bool m_bBroken = false;

private:
    SimTableClient& m_Client;
};

struct RunResult {
    SimStats stats;
    double fSeconds = 0;
    bool bStalled = false;
    bool bBroken = false;
};

// Offline: the driver with virtual time, 100 ms per step (the robot pulse).
RunResult RunOffline(const Options& options, const SimTableClient::HandFn& onHand,
                     const SimTableClient::HandFn& onNarrate) {
    base::Clock::UseManual(0, 1'700'000'000 + options.lSeed);
    srand48(options.lSeed);
    RunResult result;
    const auto start = std::chrono::steady_clock::now();
    CSingleManager manager(options.bClassic);
    SimTableClient client(options.policy, [&](uint16_t m, uint16_t s, const void* d, uint16_t n) {
        return manager.send_data(m, s, d, n);
    });
    client.SetHandReport(onHand);
    if (onNarrate) client.SetNarration(onNarrate);
    if (std::getenv("ZEVAD_SIM_TRACE") != nullptr) {
        client.SetTrace([](uint16_t m, uint16_t s) { std::fprintf(stderr, "%u/%u\n", m, s); });
    }
    SinkToClient sink(client);
    manager.setEventSink(&sink);
    if (manager.call_socket("127.0.0.1", 0) != 0 || !client.Logon(1, "")) {
        result.bBroken = true;
        return result;
    }
    constexpr uint64_t kStepMs = 100;
    constexpr uint64_t kStallMs = 600'000;  // ten virtual minutes without a message
    while (client.Stats().qwHands < options.qwHands) {
        manager.update(static_cast<float>(kStepMs) / 1000.0f);
        base::Clock::AdvanceMs(kStepMs);
        client.Poll(base::Clock::NowMs());
        if (base::Clock::NowMs() - client.LastProgressMs() > kStallMs) {
            result.bStalled = true;
            break;
        }
    }
    manager.close_socket();
    manager.setEventSink(nullptr);
    result.stats = client.Stats();
    result.fSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

bool SplitServer(const std::string& text, std::string& host, int& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    host = text.substr(0, colon);
    port = std::atoi(text.c_str() + colon + 1);
    return port > 0 && port < 65536 && !host.empty();
}

// Over TCP through GameSocket, real time, pumped as the table scene pumps it.
RunResult RunTcp(const Options& options, const std::string& host, const int port,
                 const SimTableClient::HandFn& onHand, const SimTableClient::HandFn& onNarrate) {
    RunResult result;
    const auto start = std::chrono::steady_clock::now();
    GameSocket socket;
    SimTableClient client(options.policy, [&](uint16_t m, uint16_t s, const void* d, uint16_t n) {
        return socket.send_data(m, s, d, n);
    });
    client.SetHandReport(onHand);
    if (onNarrate) client.SetNarration(onNarrate);
    SinkToClient sink(client);
    socket.setEventSink(&sink);
    AddTableCommands(socket);
    if (socket.call_socket(host.c_str(), port) < 0 ||
        !socket.doLoginIn("1", "0123456789abcdef0123456789abcdef", 0)) {
        result.bBroken = true;
        return result;
    }
    auto nowMs = [&] {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start)
                                         .count());
    };
    constexpr uint64_t kStallMs = 120'000;
    while (client.Stats().qwHands < options.qwHands && !sink.m_bBroken) {
        socket.doAction();
        client.Poll(nowMs());
        if (socket.getQueuedCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (nowMs() - client.LastProgressMs() > kStallMs) {
            result.bStalled = true;
            break;
        }
    }
    result.bBroken = sink.m_bBroken;
    socket.close_socket();
    result.stats = client.Stats();
    result.fSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

// Which checks broke, and how often (to standard error, beside any report format).
void ReportFaults(const SimStats& stats) {
    for (const auto& [check, count] : stats.faults) {
        std::fprintf(stderr, "zevad-sim: check failed in %llu hand%s: %s\n",
                     static_cast<unsigned long long>(count), count == 1 ? "" : "s", check.c_str());
    }
}

void Report(const Options& options, const RunResult& run, const char* mode) {
    ReportFaults(run.stats);
    const SimStats& s = run.stats;
    const double fHands = static_cast<double>(s.qwHands);
    const double fRate = run.fSeconds > 0 ? fHands / run.fSeconds : 0;
    const double fLandlord = s.qwHands ? 100.0 * s.qwLandlordWins / fHands : 0;
    const double fMultiple = s.qwHands ? static_cast<double>(s.qwMultipleSum) / fHands : 0;
    if (options.bJson) {
        std::printf(
            "{\"mode\":\"%s\",\"policy\":\"%s\",\"room\":\"%s\",\"seed\":%ld,\"hands\":%llu,"
            "\"seconds\":%.3f,\"hands_per_second\":%.1f,\"landlord_win_rate\":%.2f,"
            "\"springs\":%llu,\"average_multiple\":%.2f,\"player_coins\":%lld,"
            "\"player_wins\":%llu,\"broken_hands\":%llu,\"hand_mismatches\":%llu,\"stalled\":%s,"
            "\"connection_broken\":%s}\n",
            mode, SimPolicyName(options.policy), options.bClassic ? "classic" : "wild",
            options.lSeed, static_cast<unsigned long long>(s.qwHands), run.fSeconds, fRate,
            fLandlord, static_cast<unsigned long long>(s.qwSprings), fMultiple,
            static_cast<long long>(s.lPlayerCoins), static_cast<unsigned long long>(s.qwPlayerWins),
            static_cast<unsigned long long>(s.qwBroken),
            static_cast<unsigned long long>(s.qwHandMismatches), run.bStalled ? "true" : "false",
            run.bBroken ? "true" : "false");
        return;
    }
    std::printf("%s, %s room, policy %s, seed %ld\n", mode, options.bClassic ? "classic" : "wild",
                SimPolicyName(options.policy), options.lSeed);
    std::printf("  hands            %llu in %.3f s (%.1f hands/s)\n",
                static_cast<unsigned long long>(s.qwHands), run.fSeconds, fRate);
    std::printf("  landlord wins    %.2f %%\n", fLandlord);
    std::printf("  springs          %llu\n", static_cast<unsigned long long>(s.qwSprings));
    std::printf("  average multiple %.2f\n", fMultiple);
    std::printf("  player coins     %lld (%llu hands won)\n",
                static_cast<long long>(s.lPlayerCoins),
                static_cast<unsigned long long>(s.qwPlayerWins));
    std::printf("  broken checks    %llu%s%s\n", static_cast<unsigned long long>(s.qwBroken),
                s.strFirstFault.empty() ? "" : " - first: ", s.strFirstFault.c_str());
    std::printf("  hand mismatches  %llu\n", static_cast<unsigned long long>(s.qwHandMismatches));
    if (run.bStalled) std::printf("  STALLED: the table stopped sending\n");
    if (run.bBroken) std::printf("  the connection broke\n");
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const bool bDemo = argc == 1;
    if (!ParseArgs(argc, argv, options)) return 2;
    if (!options.bHandsGiven) options.qwHands = bDemo ? 3 : 1000;
    if (bDemo) {
        // The demonstration: the player's chair plays like a robot, and each hand is told.
        options.bVerbose = options.bShow = true;
        options.policy = SimPolicy::Robot;
    }

    // The settings store: the file given, or a temporary one removed at the end. The store is
    // written durably after every hand (one write and fsync): the temporary one goes to a
    // memory folder where there is one.
    std::unique_ptr<base::TemporaryFile> pTemp;
    if (options.strSettings.empty()) {
        pTemp = std::make_unique<base::TemporaryFile>("zevad-sim-settings-");
        if (pTemp->Path().empty()) {
            std::fprintf(stderr, "zevad-sim: no settings store: %s\n", pTemp->Error().c_str());
            return 1;
        }
        pTemp->RemoveOnSignal();
        options.strSettings = pTemp->Path();
    } else if (const std::string problem = base::SettingsStore::CheckPath(options.strSettings);
               !problem.empty()) {
        std::fprintf(stderr, "zevad-sim: --settings %s: %s\n", options.strSettings.c_str(),
                     problem.c_str());
        return 2;
    }
    base::SettingsStore::SetSharedPath(options.strSettings);

    const SimTableClient::HandFn onHand = [&](const std::string& line) {
        if (options.bVerbose && !options.bJson) std::printf("%s\n\n", line.c_str());
    };
    SimTableClient::HandFn onNarrate;
    if (options.bShow && !options.bJson)
        onNarrate = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
    int nExit = 0;
    if (!options.strServer.empty()) {
        std::string host;
        int port = 0;
        if (!SplitServer(options.strServer, host, port)) {
            std::fprintf(stderr, "zevad-sim: --server wants HOST:PORT\n");
            return 2;
        }
        if (options.nClients > 0) {
            LoadOptions load;
            load.strHost = host;
            load.nPort = port;
            load.nClients = options.nClients;
            load.nSeconds = options.nSeconds;
            load.nProbeMs = options.nProbeMs;
            const LoadResult r = RunLoad(load);
            const char* fmt =
                options.bJson ? "{\"clients\":%d,\"connected\":%d,\"broken\":%d,\"hands\":%llu,"
                                "\"broken_hands\":%llu,\"probes\":%llu,\"server_keepalives\":%llu,"
                                "\"rtt_p50_ms\":%.3f,\"rtt_p90_ms\":%.3f,\"rtt_p99_ms\":%.3f,"
                                "\"rtt_max_ms\":%.3f}\n"
                              : "load: %d clients, %d connected, %d broken, %llu hands (%llu "
                                "broken), %llu probes, %llu server keep-alives answered\n"
                                "keep-alive round trip: p50 %.3f ms, p90 %.3f ms, p99 %.3f ms, "
                                "max %.3f ms\n";
            std::printf(fmt, options.nClients, r.nConnected, r.nBroken,
                        static_cast<unsigned long long>(r.stats.qwHands),
                        static_cast<unsigned long long>(r.stats.qwBroken),
                        static_cast<unsigned long long>(r.qwProbes),
                        static_cast<unsigned long long>(r.qwServerKeepAlives), r.fP50Ms, r.fP90Ms,
                        r.fP99Ms, r.fMaxMs);
            ReportFaults(r.stats);
            for (const auto& [why, count] : r.breaks) {
                std::fprintf(stderr, "zevad-sim: %d connection%s broke: %s\n", count,
                             count == 1 ? "" : "s", why.c_str());
            }
            if (r.bAllBroken)
                std::fprintf(stderr, "zevad-sim: every connection broke; the load ended early\n");
            nExit = (r.stats.qwBroken != 0 || r.nBroken != 0 || r.nConnected == 0) ? 1 : 0;
        } else {
            const RunResult run = RunTcp(options, host, port, onHand, onNarrate);
            Report(options, run, "tcp");
            nExit = (run.stats.qwBroken != 0 || run.bStalled || run.bBroken) ? 1 : 0;
        }
    } else {
        const RunResult run = RunOffline(options, onHand, onNarrate);
        Report(options, run, bDemo ? "demonstration" : "offline");
        nExit = (run.stats.qwBroken != 0 || run.bStalled || run.bBroken) ? 1 : 0;
    }
    base::SettingsStore& store = base::SettingsStore::Shared();
    if (!store.Flush()) {
        std::fprintf(stderr, "zevad-sim: the scores could not be saved: %s\n",
                     store.LastError().c_str());
        if (nExit == 0) nExit = 1;
    }
    return nExit;
}
