// Simulator speed: the device's answer in-process, and a whole paced transaction over the pseudo-terminal
// compared with the time the same bytes need on a real line.
#include "device.h"
#include "pty_client.h"
#include "requests.h"
#include "sim_process.h"

#include <benchmark/benchmark.h>

namespace zenir::sim {
namespace {

using namespace test;

void BM_DeviceDisplayRead(benchmark::State& state) {
    const int model = static_cast<int>(state.range(0));
    Device d({.address = 1, .model = model});
    const Frame req = model == 9 ? read_input(1, 38, 121) : read_input(1, 39, model_info(model)->block_regs);
    for (auto _ : state)
        benchmark::DoNotOptimize(d.handle(req));
}
BENCHMARK(BM_DeviceDisplayRead)->Arg(1)->Arg(5)->Arg(9);

// One display read of model 1 (8-byte request, 37-byte reply) at the given speed; "wire_share" is the time
// the 45 characters need on the line divided by the time measured (1.0 = the sim adds nothing).
void BM_PacedTransaction(benchmark::State& state) {
    const auto baud = static_cast<unsigned>(state.range(0));
    SimProcess sim({"--model", "1", "--baud", std::to_string(baud)});
    PtyClient c(sim.port());
    const Frame req = read_input(1, 39, 16);
    std::size_t n = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (c.transact(req, 37).size() != 37) state.SkipWithError("short reply");
        ++n;
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double wire = static_cast<double>(n) * 45.0 * 11.0 / baud;
    state.counters["wire_share"] = took > 0 ? wire / took : 0.0;
}
BENCHMARK(BM_PacedTransaction)->Arg(19200)->Arg(115200)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zenir::sim

BENCHMARK_MAIN();
