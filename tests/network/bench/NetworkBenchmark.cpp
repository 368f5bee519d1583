// The largest network a converter serves: 250 wired nodes and 32 wireless nodes, 20 variables each.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "i18n/MessageTable.h"
#include "network/NetworkChecker.h"
#include "network/NetworkDocument.h"

namespace {

std::vector<cardenor::TNodo> largeNetwork() {
    // Texts copied from strings (GCC 12 warns falsely on assigning literals here at -O2).
    const std::string manId = "0x2C2D", one = "1", seven = "7", keyByte = "0xA5";
    std::vector<cardenor::TNodo> nodes;
    int reg = 1;
    for (int i = 0; i < 282; ++i) {
        cardenor::TNodo n;
        n.Enable = 1;
        n.Description = "Meter " + std::to_string(i);
        n.MBus_Type = i < 250 ? 1 : 0;
        n.Node_Pri = i % 251;
        n.Node_Sec = 10000000 + i;
        n.Node_ID_Type = i % 2;
        n.Node_State = reg++;
        n.Ident_Num = reg++;
        n.MSD_Length = 1;
        if (n.MBus_Type == 0) {
            n.wMBus_ManID = manId;
            n.wMBus_Add = std::to_string(12345600 + i);
            n.wMBus_Ver = one;
            n.wMBus_DevType = seven;
            n.wMBus_En_Key = 1;
            for (auto& k : n.wMBus_Key) k = keyByte;
            n.RSSI = reg++;
        }
        for (int j = 0; j < 20; ++j) {
            cardenor::TVariabile v;
            v.Enable = true;
            v.Description = "Value " + std::to_string(j);
            v.Dimension = 2;
            v.Modbus_Register = reg;
            reg += 2;
            v.TP_Mod_Year = 1;
            v.Position = static_cast<std::uint16_t>(j + 1);
            n.Var_List.push_back(std::move(v));
        }
        nodes.push_back(std::move(n));
    }
    return nodes;
}

void BM_ReadAndWriteDocument(benchmark::State& state) {
    const auto nodes = largeNetwork();
    const auto file =
        std::filesystem::temp_directory_path() / ("cardenor-bench-" + std::to_string(::getpid()) + ".xml");
    if (!cardenor::WriteNetworkDocument(file, nodes, 7).empty()) state.SkipWithError("cannot write");
    for (auto _ : state) {
        auto read = cardenor::ReadNetworkDocument(file, 7);
        if (!read.ok() || read.nodes.size() != nodes.size()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(cardenor::WriteNetworkDocument(file, read.nodes, 7));
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_ReadAndWriteDocument)->Unit(benchmark::kMillisecond);

// The file halves on their own. Reading target: under 15 ms CPU.
void BM_ReadDocument(benchmark::State& state) {
    const auto nodes = largeNetwork();
    const auto file =
        std::filesystem::temp_directory_path() / ("cardenor-bench-read-" + std::to_string(::getpid()) + ".xml");
    if (!cardenor::WriteNetworkDocument(file, nodes, 7).empty()) state.SkipWithError("cannot write");
    for (auto _ : state) {
        auto read = cardenor::ReadNetworkDocument(file, 7);
        if (!read.ok() || read.nodes.size() != nodes.size()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(read);
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);

void BM_WriteDocument(benchmark::State& state) {
    const auto nodes = largeNetwork();
    const auto file =
        std::filesystem::temp_directory_path() / ("cardenor-bench-write-" + std::to_string(::getpid()) + ".xml");
    for (auto _ : state) benchmark::DoNotOptimize(cardenor::WriteNetworkDocument(file, nodes, 7));
    std::filesystem::remove(file);
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

// The two halves without the disk: parsing the text and building it.
void BM_ParseDocumentText(benchmark::State& state) {
    const auto text = cardenor::networkDocumentText(largeNetwork(), 7);
    for (auto _ : state) benchmark::DoNotOptimize(cardenor::parseNetworkDocument(text, 7));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDocumentText)->Unit(benchmark::kMillisecond);

// A document edited by hand: a declaration and a comment before the root. The reader takes it
// the same way; this keeps an eye on that.
void BM_ParseEditedDocumentText(benchmark::State& state) {
    const auto text = "<?xml version=\"1.0\"?><!-- edited -->" + cardenor::networkDocumentText(largeNetwork(), 7);
    for (auto _ : state) benchmark::DoNotOptimize(cardenor::parseNetworkDocument(text, 7));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseEditedDocumentText)->Unit(benchmark::kMillisecond);

void BM_BuildDocumentText(benchmark::State& state) {
    const auto nodes = largeNetwork();
    for (auto _ : state) benchmark::DoNotOptimize(cardenor::networkDocumentText(nodes, 7));
}
BENCHMARK(BM_BuildDocumentText)->Unit(benchmark::kMillisecond);

void BM_CheckRegistersWholeNetwork(benchmark::State& state) {
    const auto nodes = largeNetwork();
    cardenor::MessageTable messages;
    cardenor::NetworkChecker checker(messages, nodes, 7);
    for (auto _ : state) {
        // A free register: the search visits every node and variable.
        auto conflict = checker.Check_Registers(59000, 59001, 59100, true);
        if (conflict) state.SkipWithError("unexpected conflict");
        benchmark::DoNotOptimize(conflict);
    }
}
BENCHMARK(BM_CheckRegistersWholeNetwork)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
