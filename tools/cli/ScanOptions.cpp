#include "ScanOptions.h"

#include <algorithm>
#include <array>

#include "CliArgs.h"
#include "common/NumberText.h"
#include "scan/UdpPeer.h"

namespace cardenor::cli {

namespace {

constexpr std::array<int, 8> kBaudrates = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};

bool isOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-' && arg[1] == '-'; }

}  // namespace

bool parseScanOptions(std::vector<std::string> args, ScanOptions& options, std::string& error) {
    std::string text;

    // --app-reset takes an optional byte: the next argument when it is not an option.
    if (const auto it = std::find(args.begin(), args.end(), "--app-reset"); it != args.end()) {
        options.appReset = true;
        if (it + 1 != args.end() && !isOption(*(it + 1))) {
            const auto value = parseInt32(*(it + 1));
            if (!value || *value < 0 || *value > 255) {
                error = "--app-reset: the reset byte must be a number 0..255, not '" + *(it + 1) + "'";
                return false;
            }
            options.appResetByte = *value;
            args.erase(it, it + 2);
        } else {
            args.erase(it);
        }
    }

    const auto value = [&](const char* name) {
        text.clear();
        return takeValueOption(args, name, text, error);
    };

    if (value("--ip")) options.ip = text;
    if (!error.empty()) return false;
    if (value("--port")) {
        const auto port = parseInt32(text);
        if (!port || *port < 1 || *port > 65535) {
            error = "--port must be a number 1..65535, not '" + text + "'";
            return false;
        }
        options.port = static_cast<std::uint16_t>(*port);
    }
    if (!error.empty()) return false;
    if (value("--baud")) {
        const auto baud = parseInt32(text);
        if (!baud || std::find(kBaudrates.begin(), kBaudrates.end(), *baud) == kBaudrates.end()) {
            error = "--baud must be one of 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, not '" + text + "'";
            return false;
        }
        options.baudrate = *baud;
    }
    if (!error.empty()) return false;
    if (value("--parity")) {
        static constexpr std::array<const char*, 3> kParity = {"none", "even", "odd"};
        const auto it = std::find(kParity.begin(), kParity.end(), text);
        if (it == kParity.end()) {
            error = "--parity must be none, even or odd, not '" + text + "'";
            return false;
        }
        options.parity = static_cast<int>(it - kParity.begin());
    }
    if (!error.empty()) return false;
    if (value("--cut-after")) {
        const auto cut = parseInt32(text);
        if (!cut || *cut < 0 || *cut > 1000) {
            error = "--cut-after must be a number 0..1000, not '" + text + "'";
            return false;
        }
        options.cutAfter = *cut;
    }
    if (!error.empty()) return false;
    if (value("--fixed-c")) {
        if (text != "5x" && text != "7x" && text != "5X" && text != "7X") {
            error = "--fixed-c must be 5x or 7x, not '" + text + "'";
            return false;
        }
        options.fixCField = true;
        options.fixCFieldValue = text[0] == '7' ? 1 : 0;
    }
    if (!error.empty()) return false;

    if (takeFlag(args, "--secondary")) options.scanType = scan::saSecondaryAddress;
    options.sndNke = takeFlag(args, "--snd-nke");
    options.remote = takeFlag(args, "--remote");
    options.json = takeFlag(args, "--json");

    if (!args.empty()) {
        error = isOption(args.front()) ? "unknown option '" + args.front() + "'"
                                       : "unexpected argument '" + args.front() + "'";
        return false;
    }
    if (options.ip.empty()) {
        error = "--ip is required: the converter's IPv4 address";
        return false;
    }
    if (!scan::UdpPeer::parse(options.ip, options.port)) {
        error = "--ip must be an IPv4 address such as 192.168.2.205, not '" + options.ip + "'";
        return false;
    }
    return true;
}

}  // namespace cardenor::cli
