// Reading back a converter of 250 meters with 20 values each: the register map read from the
// simulator's Modbus TCP slave on 127.0.0.1, which publishes what its bank files configure.
// Counters: the requests one reading sends (the fewest the map allows) and the registers read.
#include <benchmark/benchmark.h>

#include "converter-sim/BankImage.h"
#include "converter-sim/ConverterRegisters.h"
#include "converter-sim/ModbusSlave.h"
#include "modbus/MapReader.h"

namespace {

using namespace cardenor;
constexpr int kNodes = 250;
constexpr int kVariables = 20;
constexpr int kType = 7;

// A long frame of meter `primary` with 20 volume records (32-bit) of different values.
std::vector<std::uint8_t> telegram(int primary) {
    std::vector<std::uint8_t> body = {0x08, static_cast<std::uint8_t>(primary),
                                      0x72, 0x78,
                                      0x56, 0x34,
                                      0x12, 0xA3,
                                      0x50, 0x01,
                                      0x07, 0x01,
                                      0x00, 0x00,
                                      0x00};
    for (int v = 0; v < kVariables; ++v) {
        const std::uint32_t value = static_cast<std::uint32_t>(primary * 1000 + v);
        body.insert(body.end(), {0x04, 0x13, static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                 static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)});
    }
    std::vector<std::uint8_t> frame;
    frame.reserve(body.size() + 6);
    const auto length = static_cast<std::uint8_t>(body.size());
    for (const std::uint8_t b : {std::uint8_t{0x68}, length, length, std::uint8_t{0x68}}) frame.push_back(b);
    std::uint8_t sum = 0;
    for (const auto b : body) {
        sum = static_cast<std::uint8_t>(sum + b);
        frame.push_back(b);
    }
    frame.push_back(sum);
    frame.push_back(0x16);
    return frame;
}

struct Converter {
    std::vector<TNodo> nodes;
    sim::ModbusSlave slave;
    std::string error;  // why the converter cannot be played

    Converter() {
        sim::SimLine line;
        int reg = 1;  // one running counter, as Save Conf. numbers them: the map is one run
        for (int n = 1; n <= kNodes; ++n) {
            TNodo node;
            node.Enable = 1;
            node.Description = "Meter " + std::to_string(n);
            node.Node_Pri = n;
            node.Node_Sec = 1;
            node.MBus_Type = 1;
            node.Var_List_Type = 1;
            node.Node_State = reg++;
            node.Ident_Num = reg;
            reg += 2;
            for (int v = 0; v < kVariables; ++v) {
                TVariabile var;
                var.Enable = true;
                var.Description = "Volume " + std::to_string(v + 1);
                var.Type_Of_Data = 2;
                var.Dimension = 2;
                var.Modbus_Register = reg;
                var.Position = static_cast<std::uint16_t>(v + 1);
                reg += 2;
                node.Var_List.push_back(var);
            }
            nodes.push_back(node);
            line.meters.push_back(sim::makeSimMeter(node.Description, n, "", {telegram(n)}));
        }
        // Such a network does not fit a converter's bank 2 (200000 bytes: 5000 variables take 31 +
        // 14 bytes each), so the simulator is given its image in memory, as it would read it.
        sim::BankImage image;
        for (const auto& node : nodes) {
            sim::ImageNode in;
            in.address = {0, 0, 0, static_cast<std::uint8_t>(node.Node_Pri)};
            in.nodeState = static_cast<std::uint16_t>(node.Node_State);
            in.identNumber = static_cast<std::uint16_t>(node.Ident_Num);
            in.varType = 1;
            for (const auto& var : node.Var_List) {
                sim::ImageVariable iv;
                iv.type = 2;
                iv.dataCode = 4;
                iv.reg = static_cast<std::uint16_t>(var.Modbus_Register);
                iv.position = var.Position;
                iv.registers = 2;
                in.variables.push_back(iv);
            }
            image.nodes.push_back(in);
        }
        const auto published = sim::converterRegisters(image, line);
        if (!published.notes.empty()) error = published.notes.front();
        for (const auto& [r, word] : published.words) slave.set(r, word);
        slave.startTcp();
    }
};

void BM_ReadBack250x20(benchmark::State& state) {
    static Converter converter;
    if (!converter.error.empty()) {
        state.SkipWithError(converter.error.c_str());
        return;
    }
    const auto blocks = modbus::readBlocks(converter.nodes, kType);
    modbus::ModbusTarget target;
    target.host = "127.0.0.1";
    target.port = converter.slave.port();
    modbus::ModbusLink link;
    if (!link.open(target).ok()) {
        state.SkipWithError("the simulator's Modbus slave is not reachable");
        return;
    }
    std::size_t requests = 0;
    std::string failure;
    for (auto _ : state) {
        const auto reading = modbus::readMap(link, blocks, modbus::WordOrder::LowFirst);
        requests = reading.requests;
        for (std::size_t i = 0; i < blocks.size() && failure.empty(); ++i)
            if (reading.blocks[i].asked && !reading.blocks[i].read)
                failure = "register " + std::to_string(blocks[i].first) +
                          " not read: " + modbus::errorText(reading.blocks[i].error);
        benchmark::DoNotOptimize(reading.blocks.data());
    }
    if (!failure.empty()) state.SkipWithError(failure.c_str());
    std::size_t registers = 0;
    for (const auto& b : blocks) registers += static_cast<std::size_t>(b.count);
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["planned"] = static_cast<double>(modbus::plannedRequests(blocks));
    state.counters["blocks"] = static_cast<double>(blocks.size());
    state.counters["registers"] = static_cast<double>(registers);
}
BENCHMARK(BM_ReadBack250x20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
