// cardenor-cli decode --wireless: decodes one wireless M-Bus datagram as the converter forwards
// it (or a raw telegram), decrypting it with the meter's key when one is given.
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "CommandHelp.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "RecordOutput.h"
#include "WirelessOutput.h"
#include "common/HexText.h"
#include "mbusprotocol/Aes128.h"
#include "mbusprotocol/Trova_Man.h"
#include "mbusprotocol/WirelessDatagram.h"
#include "mbusprotocol/WirelessModule.h"
#include "mbusprotocol/WirelessTelegramLayout.h"
#include "scan/WirelessFrameFormat.h"
#include "scan/WirelessTelegramHandler.h"

namespace cardenor::cli {

namespace {

using scan::TSlave_wMBus;
using scan::WirelessDatagram;
using scan::WirelessFrameFormat;
using scan::WirelessModule;
using scan::WirelessTelegramResult;
using scan::WirelessUnreadable;

// The decode reports four outcomes. A telegram whose records stop early gets kExitPartial rather
// than kExitReadable, so a script can tell it apart from a full read.
constexpr int kExitReadable = exit_status::kDone;
constexpr int kExitBadArguments = exit_status::kUsage;
constexpr int kExitNotReadable = exit_status::kRefused;
constexpr int kExitPartial = exit_status::kPartial;

// Every argument error is written to stderr with the command prefix and yields the usage status,
// so callers can return its result directly.
int badArgument(const std::string& text) {
    std::cerr << "cardenor-cli decode --wireless: " << text << '\n';
    return kExitBadArguments;
}

// On an unknown name the module is left as it was and false is returned; the caller then refuses
// the whole command.
bool parseModule(const std::string& text, WirelessModule& module) {
    const auto named = scan::wirelessModuleNamed(text);
    if (named) module = *named;
    return named.has_value();
}

// This is true only when records were decoded and the parser did not end them cleanly. A result
// without records, such as an unreadable telegram, is never counted as cut short.
bool cutShort(const WirelessTelegramResult& result) {
    return result.records && !scan::WirelessTelegramHandler::parsedCleanly(*result.records);
}

// The datagram as read: the module whose bytes follow the frame, and the frame without CRCs.
struct Reading {
    // None stands for a bare frame with no module bytes after it.
    WirelessModule module = WirelessModule::None;
    // For a module whose L field counts its trailer, this stays a value-initialised Frame, because
    // no CRCs are looked for.
    WirelessFrameFormat::Frame frame;
    std::vector<std::uint8_t> datagram;  // the frame without CRCs followed by the module's bytes
};

// Reads the datagram as one of the module's: its trailing bytes split off, the rest a frame
// with or without CRCs. A module that counts its bytes in the L field (RadioCrafts) forwards no
// CRCs, so its datagram is taken as it is.
std::optional<Reading> readAs(const std::vector<std::uint8_t>& datagram, WirelessModule module) {
    // These modules forward no CRCs, so the only check is that the L field matches the datagram's
    // length; frame recognition is skipped.
    if (scan::wirelessModuleInfo(module).lFieldCountsTrailer) {
        if (!WirelessDatagram::lengthFits(datagram, module)) return std::nullopt;
        return Reading{module, {}, datagram};
    }
    // The trailer is split off the end. A datagram no longer than the trailer is refused before
    // recognise sees it, so recognise never gets an empty frame.
    const std::size_t trailing = WirelessDatagram::trailingBytes(module);
    if (datagram.size() <= trailing) return std::nullopt;
    const std::span<const std::uint8_t> all(datagram);
    // recognise sees only the frame part and decides between a bare frame and format A with CRCs.
    // It yields nothing when the length fits neither.
    auto frame = WirelessFrameFormat::recognise(all.first(datagram.size() - trailing));
    if (!frame) return std::nullopt;
    Reading reading{module, std::move(*frame), {}};
    // The datagram is rebuilt as the CRC-free frame followed by the untouched trailer. The handler
    // therefore gets the same layout whichever frame format came in. For example, a 47-byte Telit
    // datagram with L 0x2C keeps its last 2 bytes, and the 45 before them go to recognise.
    reading.datagram = reading.frame.bytes;
    reading.datagram.insert(reading.datagram.end(), datagram.end() - static_cast<std::ptrdiff_t>(trailing),
                            datagram.end());
    return reading;
}

// Without --module: a bare frame (L + 1 bytes, or a frame format A with its CRCs), else a Telit
// datagram (L + 3 bytes, or format A and 2 bytes).
std::optional<Reading> readDatagram(const std::vector<std::uint8_t>& datagram, std::optional<WirelessModule> module) {
    // With --module given, only that reading is tried and its failure is final.
    if (module) return readAs(datagram, *module);
    // The bare reading is tried first and wins whenever it succeeds. Telit is the fallback.
    if (auto bare = readAs(datagram, WirelessModule::None)) return bare;
    return readAs(datagram, WirelessModule::Telit);
}

// Builds the parenthesised detail appended to the wrong-length message. An empty datagram has no L
// field, so nothing is added.
std::string lengthProblem(const std::vector<std::uint8_t>& datagram, std::optional<WirelessModule> module) {
    if (datagram.empty()) return "";
    const std::uint8_t lField = datagram[0];
    std::string text = " (L field " + hexDigits(lField, 2) + " announces ";
    if (module) {
        text += std::to_string(WirelessDatagram::expectedLength(lField, *module)) + " bytes with module " +
                std::string(WirelessDatagram::moduleName(*module)) + ", ";
    } else {
        text += std::to_string(WirelessDatagram::expectedLength(lField, WirelessModule::None)) +
                " bytes for a bare frame, " +
                std::to_string(WirelessDatagram::expectedLength(lField, WirelessModule::Telit)) +
                " for a Telit datagram";
        // lengthWithCrcA gives 0 when no format A length exists for this L field; the alternative
        // is then left out of the text.
        if (const std::size_t withCrc = WirelessFrameFormat::lengthWithCrcA(lField); withCrc > 0) {
            text += " or " + std::to_string(withCrc) + " with the CRCs of frame format A";
        }
        text += "; ";
    }
    return text + "the datagram has " + std::to_string(datagram.size()) + ")";
}

// The reason is passed only for an unreadable result and the stop text only when the records were
// cut short. Both, and the format name for Format::None, go out as empty views.
void printJson(std::ostream& out, const TSlave_wMBus& m, const WirelessTelegramResult& result,
               WirelessFrameFormat::Format format) {
    printWirelessMeterJson(
        out, m, result.rssi, result.readable() ? WirelessUnreadable::None : result.reason,
        cutShort(result) ? stopText(result.records->stop) : std::string_view(),
        format == WirelessFrameFormat::Format::None ? std::string_view() : WirelessFrameFormat::name(format));
    out << '\n';
}

// bytes is the datagram's size as given, before any CRCs were removed.
void printText(std::ostream& out, std::size_t bytes, const Reading& reading, const TSlave_wMBus& m,
               const WirelessTelegramResult& result) {
    out << "Wireless telegram (" << bytes << " bytes, module " << WirelessDatagram::moduleName(reading.module);
    if (reading.frame.format != WirelessFrameFormat::Format::None) {
        out << ", frame format " << WirelessFrameFormat::name(reading.frame.format) << ", CRCs checked and removed";
    }
    out << ")\n"
        << "  C field:           " << hexDigits(m.Message_Type, 2) << '\n'
        << "  Link layer:        "
        << wirelessAddressText(m.LLA_Manu_str, m.LLA_Address, m.LLA_Version, m.LLA_DeviceType) << '\n'
        << "  Application layer: "
        << wirelessAddressText(m.ALA_Manu_str, m.ALA_Address, m.ALA_Version, m.ALA_DeviceType) << '\n'
        << "  RSSI:              " << (result.rssi ? std::to_string(*result.rssi) + " dBm" : "-") << '\n';
    // The header lines above are printed even for an unreadable telegram. This path returns before
    // result.records is touched.
    if (!result.readable()) {
        out << "  Readable:          no (" << scan::unreadableText(result.reason) << ")\n";
        return;
    }
    // Idle fillers stand in the meter's list as placeholders; the text shows only real records.
    std::vector<scan::TVariable_MBus> records;
    for (const auto& var : m.List_Var) {
        if (var.Real_Wireless_Var) records.push_back(var);
    }
    // This relies on a readable result carrying records. The filler count cannot underflow,
    // because records holds a subset of List_Var.
    out << "  Readable:          " << (result.decrypted ? "yes, decrypted with the key" : "yes") << '\n'
        << "  Records:           " << records.size() << " (" << m.List_Var.size() - records.size()
        << " idle fillers; ended by " << stopText(result.records->stop) << ")\n";
    printRecordsText(out, records);
}

}  // namespace

// Parses the options, the key and the hex datagram, then reads the datagram as a frame. It presets
// the key for the meter named in the telegram and runs the wireless handler once. It prints the
// meter as text or JSON and maps the result to an exit status.
int cmdDecodeWireless(CliArgs& args) {
    std::string moduleText, keyText, error;
    std::optional<WirelessModule> module;
    // takeValueOption returns false both when the option is absent and when it is malformed; only
    // error tells these apart, hence the check after it.
    if (takeValueOption(args.args, "--module", moduleText, error)) {
        module.emplace();
        if (!parseModule(moduleText, *module)) {
            return badArgument("--module: expected telit, radiocrafts or none, not '" + moduleText + "'");
        }
    }
    if (!error.empty()) return badArgument(error);
    const bool hasKey = takeValueOption(args.args, "--key", keyText, error);
    if (!error.empty()) return badArgument(error);
    const bool json = takeFlag(args.args, "--json");
    // After the known options are taken, any argument still starting with "--" is unknown. Other
    // arguments are left to be read as hex.
    for (const std::string& arg : args.args) {
        if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') return badArgument("unknown option '" + arg + "'");
    }
    std::optional<scan::Aes128::Key> key;
    if (hasKey) {
        std::vector<std::uint8_t> bytes;
        // The key is a secret: the message does not repeat it.
        if (!parseHexText(keyText, bytes).empty() || bytes.size() != 16) {
            scan::Aes128::wipe(bytes);
            return badArgument("--key: expected 32 hexadecimal digits (16 bytes)");
        }
        key.emplace();
        std::copy(bytes.begin(), bytes.end(), key->begin());
        scan::Aes128::wipe(bytes);
        // Once the bytes are in key, the hex text is overwritten in place, leaving key as the only
        // copy.
        scan::Aes128::wipe({reinterpret_cast<std::uint8_t*>(keyText.data()), keyText.size()});
    }
    // The remaining arguments are joined with spaces so the hex may be split over several
    // arguments. If only whitespace remains, no datagram was given and usage is shown.
    std::string joined;
    for (const std::string& arg : args.args) joined += arg + ' ';
    if (joined.find_first_not_of(" \t\r\n") == std::string::npos) {
        printCommandUsage(std::cerr, *findCommandHelp("decode", "--wireless"));
        return kExitBadArguments;
    }
    std::vector<std::uint8_t> datagram;
    if (const std::string hexError = parseHexText(joined, datagram); !hexError.empty()) {
        return badArgument("HEX: " + hexError);
    }

    const std::optional<Reading> reading = readDatagram(datagram, module);
    if (!reading) {
        // From here on, every exit path wipes the parsed key before returning.
        if (key) scan::Aes128::wipe(*key);
        std::cerr << "cardenor-cli decode --wireless: telegram refused: "
                  << scan::unreadableText(WirelessUnreadable::WrongLength) << lengthProblem(datagram, module) << '\n';
        return kExitNotReadable;
    }
    // A non-zero badBlock names the block whose CRC failed. The telegram is refused before the key
    // is used.
    if (reading->frame.badBlock != 0) {
        // Wrong CRCs say the telegram was not received as sent: nothing in it can be trusted.
        if (key) scan::Aes128::wipe(*key);
        std::cerr << "cardenor-cli decode --wireless: telegram refused: CRC wrong in block " << reading->frame.badBlock
                  << " of " << datagram.size() << " bytes read as frame format "
                  << WirelessFrameFormat::name(reading->frame.format) << '\n';
        return kExitNotReadable;
    }
    scan::WirelessSlaveList list;
    // The key is registered under the manufacturer and address read from the telegram's
    // application layer. Without that address the key is wiped unused and the handler decodes
    // without it.
    if (key) {
        // The key belongs to the meter this telegram comes from.
        const auto layout =
            scan::WirelessTelegramLayout::read(WirelessDatagram::frame(reading->datagram, reading->module));
        if (layout.hasApplicationAddress) {
            list.presetKey({layout.application.manufacturer, layout.application.address, *key});
        }
        scan::Aes128::wipe(*key);
    }
    // The handler files the telegram's meter into list and reports its index there.
    scan::WirelessTelegramHandler handler(list, ".");
    const WirelessTelegramResult result = handler.handle(reading->datagram, reading->module);
    // The preset is dropped right after the one telegram is handled, so the key does not stay in
    // the list.
    list.clearPresetKeys();
    if (!result.handled) {
        std::cerr << "cardenor-cli decode --wireless: telegram refused: " << scan::unreadableText(result.reason)
                  << '\n';
        return kExitNotReadable;
    }
    // A handled result carries the index of its meter in list. The copy's Key is wiped before
    // printing, so no output path can show it.
    TSlave_wMBus meter = list.meter(static_cast<std::size_t>(result.index)).value();
    scan::Aes128::wipe(meter.Key);
    if (json) {
        printJson(std::cout, meter, result, reading->frame.format);
    } else {
        printText(std::cout, datagram.size(), *reading, meter, result);
    }
    // stdout is flushed before the partial-decode warning goes to stderr, so the two appear in
    // order on a shared terminal.
    std::cout.flush();
    // Unreadable wins over partial, and partial wins over done.
    if (!result.readable()) return kExitNotReadable;
    if (cutShort(result)) {
        std::cerr << "cardenor-cli decode --wireless: warning: decoded in part, the records end with "
                  << stopText(result.records->stop) << '\n';
        return kExitPartial;
    }
    return kExitReadable;
}

}  // namespace cardenor::cli
