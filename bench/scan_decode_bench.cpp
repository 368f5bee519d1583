// Decoding speed of wired long frames: header, every record and its value text.
//
//   bench_scan_decode [benchmark options] [FOLDER]
//
// FOLDER holds frames as hex text, one frame per .hex file (default: the wired corpus).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/HexText.h"
#include "mbusprotocol/WiredTelegramDecoder.h"

namespace {

using namespace cardenor::scan;


std::vector<std::vector<std::uint8_t>> loadFrames(const std::filesystem::path& folder) {
    std::vector<std::vector<std::uint8_t>> frames;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".hex") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::vector<std::uint8_t> bytes;
        const bool ok = cardenor::parseHexText(text.str(), bytes).empty();
        if (ok && WiredTelegramDecoder::checkLongFrame(bytes) == LongFrameCheck::Valid) {
            frames.push_back(std::move(bytes));
        }
    }
    return frames;
}

void decodeFrames(benchmark::State& state, const std::vector<std::vector<std::uint8_t>>& frames) {
    WiredTelegramDecoder decoder(".");
    std::vector<TSlave_MBus> slaves;
    std::int64_t records = 0;
    for (auto _ : state) {
        for (const auto& frame : frames) {
            slaves.clear();
            decoder.decode(frame, slaves);
            records += static_cast<std::int64_t>(slaves.front().List_Var.size());
            benchmark::DoNotOptimize(slaves.front().List_Var.back().ValueStr.data());
        }
    }
    state.counters["records"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames.size() * state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::filesystem::path folder =
        argc > 1 ? std::filesystem::path(argv[1])
                 : std::filesystem::path(CARDENOR_SOURCE_DIR) / "tests" / "data" / "corpus" / "wired";
    std::vector<std::vector<std::uint8_t>> frames;
    try {
        frames = loadFrames(folder);
    } catch (const std::filesystem::filesystem_error& error) {
        std::cerr << "bench_scan_decode: " << error.what() << '\n';
        return 2;
    }
    // Frames without records would leave nothing to measure.
    std::erase_if(frames, [](const auto& frame) {
        std::vector<TSlave_MBus> slaves;
        WiredTelegramDecoder decoder;
        decoder.decode(frame, slaves);
        return slaves.front().List_Var.empty();
    });
    if (frames.empty()) {
        std::cerr << "bench_scan_decode: no decodable long frames with records in " << folder << '\n';
        return 2;
    }
    benchmark::RegisterBenchmark("DecodeWiredFrames",
                                 [&frames](benchmark::State& state) { decodeFrames(state, frames); });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
