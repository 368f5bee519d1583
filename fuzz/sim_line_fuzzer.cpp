// Fuzzes the converter simulator with arbitrary bytes: as a line file (JSON), and as datagrams
// from a scanner to the simulated converter (its analyzer-mode commands and M-Bus frames).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "converter-sim/ConverterProtocol.h"
#include "converter-sim/SimLineFile.h"
#include "mbusprotocol/WiredTelegramDecoder.h"

namespace {

using namespace cardenor::sim;

// Two meters with a short telegram each, sharing the first identification digits.
SimLine fallbackLine() {
    const std::vector<std::uint8_t> telegram = {0x68, 0x15, 0x15, 0x68, 0x08, 0x01, 0x72, 0x78, 0x56,
                                                0x34, 0x12, 0xA3, 0x50, 0x01, 0x07, 0x01, 0x00, 0x00,
                                                0x00, 0x04, 0x13, 0x01, 0x00, 0x00, 0x00, 0x00, 0x16};
    SimLine line;
    line.meters.push_back(makeSimMeter("a", 1, "12345678", {telegram}));
    line.meters.push_back(makeSimMeter("b", 2, "12345679", {telegram, telegram}));
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SimLineParse parse = parseSimLine(text);
    if (parse.line) {
        for (const SimMeter& meter : parse.line->meters) {
            if (meter.telegrams.empty()) __builtin_trap();
            for (const auto& telegram : meter.telegrams) {
                if (cardenor::scan::WiredTelegramDecoder::checkLongFrame(telegram) !=
                    cardenor::scan::LongFrameCheck::Valid) {
                    __builtin_trap();  // a loaded line only holds telegrams a scanner accepts
                }
            }
        }
    } else if (parse.error.empty()) {
        __builtin_trap();  // a refused file always says why
    }

    // The same bytes as datagrams: each chunk starts with its length byte.
    ConverterProtocol converter(parse.line ? *parse.line : fallbackLine());
    std::string log;
    const std::uint8_t enable[] = {'T', 'a', 'r', 'v', 'i', 'x', '_', 'E', 'n', 'a', 'b', 'l', 'e', '_',
                                   'A', 'n', 'a', 'l', 'y', 'z', 'e', 'r', '_', 'M', 'o', 'd', 'e'};
    converter.onDatagram(enable, log);
    std::span<const std::uint8_t> rest(data, size);
    while (!rest.empty()) {
        const std::size_t length = std::min<std::size_t>(rest[0], rest.size() - 1);
        converter.onDatagram(rest.subspan(1, length), log);
        rest = rest.subspan(1 + length);
    }
    return 0;
}
