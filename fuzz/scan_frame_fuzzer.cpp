// Fuzzes the wired telegram decoder and the record parser with arbitrary bytes: as a frame, as a
// frame with its framing and checksum made valid (so the header and records are always reached),
// and as bare wired and wireless records.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "scan/RecordParser.h"
#include "scan/WiredTelegramDecoder.h"

namespace {

using namespace cardenor::scan;

void check(const std::vector<TVariable_MBus>& list, const RecordParseResult& result, std::size_t size) {
    if (result.stopIndex > size) __builtin_trap();
    for (const auto& var : list) {
        if (var.totdati.size() != 2 * static_cast<std::size_t>(var.nbyte)) __builtin_trap();
        if (var.DIFE.size() > 40 || var.VIFE.size() > 40) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    static WiredTelegramDecoder decoder(",");
    static RecordParser wired(mtWired);
    static RecordParser wireless(mtWireless, ".");

    std::vector<TSlave_MBus> slaves;
    if (const auto result = decoder.decode(input, slaves)) check(slaves.front().List_Var, result->records, size);

    if (size >= 22) {
        std::vector<std::uint8_t> frame(input.begin(), input.end());
        frame[0] = frame[3] = 0x68;
        frame[2] = frame[1];
        frame.back() = 0x16;
        std::uint8_t sum = 0;
        for (std::size_t i = 4; i + 2 < frame.size(); ++i) sum = static_cast<std::uint8_t>(sum + frame[i]);
        frame[frame.size() - 2] = sum;
        slaves.clear();
        const auto result = decoder.decode(frame, slaves);
        if (!result) __builtin_trap();  // a frame that passes the checks must decode
        check(slaves.front().List_Var, result->records, frame.size());
    }

    for (RecordParser* parser : {&wired, &wireless}) {
        std::vector<TVariable_MBus> list;
        const auto result = parser->parse(input, list);
        check(list, result, size);
    }
    return 0;
}
