// Fuzzes the simulator's readers of network images ("bank2.bin") and parameter banks ("bank1.bin",
// its key table) with arbitrary bytes, and what it publishes from an image it accepts.
#include <cstddef>
#include <cstdint>
#include <span>

#include "converter-sim/BankImage.h"
#include "converter-sim/ConverterRegisters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parameters = cardenor::sim::parseParameterBank(std::span<const std::uint8_t>(data, size));
    if (!parameters.bank && parameters.error.empty()) __builtin_trap();  // a refused bank always says why
    if (parameters.bank && parameters.bank->keys.size() > 32) __builtin_trap();
    const auto parse = cardenor::sim::parseNetworkImage(std::span<const std::uint8_t>(data, size));
    if (!parse.image) {
        if (parse.error.empty()) __builtin_trap();  // a refused image always says why
        return 0;
    }
    for (const auto& node : parse.image->nodes)
        for (const auto& var : node.variables)
            if (var.registers > 255) __builtin_trap();  // the map's count is one byte
    // An empty line: every node is reported missing, nothing is read outside the image.
    const auto published = cardenor::sim::converterRegisters(*parse.image, {});
    if (published.notes.size() < parse.image->nodes.size()) __builtin_trap();
    return 0;
}
