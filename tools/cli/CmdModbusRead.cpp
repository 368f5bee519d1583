#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

#include "CommandHelp.h"
#include "Commands.h"
#include "common/ControlText.h"
#include "common/NumberText.h"
#include "modbus/MapReader.h"
#include "modbus/ProjectTarget.h"
#include "network/NetworkDocument.h"
#include "scan/JsonObject.h"

namespace cardenor::cli {

namespace {
using scan::JsonObject;

using namespace cardenor::modbus;

constexpr const char* kPrefix = "cardenor-cli: modbus-read: ";

volatile std::sig_atomic_t g_stop = 0;
void onStop(int) { g_stop = 1; }

std::string registersText(const ReadBlock& b) {
    return b.count == 1 ? std::to_string(b.first)
                        : std::to_string(b.first) + "-" + std::to_string(b.first + b.count - 1);
}

std::string shownValue(const BlockReading& r) {
    if (!r.asked) return "(published at its time-point registers)";
    return r.read ? r.value : "error: " + errorText(r.error);
}

std::string now() {
    const auto t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Characters of UTF-8 text (what a terminal's column takes), not bytes.
std::size_t columns(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void printText(const std::vector<ReadBlock>& blocks, const MapReading& reading) {
    std::vector<std::array<std::string, 6>> rows;
    rows.push_back({"REGISTER", "NODE", "VARIABLE", "RAW", "VALUE", "UNIT"});
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto& b = blocks[i];
        const auto& r = reading.blocks[i];
        std::string value = shownValue(r);
        if (r.scale) value += " (scale " + std::to_string(*r.scale) + ")";
        rows.push_back({registersText(b), escapeControls(b.node),
                        escapeControls(b.variable.empty() ? b.what : b.variable), r.raw, escapeControls(value),
                        escapeControls(b.unit)});
    }
    std::array<std::size_t, 6> width{};
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], columns(row[c]));
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size()) line += std::string(width[c] - columns(row[c]) + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::cout << line << '\n';
    }
}

void printJson(const std::vector<ReadBlock>& blocks, const MapReading& reading, const std::string& target) {
    std::ostringstream out;
    {
        JsonObject top(out);
        top.text("converter", target).text("time", now());
        top.number("requests", static_cast<std::int64_t>(reading.requests));
        top.flag("complete", reading.complete());
        top.key("blocks") << '[';
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const auto& b = blocks[i];
            const auto& r = reading.blocks[i];
            if (i) out << ", ";
            JsonObject o(out);
            o.number("register", b.first).number("registers", b.count);
            o.text("node", b.node).text("variable", b.variable).text("use", b.what).text("unit", b.unit);
            if (!r.asked) {
                o.flag("published", false);
                continue;
            }
            o.flag("read", r.read);
            if (r.read) {
                o.text("raw", r.raw).text("value", r.value);
                if (r.scale) o.number("scale", *r.scale);
            } else {
                o.text("error", errorText(r.error));
            }
        }
        out << ']';
    }
    std::cout << out.str() << std::endl;
}

int badArgument(const std::string& text) {
    std::cerr << kPrefix << text << "\n";
    return 2;
}

}  // namespace

