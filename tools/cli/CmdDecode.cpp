// cardenor-cli decode: prints the meter header and the decoded records of wired M-Bus long frames.
//
// Exit status: 0 every frame decoded completely; 1 a frame could not be decoded (not hexadecimal,
// or refused by the long-frame checks); 2 bad arguments or an input file that cannot be read;
// 3 every frame was decoded, but at least one only in part (a warning on stderr says where).
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CommandHelp.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "RecordOutput.h"
#include "common/HexText.h"
#include "mbusprotocol/Aes128.h"
#include "mbusprotocol/ApplicationError.h"
#include "mbusprotocol/FixedDataStructure.h"
#include "mbusprotocol/MediumName.h"
#include "mbusprotocol/TelegramLayout.h"
#include "mbusprotocol/WiredTelegramDecoder.h"
#include "scan/JsonObject.h"

namespace cardenor::cli {

namespace {

using scan::JsonObject;
using scan::TSlave_MBus;
using Result = scan::WiredTelegramDecoder::Result;

constexpr int kExitFrameRefused = exit_status::kRefused;
constexpr int kExitUsage = exit_status::kUsage;
constexpr int kExitPartial = exit_status::kPartial;

// A frame file of this size holds tens of thousands of frames; anything larger is not one.
constexpr std::uintmax_t kMaxInputBytes = 16u << 20;

constexpr std::uint8_t kLongHeaderCi = 0x72;

std::string hexByte(std::uint8_t byte) { return hexDigits(byte, 2); }

void printJson(std::ostream& out, const TSlave_MBus& slave, const Result& result) {
    {
        JsonObject frame(out);
        frame.key("header");
        printHeaderJson(out, slave);
        frame.flag("last", result.records.last);
        frame.key("records");
        printRecordsJson(out, slave.List_Var);
        // Present only when they say something: another layout than the long header, a decode
        // that stopped early.
        if (result.ci != kLongHeaderCi) frame.number("ci", result.ci);
        if (result.securityMode != 0) {
            frame.number("securityMode", result.securityMode);
            if (result.decrypted) frame.flag("decrypted", true);
            if (result.security != scan::WirelessUnreadable::None) {
                frame.text("security", scan::unreadableText(result.security));
            }
        }
        if (result.records.partial()) {
            frame.text("stop", stopText(result.records.stop))
                .number("stopOffset", static_cast<std::int64_t>(result.stopOffset()));
        }
    }
    out << '\n';
}

// "security mode 5, decrypted with the key", "security mode 5, no key", ...
std::string securityText(const Result& result) {
    std::string text = "security mode " + std::to_string(result.securityMode) + ", ";
    if (result.decrypted) return text + "decrypted with the key";
    return text + std::string(scan::unreadableText(result.security)) + ", no records shown";
}

// The medium with its name; a fixed data structure has a medium code of its own.
std::string mediumText(const TSlave_MBus& slave, std::uint8_t ci) {
    const scan::TelegramLayout* layout = scan::TelegramLayout::find(ci);
    if (layout != nullptr && layout->kind == scan::TelegramKind::FixedData) {
        return std::to_string(slave.Medium) + " (" +
               std::string(scan::FixedDataStructure::mediumName(static_cast<std::uint8_t>(slave.Medium))) + ")";
    }
    return scan::mediumText(slave.Medium);
}

void printText(std::ostream& out, std::size_t frameNumber, std::size_t frameBytes, const TSlave_MBus& slave,
               const Result& result) {
    out << "Frame " << frameNumber << " (" << frameBytes << " bytes)\n"
        << "  Primary address:   " << slave.Primary_Addresss << '\n'
        << "  Secondary address: " << (slave.Secondary_Addresss.empty() ? "-" : slave.Secondary_Addresss) << '\n'
        << "  Manufacturer:      " << slave.descManufacture << " (" << slave.Manufacture << ")\n"
        << "  Version:           " << slave.Version << '\n'
        << "  Medium:            " << mediumText(slave, result.ci) << '\n';
    if (result.ci != kLongHeaderCi) {
        out << "  CI field:          " << hexByte(result.ci) << " (" << scan::TelegramLayout::find(result.ci)->text
            << ")\n";
    }
    if (result.applicationError) {
        out << "  Application error: " << hexByte(*result.applicationError) << " ("
            << scan::applicationErrorText(*result.applicationError) << ")\n";
    }
    if (result.securityMode != 0) out << "  Encrypted:         " << securityText(result) << '\n';
    out << "  Further telegram:  " << (result.records.last ? "no" : "yes") << '\n'
        << "  Records:           " << slave.List_Var.size() << " (ended by " << stopText(result.records.stop);
    if (result.records.partial()) out << " at byte " << result.stopOffset() << ", decoded only in part";
    out << ")\n";
    printRecordsText(out, slave.List_Var);
    if (!slave.Manufacturer_Data.empty()) out << "  Manufacturer data: " << hexText(slave.Manufacturer_Data) << '\n';
}

// The whole file, or an error text: a folder, a file that cannot be opened or read, or one
// larger than a frame file can sensibly be.
bool readInputFile(const std::string& file, std::string& text, std::string& error) {
    std::error_code code;
    if (std::filesystem::is_directory(file, code)) {
        error = "cannot read '" + file + "': it is a folder";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read '" + file + "': " + std::strerror(errno);
        return false;
    }
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxInputBytes) {
            error = "cannot read '" + file + "': larger than " + std::to_string(kMaxInputBytes >> 20) +
                    " MiB, too large for a file of frames";
            return false;
        }
    }
    if (in.bad()) {
        error = "cannot read '" + file + "': read error";
        return false;
    }
    return true;
}

}  // namespace

