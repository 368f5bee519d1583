// cardenor-cli decode: prints the meter header and the decoded records of wired M-Bus long frames.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "JsonWriter.h"
#include "RecordOutput.h"
#include "common/HexText.h"
#include "scan/WiredTelegramDecoder.h"

namespace cardenor::cli {

namespace {

using scan::TSlave_MBus;

void printJson(std::ostream& out, const TSlave_MBus& slave, const scan::RecordParseResult& result) {
    {
        JsonObject frame(out);
        frame.key("header");
        printHeaderJson(out, slave);
        frame.flag("last", result.last);
        frame.key("records");
        printRecordsJson(out, slave.List_Var);
    }
    out << '\n';
}

void printText(std::ostream& out, std::size_t frameNumber, std::size_t frameBytes, const TSlave_MBus& slave,
               const scan::RecordParseResult& result) {
    out << "Frame " << frameNumber << " (" << frameBytes << " bytes)\n"
        << "  Primary address:   " << slave.Primary_Addresss << '\n'
        << "  Secondary address: " << slave.Secondary_Addresss << '\n'
        << "  Manufacturer:      " << slave.descManufacture << " (" << slave.Manufacture << ")\n"
        << "  Version:           " << slave.Version << '\n'
        << "  Medium:            " << slave.Medium << '\n'
        << "  Further telegram:  " << (result.last ? "no" : "yes") << '\n'
        << "  Records:           " << slave.List_Var.size() << " (ended by " << stopText(result.stop) << ")\n";
    printRecordsText(out, slave.List_Var);
}

}  // namespace

int cmdDecode(CliArgs& args) {
    if (takeFlag(args.args, "--wireless")) return cmdDecodeWireless(args);
    std::string file, error;
    const bool fromFile = takeValueOption(args.args, "--file", file, error);
    if (!error.empty()) {
        std::cerr << "cardenor-cli decode: " << error << '\n';
        return 2;
    }
    const bool json = takeFlag(args.args, "--json");
    for (const std::string& arg : args.args) {
        if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            std::cerr << "cardenor-cli decode: unknown option '" << arg << "'\n";
            return 2;
        }
    }

    // Each input line is one frame: from the file, or the arguments joined.
    std::vector<std::string> lines;
    if (fromFile) {
        if (!args.args.empty()) {
            std::cerr << "cardenor-cli decode: give either HEX or --file, not both\n";
            return 2;
        }
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::cerr << "cardenor-cli decode: cannot read '" << file << "'\n";
            return 2;
        }
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    } else {
        std::string joined;
        for (const std::string& arg : args.args) joined += arg + ' ';
        if (joined.find_first_not_of(" \t\r\n") == std::string::npos) {
            std::cerr << "usage: cardenor-cli decode [--json] HEX | --file F\n";
            return 2;
        }
        lines.push_back(joined);
    }

    scan::WiredTelegramDecoder decoder(".");
    int failures = 0;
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
        const auto check = scan::WiredTelegramDecoder::checkLongFrame(bytes);
        std::vector<TSlave_MBus> slaves;
        const auto result = decoder.decode(bytes, slaves);
        if (!result) {
            std::cerr << "cardenor-cli decode: " << where
                      << ": not a valid M-Bus long frame: " << scan::WiredTelegramDecoder::checkText(check) << '\n';
            ++failures;
            continue;
        }
        if (json) {
            printJson(std::cout, slaves.front(), result->records);
        } else {
            printText(std::cout, frameNumber, bytes.size(), slaves.front(), result->records);
        }
    }
    std::cout.flush();
    return failures == 0 ? 0 : 1;
}

}  // namespace cardenor::cli
