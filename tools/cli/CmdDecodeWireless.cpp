// cardenor-cli decode --wireless: decodes one wireless M-Bus datagram as the converter forwards
// it (or a raw telegram), decrypting it with the meter's key when one is given.
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "CommandHelp.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "JsonWriter.h"
#include "RecordOutput.h"
#include "WirelessOutput.h"
#include "common/HexText.h"
#include "scan/Aes128.h"
#include "scan/Trova_Man.h"
#include "scan/WirelessDatagram.h"
#include "scan/WirelessTelegramHandler.h"
#include "scan/WirelessTelegramLayout.h"

namespace cardenor::cli {

namespace {

using scan::TSlave_wMBus;
using scan::WirelessDatagram;
using scan::WirelessModule;
using scan::WirelessTelegramResult;
using scan::WirelessUnreadable;

constexpr int kExitReadable = exit_status::kDone;
constexpr int kExitBadArguments = exit_status::kUsage;
constexpr int kExitNotReadable = exit_status::kRefused;
constexpr int kExitPartial = exit_status::kPartial;

int badArgument(const std::string& text) {
    std::cerr << "cardenor-cli decode --wireless: " << text << '\n';
    return kExitBadArguments;
}

bool parseModule(const std::string& text, WirelessModule& module) {
    for (const WirelessModule candidate : {WirelessModule::Telit, WirelessModule::RadioCrafts, WirelessModule::None}) {
        if (text == WirelessDatagram::moduleName(candidate)) {
            module = candidate;
            return true;
        }
    }
    return false;
}

bool cutShort(const WirelessTelegramResult& result) {
    return result.records && !scan::WirelessTelegramHandler::parsedCleanly(*result.records);
}

void printJson(std::ostream& out, const TSlave_wMBus& m, const WirelessTelegramResult& result) {
    printWirelessMeterJson(out, m, result.rssi, result.readable() ? WirelessUnreadable::None : result.reason,
                           cutShort(result) ? stopText(result.records->stop) : std::string_view());
    out << '\n';
}

void printText(std::ostream& out, std::size_t bytes, WirelessModule module, const TSlave_wMBus& m,
               const WirelessTelegramResult& result) {
    out << "Wireless telegram (" << bytes << " bytes, module " << WirelessDatagram::moduleName(module) << ")\n"
        << "  C field:           " << hexDigits(m.Message_Type, 2) << '\n'
        << "  Link layer:        "
        << wirelessAddressText(m.LLA_Manu_str, m.LLA_Address, m.LLA_Version, m.LLA_DeviceType) << '\n'
        << "  Application layer: "
        << wirelessAddressText(m.ALA_Manu_str, m.ALA_Address, m.ALA_Version, m.ALA_DeviceType) << '\n'
        << "  RSSI:              " << (result.rssi ? std::to_string(*result.rssi) + " dBm" : "-") << '\n';
    if (!result.readable()) {
        out << "  Readable:          no (" << scan::unreadableText(result.reason) << ")\n";
        return;
    }
    // Idle fillers stand in the meter's list as placeholders; the text shows only real records.
    std::vector<scan::TVariable_MBus> records;
    for (const auto& var : m.List_Var) {
        if (var.Real_Wireless_Var) records.push_back(var);
    }
    out << "  Readable:          " << (result.decrypted ? "yes, decrypted with the key" : "yes") << '\n'
        << "  Records:           " << records.size() << " (" << m.List_Var.size() - records.size()
        << " idle fillers; ended by " << stopText(result.records->stop) << ")\n";
    printRecordsText(out, records);
}

}  // namespace

int cmdDecodeWireless(CliArgs& args) {
    std::string moduleText, keyText, error;
    WirelessModule module = WirelessModule::Telit;
    if (takeValueOption(args.args, "--module", moduleText, error) && !parseModule(moduleText, module)) {
        return badArgument("--module: expected telit, radiocrafts or none, not '" + moduleText + "'");
    }
    if (!error.empty()) return badArgument(error);
    const bool hasKey = takeValueOption(args.args, "--key", keyText, error);
    if (!error.empty()) return badArgument(error);
    const bool json = takeFlag(args.args, "--json");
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
        scan::Aes128::wipe({reinterpret_cast<std::uint8_t*>(keyText.data()), keyText.size()});
    }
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

    scan::WirelessSlaveList list;
    if (key && WirelessDatagram::lengthFits(datagram, module)) {
        // The key belongs to the meter this telegram comes from.
        const auto layout = scan::WirelessTelegramLayout::read(WirelessDatagram::frame(datagram, module));
        if (layout.hasApplicationAddress) {
            list.presetKey({layout.application.manufacturer, layout.application.address, *key});
        }
        scan::Aes128::wipe(*key);
    }
    scan::WirelessTelegramHandler handler(list, ".");
    const WirelessTelegramResult result = handler.handle(datagram, module);
    list.clearPresetKeys();
    if (!result.handled) {
        std::cerr << "cardenor-cli decode --wireless: telegram refused: " << scan::unreadableText(result.reason);
        if (result.reason == WirelessUnreadable::WrongLength && !datagram.empty()) {
            std::cerr << " (L field " << hexDigits(datagram[0], 2) << " announces "
                      << WirelessDatagram::expectedLength(datagram[0], module) << " bytes with module "
                      << WirelessDatagram::moduleName(module) << ", the datagram has " << datagram.size() << ")";
        }
        std::cerr << '\n';
        return kExitNotReadable;
    }
    TSlave_wMBus meter = list.meter(static_cast<std::size_t>(result.index)).value();
    scan::Aes128::wipe(meter.Key);
    if (json) {
        printJson(std::cout, meter, result);
    } else {
        printText(std::cout, datagram.size(), module, meter, result);
    }
    std::cout.flush();
    if (!result.readable()) return kExitNotReadable;
    if (cutShort(result)) {
        std::cerr << "cardenor-cli decode --wireless: warning: decoded in part, the records end with "
                  << stopText(result.records->stop) << '\n';
        return kExitPartial;
    }
    return kExitReadable;
}

}  // namespace cardenor::cli
