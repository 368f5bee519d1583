#include "converter-sim/SimTelitModule.h"

#include <charconv>
#include <string_view>

#include "scan/TelitCommands.h"

namespace cardenor::sim {

namespace radio = scan::radio;

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// The byte the module sends ahead of the signal byte.
constexpr std::uint8_t kFirstTrailingByte = 0x00;

}  // namespace

const scan::WirelessModuleInfo& SimTelitModule::identity() const {
    return scan::wirelessModuleInfo(scan::WirelessModule::Telit);
}

int SimTelitModule::registerValue(int reg) const {
    if (reg < 0 || reg >= static_cast<int>(m_registers.size())) return -1;
    return m_registers[static_cast<std::size_t>(reg)] - 1;
}

std::vector<std::uint8_t> SimTelitModule::forward(std::span<const std::uint8_t> frame, std::uint8_t signal) const {
    std::vector<std::uint8_t> out(frame.begin(), frame.end());
    out.push_back(kFirstTrailingByte);
    out.push_back(signal);
    return out;
}

bool SimTelitModule::onDatagram(std::span<const std::uint8_t> datagram, std::vector<std::uint8_t>& reply,
                                std::string& log) {
    const std::string_view text(reinterpret_cast<const char*>(datagram.data()), datagram.size());
    if (text == radio::kTelitEnterCommandMode) {
        m_commandMode = true;
        m_receiving = false;
        log = "Telit: command mode";
        reply = bytesOf(radio::kTelitOk);
        return true;
    }
    if (!m_commandMode || text.size() < 3 || text.substr(0, 2) != "AT" || text.back() != '\r') return false;
    const std::string_view command = text.substr(2, text.size() - 3);
    if (command == "O") {
        m_commandMode = false;
        m_receiving = true;
        log = "Telit: receiving";
    } else if (command == "R") {
        log = "Telit: registers read";
    } else if (command.size() > 2 && command[0] == 'S') {
        const std::size_t equals = command.find('=');
        int reg = -1, value = -1;
        if (equals == std::string_view::npos ||
            std::from_chars(command.data() + 1, command.data() + equals, reg).ec != std::errc{} ||
            std::from_chars(command.data() + equals + 1, command.data() + command.size(), value).ec != std::errc{} ||
            reg < 0 || reg >= static_cast<int>(m_registers.size()) || value < 0 || value > 255) {
            log = "Telit: bad command";
            reply = bytesOf("ERROR\r");
            return true;
        }
        m_registers[static_cast<std::size_t>(reg)] = value + 1;
        log = "Telit: S" + std::to_string(reg) + " = " + std::to_string(value);
    } else {
        log = "Telit: unknown command";
        reply = bytesOf("ERROR\r");
        return true;
    }
    reply = bytesOf(radio::kTelitOk);
    return true;
}

}  // namespace cardenor::sim
