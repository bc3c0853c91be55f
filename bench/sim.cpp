// Offline hands per second through the single-game driver, the player's chair on trustee,
// as zevad-sim plays them: virtual time in steps of 100 ms, one settings write per hand.
// Arg 0: the settings store on a memory file system; arg 1: on the disk of the temp folder.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Base/Clock.h"
#include "Base/SettingsStore.h"
#include "Server/CSingleManager.h"
#include "SimTableClient.h"

namespace {

void BM_OfflineHands(benchmark::State& state) {
    const bool bDisk = state.range(0) != 0;
    const char* const pszDir = !bDisk && access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string strPath = std::string(pszDir) + "/zevad-bench-sim-XXXXXX";
    const int fd = mkstemp(strPath.data());
    if (fd >= 0) close(fd);
    base::SettingsStore::SetSharedPath(strPath);
    base::Clock::UseManual(0, 1'700'000'000);
    srand48(1);
    {
        CSingleManager manager(false);
        SimTableClient client(SimPolicy::Trustee,
                              [&](uint16_t m, uint16_t s, const void* d, uint16_t n) {
                                  return manager.send_data(m, s, d, n);
                              });
        SimClientSink sink(client);
        manager.setEventSink(&sink);
        if (manager.call_socket("127.0.0.1", 0) != 0 || !client.Logon(1, "")) {
            state.SkipWithError("logon refused");
            return;
        }
        for (auto _ : state) {
            const uint64_t qwTarget = client.Stats().qwHands + 1;
            while (client.Stats().qwHands < qwTarget) {
                manager.update(0.1f);
                base::Clock::AdvanceMs(100);
                client.Poll(base::Clock::NowMs());
            }
        }
        if (client.Stats().qwBroken != 0) state.SkipWithError(client.Stats().strFirstFault.c_str());
        state.counters["hands_per_second"] = benchmark::Counter(
            static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        manager.close_socket();
        manager.setEventSink(nullptr);
    }
    base::Clock::UseReal();
    std::remove(strPath.c_str());
    std::remove((strPath + ".corrupt").c_str());  // the empty file it started from
}

BENCHMARK(BM_OfflineHands)->Arg(0)->Arg(1)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
