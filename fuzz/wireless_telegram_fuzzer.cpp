// Fuzzes the wireless telegram handler with arbitrary datagrams for each radio module: as
// received, and with the L field made to fit so that the layouts behind it are reached; without
// a key, and with the fixed key 000102..0F entered for the telegram's meter so that the mode 5
// and mode 7 paths run (the seeds are encrypted with it). Checks that a telegram shows values
// only when it was read, and that the meter list holds exactly the handled meter. The input is
// also read as a frame that may carry the CRCs of frame format A or B, as decode --wireless does.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "KeptTelegramCheck.h"
#include "mbusprotocol/WirelessDatagram.h"
#include "mbusprotocol/WirelessTelegramLayout.h"
#include "scan/WirelessFrameFormat.h"
#include "scan/WirelessTelegramHandler.h"

namespace {

using namespace cardenor::scan;

constexpr Aes128::Key kKey{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                           0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};

void checkLayout(std::span<const std::uint8_t> frame) {
    const WirelessTelegramLayout layout = WirelessTelegramLayout::read(frame);
    if (layout.frameEnd != frame.size()) __builtin_trap();
    if (layout.problem != WirelessUnreadable::None) return;
    if (layout.dataStart > frame.size() || layout.tplPosition >= frame.size()) __builtin_trap();
    if (layout.afl && layout.afl->macPosition + layout.afl->macLength > frame.size()) __builtin_trap();
}

void handle(std::span<const std::uint8_t> datagram, WirelessModule module, bool withKey) {
    WirelessSlaveList list;
    if (withKey && WirelessDatagram::lengthFits(datagram, module)) {
        const auto layout = WirelessTelegramLayout::read(WirelessDatagram::frame(datagram, module));
        if (layout.hasApplicationAddress) {
            list.presetKey({layout.application.manufacturer, layout.application.address, kKey});
        }
    }
    WirelessTelegramHandler handler(list);
    int progressCalls = 0;
    handler.setProgress([&](int index, const TSlave_wMBus&) {
        if (index != 0) __builtin_trap();
        ++progressCalls;
    });
    const WirelessTelegramResult result = handler.handle(datagram, module);
    if (!result.handled) {
        if (list.size() != 0 || progressCalls != 0 || result.reason == WirelessUnreadable::None) __builtin_trap();
        return;
    }
    if (result.index != 0 || list.size() != 1 || progressCalls != 1) __builtin_trap();
    const TSlave_wMBus meter = *list.meter(0);
    if (meter.Telegram_Count != 1) __builtin_trap();
    checkKeptTelegram(meter.Telegrams, WirelessDatagram::frame(datagram, module));
    if (meter.Cripted != !result.readable()) __builtin_trap();
    if (!result.readable()) {
        // Fail closed: nothing of an unreadable telegram is shown.
        if (!meter.List_Var.empty() || result.records) __builtin_trap();
        return;
    }
    if (!result.records) __builtin_trap();
    if (result.decrypted && !WirelessTelegramHandler::parsedCleanly(*result.records)) __builtin_trap();
    for (const TVariable_MBus& var : meter.List_Var) {
        if (var.totdati.size() != 2 * static_cast<std::size_t>(var.nbyte)) __builtin_trap();
    }
}

void checkFrameFormat(std::span<const std::uint8_t> bytes) {
    const auto frame = WirelessFrameFormat::recognise(bytes);
    if (!frame) return;
    if (frame->bytes.size() > bytes.size() || frame->bytes.empty()) __builtin_trap();
    if (frame->format == WirelessFrameFormat::Format::None && frame->bytes.size() != bytes.size()) __builtin_trap();
    if (frame->format == WirelessFrameFormat::Format::B && frame->bytes.size() != std::size_t{frame->bytes[0]} + 1) {
        __builtin_trap();
    }
    if (frame->badBlock == 0) handle(frame->bytes, WirelessModule::None, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    checkLayout(input);
    checkFrameFormat(input);
    for (const WirelessModule module : {WirelessModule::Telit, WirelessModule::RadioCrafts, WirelessModule::None}) {
        handle(input, module, false);
        const std::size_t trailing = WirelessDatagram::trailingBytes(module);
        if (size > trailing && size - trailing <= 256) {
            std::vector<std::uint8_t> fitted(input.begin(), input.end());
            fitted[0] = static_cast<std::uint8_t>(size - trailing - 1);
            handle(fitted, module, true);
        }
    }
    return 0;
}