int cmdDecode(CliArgs& args) {
    if (takeFlag(args.args, "--wireless")) return cmdDecodeWireless(args);
    std::string file, error;
    const bool fromFile = takeValueOption(args.args, "--file", file, error);
    if (!error.empty()) {
        std::cerr << "cardenor-cli decode: " << error << '\n';
        return kExitUsage;
    }
    std::string keyText;
    const bool hasKey = takeValueOption(args.args, "--key", keyText, error);
    if (!error.empty()) {
        std::cerr << "cardenor-cli decode: " << error << '\n';
        return kExitUsage;
    }
    std::optional<scan::Aes128::Key> key;
    if (hasKey) {
        std::vector<std::uint8_t> keyBytes;
        // The key is a secret: the message does not repeat it.
        const bool keyValid = parseHexText(keyText, keyBytes).empty() && keyBytes.size() == 16;
        if (keyValid) {
            key.emplace();
            std::copy(keyBytes.begin(), keyBytes.end(), key->begin());
        }
        scan::Aes128::wipe(keyBytes);
        scan::Aes128::wipe({reinterpret_cast<std::uint8_t*>(keyText.data()), keyText.size()});
        if (!keyValid) {
            std::cerr << "cardenor-cli decode: --key: expected 32 hexadecimal digits (16 bytes)\n";
            return kExitUsage;
        }
    }
    const bool json = takeFlag(args.args, "--json");
    for (const std::string& arg : args.args) {
        if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            std::cerr << "cardenor-cli decode: unknown option '" << arg << "'\n";
            return kExitUsage;
        }
    }

    // Each input line is one frame: from the file, or the arguments joined.
    std::vector<std::string> lines;
    if (fromFile) {
        if (!args.args.empty()) {
            std::cerr << "cardenor-cli decode: give either HEX or --file, not both\n";
            return kExitUsage;
        }
        std::string text;
        if (!readInputFile(file, text, error)) {
            std::cerr << "cardenor-cli decode: " << error << '\n';
            return kExitUsage;
        }
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    } else {
        std::string joined;
        for (const std::string& arg : args.args) joined += arg + ' ';
        if (joined.find_first_not_of(" \t\r\n") == std::string::npos) {
            printCommandUsage(std::cerr, *findCommandHelp("decode"));
            return kExitUsage;
        }
        lines.push_back(joined);
    }

    scan::WiredTelegramDecoder decoder(".");
    int failures = 0;
    int partials = 0;
    std::size_t frameNumber = 0;
    for (std::size_t lineNumber = 1; lineNumber <= lines.size(); ++lineNumber) {
        const std::string& line = lines[lineNumber - 1];
        if (line.find_first_not_of(" \t\r\n") == std::string::npos) continue;  // blank line
        ++frameNumber;
        const std::string where = fromFile ? file + ":" + std::to_string(lineNumber) : "frame";
        std::vector<std::uint8_t> bytes;
        if (const std::string hexError = parseHexText(line, bytes); !hexError.empty()) {
            std::cerr << "cardenor-cli decode: " << where << ": " << hexError << '\n';
            ++failures;
            continue;
        }
        std::vector<TSlave_MBus> slaves;
        const auto result = decoder.decode(bytes, slaves, -1, key ? &*key : nullptr);
        if (!result) {
            std::cerr << "cardenor-cli decode: " << where
                      << ": not a valid M-Bus long frame: " << scan::WiredTelegramDecoder::checkMessage(bytes) << '\n';
            ++failures;
            continue;
        }
        if (result->securityMode != 0 && !result->decrypted) {
            std::cerr << "cardenor-cli decode: " << where << ": warning: encrypted, " << securityText(*result) << '\n';
            ++partials;
        } else if (result->records.partial()) {
            std::cerr << "cardenor-cli decode: " << where
                      << ": warning: decoded only in part: " << stopText(result->records.stop) << " at byte "
                      << result->stopOffset() << '\n';
            ++partials;
        }
        if (json) {
            printJson(std::cout, slaves.front(), *result);
        } else {
            printText(std::cout, frameNumber, bytes.size(), slaves.front(), *result);
        }
    }
    if (key) scan::Aes128::wipe(*key);
    std::cout.flush();
    if (frameNumber == 0) {
        std::cerr << "cardenor-cli decode: '" << file << "' holds no frames\n";
        return kExitUsage;
    }
    if (failures > 0) return kExitFrameRefused;
    return partials > 0 ? kExitPartial : 0;
}

}  // namespace cardenor::cli