// cardenor-cli modbus-read --ip ADDR [--port N] [--unit N] | --serial DEVICE [--baud N] [--parity P]
//   [--word-order high|low] [--timeout MS] [--watch SECONDS] [--json] PROJECT_DIR
// Reads every register block of the project's register map from the converter and prints each
// block's registers and value.
int cmdModbusRead(CliArgs& args) {
    std::string ip, portText, unitText, serial, baudText, parityText, orderText, watchText, timeoutText, error;
    for (auto [name, value] : {std::pair{"--ip", &ip},
                               {"--port", &portText},
                               {"--unit", &unitText},
                               {"--serial", &serial},
                               {"--baud", &baudText},
                               {"--parity", &parityText},
                               {"--word-order", &orderText},
                               {"--watch", &watchText},
                               {"--timeout", &timeoutText}}) {
        takeValueOption(args.args, name, *value, error);
        if (!error.empty()) return badArgument(error);
    }
    const bool json = takeFlag(args.args, "--json");
    if (args.args.size() != 1 || args.args.front().empty() || args.args.front().rfind("--", 0) == 0) {
        printCommandUsage(std::cerr, *findCommandHelp("modbus-read"));
        return 2;
    }
    if (ip.empty() == serial.empty())
        return badArgument("give the converter's --ip ADDRESS or --serial DEVICE (one of them)");
    if (!serial.empty() && !(portText.empty())) return badArgument("--port is for --ip, not --serial");
    if (!ip.empty() && !(baudText.empty() && parityText.empty()))
        return badArgument("--baud and --parity are for --serial, not --ip");

    const std::filesystem::path projectDir = args.args.front();
    const auto file = projectDir / "M_Bus.xml";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return badArgument(file.string() + " cannot be read: " +
                           (std::filesystem::exists(file, ec) ? "it is not a file" : "no such file"));
    const auto project = projectModbus(projectDir / "ParGen.xml", args.deviceType);

    ModbusTarget target;
    auto number = [&](const std::string& text, const char* name, int low, int high, int& out) -> bool {
        if (text.empty()) return true;
        const auto value = parseInt32(text);
        if (!value || *value < low || *value > high) {
            error = std::string(name) + " must be a number " + std::to_string(low) + ".." + std::to_string(high) +
                    ", not '" + text + "'";
            return false;
        }
        out = *value;
        return true;
    };
    if (!ip.empty()) {
        in_addr parsed{};
        if (::inet_pton(AF_INET, ip.c_str(), &parsed) != 1)
            return badArgument("--ip must be an IPv4 address such as 192.168.0.10, not '" + ip + "'");
        target = project.tcpTarget(ip);
        if (!number(portText, "--port", 1, 65535, target.port) || !number(unitText, "--unit", 0, 255, target.unit))
            return badArgument(error);
    } else {
        target = project.rtuTarget(serial);
        if (!number(baudText, "--baud", 300, 4000000, target.baud) || !number(unitText, "--unit", 1, 247, target.unit))
            return badArgument(error);
        if (!parityText.empty()) {
            if (parityText == "none")
                target.parity = ModbusTarget::Parity::None;
            else if (parityText == "even")
                target.parity = ModbusTarget::Parity::Even;
            else if (parityText == "odd")
                target.parity = ModbusTarget::Parity::Odd;
            else
                return badArgument("--parity must be none, even or odd, not '" + parityText + "'");
        }
    }
    if (!number(timeoutText, "--timeout", 10, 60000, target.timeoutMs)) return badArgument(error);
    WordOrder order = project.order;
    if (orderText == "high")
        order = WordOrder::HighFirst;
    else if (orderText == "low")
        order = WordOrder::LowFirst;
    else if (!orderText.empty())
        return badArgument("--word-order must be high or low, not '" + orderText + "'");
    int watch = 0;
    if (!number(watchText, "--watch", 1, 86400, watch)) return badArgument(error);

    const auto read = ReadNetworkDocument(file, args.deviceType);
    if (!read.ok()) {
        std::cerr << kPrefix << read.error << "\n";
        return 1;
    }
    const auto blocks = readBlocks(read.nodes, args.deviceType);
    if (blocks.empty()) {
        std::cerr << kPrefix << file.string() << " publishes no register: nothing to read\n";
        return 1;
    }

    ModbusLink link;
    if (const auto e = link.open(target); !e.ok()) {
        std::cerr << kPrefix << "cannot reach the converter at " << targetText(target) << ": " << errorText(e) << "\n";
        return 2;
    }
    if (watch > 0) {
        std::signal(SIGINT, onStop);
        std::signal(SIGTERM, onStop);
    }
    int status = 0;
    for (bool first = true; first || (watch > 0 && !g_stop); first = false) {
        if (!first) {
            for (int tenth = 0; tenth < watch * 10 && !g_stop; ++tenth)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (g_stop) break;
            if (!link.isOpen()) {
                if (const auto e = link.open(target); !e.ok()) {
                    std::cerr << kPrefix << now() << ": cannot reach the converter at " << targetText(target) << ": "
                              << errorText(e) << "\n";
                    status = 2;
                    continue;
                }
            }
            if (!json) std::cout << '\n';
        }
        const auto reading = readMap(link, blocks, order);
        if (json) {
            printJson(blocks, reading, targetText(target));
        } else {
            std::cout << "# " << now() << "  " << targetText(target) << "  " << reading.requests
                      << (reading.requests == 1 ? " request" : " requests") << '\n';
            printText(blocks, reading);
        }
        std::cout.flush();
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const auto& r = reading.blocks[i];
            if (!r.asked || r.read) continue;
            std::cerr << kPrefix << "register " << registersText(blocks[i]) << " (node "
                      << escapeControls(blocks[i].node)
                      << (blocks[i].variable.empty() ? "" : ", variable " + escapeControls(blocks[i].variable))
                      << ") not read: " << errorText(r.error) << "\n";
        }
        if (!reading.complete()) {
            std::cerr << kPrefix << reading.failed << (reading.failed == 1 ? " block" : " blocks") << " not read\n";
            status = 1;
        } else {
            status = 0;
        }
    }
    return status;
}

}  // namespace cardenor::cli
