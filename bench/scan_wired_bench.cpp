// A primary scan of all 251 addresses against the simulated converter, which answers at once,
// with the protocol's own timing (40 ms ticks, 500 ms before each request). The floor is the sum
// of the waits the protocol imposes: its pauses and one tick after every step but the last. The
// engine should add next to nothing to it.
//
//   bench_scan_wired [benchmark options] [LINE.json]   (default: data/sim/demo-line.json)
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

#include "converter-sim/ConverterSim.h"
#include "converter-sim/SimLineFile.h"
#include "scan/TMBusScanDecode.h"

namespace {

using namespace cardenor;

void primaryScan(benchmark::State& state, const sim::SimLine& line) {
    sim::ConverterSim converter(line);
    if (const std::string error = converter.start("127.0.0.1", 0); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    scan::ScanTransport transport;
    transport.converterPort = converter.port();
    const scan::ScanTiming timing;  // the protocol's
    scan::TMBusScanDecode worker(transport, timing);
    worker.setRunEvent(true);

    double floorSeconds = 0;
    std::size_t meters = 0;
    for (auto _ : state) {
        worker.clearSlaveList();
        const auto begin = std::chrono::steady_clock::now();
        worker.Start_Scan(scan::saPrimaryAddress, scan::shEthernet, "127.0.0.1", 2400, 1, false, false, 3, false, 0,
                          false, -1, nullptr);
        worker.waitForRunEnd(std::chrono::hours(1));
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
        state.SetIterationTime(elapsed.count());

        const auto statistics = worker.lastRunStatistics();
        const auto floor = statistics.paused + (statistics.steps - 1) * timing.busyTick;
        floorSeconds = std::chrono::duration<double>(floor).count();
        meters = worker.slaveList().size();
        state.counters["floor_s"] = floorSeconds;
        state.counters["measured_s"] = elapsed.count();
        state.counters["ratio"] = elapsed.count() / floorSeconds;
        state.counters["steps"] = static_cast<double>(statistics.steps);
    }
    state.counters["meters"] = static_cast<double>(meters);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::filesystem::path file =
        argc > 1 ? std::filesystem::path(argv[1])
                 : std::filesystem::path(CARDENOR_SOURCE_DIR) / "data" / "sim" / "demo-line.json";
    const auto parse = sim::loadSimLine(file);
    if (!parse.line) {
        std::cerr << parse.error << '\n';
        return 1;
    }
    benchmark::RegisterBenchmark("PrimaryScan251Addresses", primaryScan, *parse.line)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
