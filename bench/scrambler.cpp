// Throughput of the packet scrambler, both directions, by packet size.

#include <benchmark/benchmark.h>

#include <vector>

#include "Network/CPacketScrambler.h"

namespace {

// Both benchmarks keep one client-side scrambler and one buffer alive for the whole run, so each
// call starts from whatever the call before it left behind. Only the calls in the loop are timed;
// the rate counts wSize bytes per pass and leaves out the slack.
constexpr uint16_t kBufferSize = SOCKET_PACKET_SIZE + SCRAMBLE_SLACK;

void BM_Encrypt(benchmark::State& state) {
    const auto wSize = static_cast<uint16_t>(state.range(0));
    CPacketScrambler client(CPacketScrambler::Side::Client);
    std::vector<uint8_t> buffer(kBufferSize, 0x5A);
    // The result is dropped and the time not counted, since timing starts with the loop.
    client.EncryptBuffer(buffer.data(), 64, kBufferSize);  // past the first packet
    for (auto _ : state) {
        benchmark::DoNotOptimize(client.EncryptBuffer(buffer.data(), wSize, kBufferSize));
        // Makes the compiler treat the buffer as read here, so its writes cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * wSize);
}

void BM_Crevasse(benchmark::State& state) {
    const auto wSize = static_cast<uint16_t>(state.range(0));
    CPacketScrambler client(CPacketScrambler::Side::Client);
    std::vector<uint8_t> buffer(kBufferSize, 0xA5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(client.CrevasseBuffer(buffer.data(), wSize, kBufferSize));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * wSize);
}

// 8191 sits beside 8192 to compare an odd length with an even one.
BENCHMARK(BM_Encrypt)->Arg(64)->Arg(1024)->Arg(8191)->Arg(8192);
BENCHMARK(BM_Crevasse)->Arg(64)->Arg(1024)->Arg(8191)->Arg(8192);

}  // namespace

BENCHMARK_MAIN();
