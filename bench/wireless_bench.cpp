// Wireless telegrams handled per second on one core: the telegram handler with its meter list,
// as the UDP listener runs it during reception (framing, meter lookup, decryption, records,
// the meter copy for the progress call). Half the telegrams are mode 5 behind a short extended
// link layer (decrypted here), half unencrypted; a second run uses mode 7.
//
//   bench_wireless [benchmark options]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "mbusprotocol/WirelessTelegramBuilder.h"
#include "scan/WirelessTelegramHandler.h"

namespace {

using namespace cardenor::scan;

constexpr int kMeters = 64;
const Aes128::Key kKey{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
// Volume, date-time, error flags, flow temperature, power: a heat meter's usual telegram.
const std::vector<std::uint8_t> kRecords{0x0C, 0x14, 0x27, 0x04, 0x85, 0x02, 0x04, 0x6D, 0x32,
                                         0x37, 0x1F, 0x15, 0x02, 0xFD, 0x17, 0x00, 0x00, 0x02,
                                         0x5A, 0x4D, 0x02, 0x04, 0x2B, 0x10, 0x27, 0x00, 0x00};

void handleTelegrams(benchmark::State& state, bool mode7) {
    WirelessSlaveList list;
    std::vector<std::vector<std::uint8_t>> datagrams;
    for (int i = 0; i < kMeters; ++i) {
        const WirelessAddress meter{0x1593, 0x10000000u + static_cast<std::uint32_t>(i), 0x33, 0x03};
        WirelessTelegramBuilder builder = WirelessTelegramBuilder().link(meter).records(kRecords);
        if (i % 2 == 0) {
            builder.shortHeader(static_cast<std::uint8_t>(i));
        } else if (mode7) {
            WirelessTelegramBuilder::Mode7Options options;
            options.messageCounter = static_cast<std::uint32_t>(i);
            builder.shortEll(0x20, static_cast<std::uint8_t>(i))
                .shortHeader(static_cast<std::uint8_t>(i))
                .mode7(kKey, options);
            list.presetKey({meter.manufacturer, meter.address, kKey});
        } else {
            builder.shortEll(0x20, static_cast<std::uint8_t>(i)).shortHeader(static_cast<std::uint8_t>(i)).mode5(kKey);
            list.presetKey({meter.manufacturer, meter.address, kKey});
        }
        datagrams.push_back(builder.datagram(WirelessModule::Telit, 0x50));
    }
    WirelessTelegramHandler handler(list, ".");
    std::int64_t variables = 0;
    handler.setProgress(
        [&](int, const TSlave_wMBus& meter) { variables += static_cast<std::int64_t>(meter.List_Var.size()); });
    std::int64_t unreadable = 0;
    for (auto _ : state) {
        for (const auto& datagram : datagrams) {
            const WirelessTelegramResult result = handler.handle(datagram, WirelessModule::Telit);
            unreadable += result.readable() ? 0 : 1;
        }
    }
    if (unreadable != 0) state.SkipWithError("a telegram was not readable");
    benchmark::DoNotOptimize(variables);
    state.counters["telegrams"] =
        benchmark::Counter(static_cast<double>(datagrams.size() * state.iterations()), benchmark::Counter::kIsRate);
}

void BM_HalfMode5(benchmark::State& state) { handleTelegrams(state, false); }
void BM_HalfMode7(benchmark::State& state) { handleTelegrams(state, true); }

BENCHMARK(BM_HalfMode5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HalfMode7)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
