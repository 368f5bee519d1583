// Fuzzes the wired telegram decoder and the record parser with arbitrary bytes: as a frame, as a
// frame with its start bytes, stop byte and checksum made valid (its L fields and CI field stay as
// the fuzzer chose them, so the length and layout checks are exercised too), and as bare wired and
// wireless records in both byte orders.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "KeptTelegramCheck.h"
#include "mbusprotocol/RecordLabel.h"
#include "mbusprotocol/RecordParser.h"
#include "mbusprotocol/WiredTelegramDecoder.h"

namespace {

using namespace cardenor::scan;

void check(const std::vector<TVariable_MBus>& list, const RecordParseResult& result, std::size_t size) {
    if (result.stopIndex > size) __builtin_trap();
    if (result.manufacturerData.size() > size) __builtin_trap();
    for (const auto& var : list) {
        if (var.totdati.size() != 2 * static_cast<std::size_t>(var.nbyte)) __builtin_trap();
        if (var.DIFE.size() > 40 || var.VIFE.size() > 40) __builtin_trap();
        if (var.Real_Wireless_Var && var.FunctionFieldStr.empty()) __builtin_trap();
        // The label a user sees never carries a control character of the meter's.
        for (const char c : RecordLabel::text(var)) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
        }
    }
}

// A key for the frames that announce encryption: a wrong key must never give records.
const Aes128::Key kKey = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                          0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

// The decoder must accept exactly the frames that pass the checks, and say why it refuses one.
void decodeFrame(WiredTelegramDecoder& decoder, std::span<const std::uint8_t> frame, const Aes128::Key* key = nullptr) {
    std::vector<TSlave_MBus> slaves;
    const auto result = decoder.decode(frame, slaves, -1, key);
    const bool valid = WiredTelegramDecoder::checkLongFrame(frame) == LongFrameCheck::Valid;
    if (result.has_value() != valid) __builtin_trap();
    if (!result) {
        if (!slaves.empty() || WiredTelegramDecoder::checkMessage(frame).empty()) __builtin_trap();
        return;
    }
    if (slaves.size() != 1 || frame.size() > 261) __builtin_trap();
    if (result->stopOffset() > frame.size() - 2) __builtin_trap();
    check(slaves.front().List_Var, result->records, frame.size());
    checkKeptTelegram(slaves.front().Telegrams, frame);
    // Encrypted records are never read as they came: without a key (or undecrypted) none are shown.
    if (result->securityMode != 0 && !result->decrypted && !slaves.front().List_Var.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    static WiredTelegramDecoder decoder(",");
    static RecordParser wired(mtWired);
    static RecordParser wireless(mtWireless, ".");

    decodeFrame(decoder, input);

    if (size >= 9) {
        std::vector<std::uint8_t> frame(input.begin(), input.end());
        frame[0] = frame[3] = 0x68;
        frame.back() = 0x16;
        std::uint8_t sum = 0;
        for (std::size_t i = 4; i + 2 < frame.size(); ++i) sum = static_cast<std::uint8_t>(sum + frame[i]);
        frame[frame.size() - 2] = sum;
        decodeFrame(decoder, frame);
        decodeFrame(decoder, frame, &kKey);
    }

    for (RecordParser* parser : {&wired, &wireless}) {
        for (const ByteOrder order : {ByteOrder::LsbFirst, ByteOrder::MsbFirst}) {
            std::vector<TVariable_MBus> list;
            const auto result = parser->parse(input, list, order);
            check(list, result, size);
        }
    }
    return 0;
}
