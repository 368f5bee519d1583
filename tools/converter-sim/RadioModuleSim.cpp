#include "converter-sim/RadioModuleSim.h"

#include <charconv>
#include <string_view>

#include "scan/AnalyzerCommands.h"
#include "scan/RadioModuleCommands.h"

namespace cardenor::sim {

namespace radio = scan::radio;

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

void RadioModuleSim::reset() {
    m_receiving = false;
    m_commandMode = false;
    m_pending = RcPending::None;
}

int RadioModuleSim::telitRegister(int reg) const {
    if (reg < 0 || reg >= static_cast<int>(m_registers.size())) return -1;
    return m_registers[static_cast<std::size_t>(reg)] - 1;
}

bool RadioModuleSim::onDatagram(std::span<const std::uint8_t> datagram, std::vector<std::uint8_t>& reply,
                                std::string& log) {
    reply.clear();
    if (scan::analyzer::answerIs(datagram, radio::kTypeRadioModule)) {
        const std::string_view name = m_module == Module::Telit ? radio::kTelit : radio::kRadioCrafts;
        reply = m_typeAnswer ? bytesOf(*m_typeAnswer) : bytesOf(name);
        log = "radio module type asked";
        return true;
    }
    return m_module == Module::Telit ? telit(datagram, reply, log) : radioCrafts(datagram, reply, log);
}

bool RadioModuleSim::telit(std::span<const std::uint8_t> datagram, std::vector<std::uint8_t>& reply, std::string& log) {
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

bool RadioModuleSim::radioCrafts(std::span<const std::uint8_t> datagram, std::vector<std::uint8_t>& reply,
                                 std::string& log) {
    const std::vector<std::uint8_t> prompt{radio::kRcPrompt};
    if (!m_commandMode) {
        if (datagram.size() == 1 && datagram[0] == radio::kRcConfig) {
            m_commandMode = true;
            m_receiving = false;
            m_pending = RcPending::None;
            log = "RadioCrafts: configuration";
            reply = prompt;
            return true;
        }
        return false;
    }
    const auto position = [&] { return datagram.size() == 1 && datagram[0] >= 1 && datagram[0] <= 64; };
    switch (m_pending) {
        case RcPending::Memory:
            if (datagram.size() == 1 && datagram[0] == radio::kRcEndMemory) {
                m_pending = RcPending::None;
                log = "RadioCrafts: memory written";
                reply = prompt;
            } else {
                log = "RadioCrafts: memory bytes";
            }
            return true;
        case RcPending::AddressPosition:
        case RcPending::KeyPosition:
        case RcPending::ActivatePosition:
            if (!position()) break;
            m_position = datagram[0];
            m_pending = m_pending == RcPending::AddressPosition ? RcPending::Address
                        : m_pending == RcPending::KeyPosition   ? RcPending::Key
                                                                : RcPending::Activate;
            log = "RadioCrafts: position " + std::to_string(m_position);
            return true;
        case RcPending::Address:
            if (datagram.size() != 8) break;
            m_table[static_cast<std::size_t>(m_position)].address.assign(datagram.begin(), datagram.end());
            m_pending = RcPending::None;
            log = "RadioCrafts: address of position " + std::to_string(m_position);
            reply = prompt;
            return true;
        case RcPending::Key:
            if (datagram.size() != 16) break;
            m_table[static_cast<std::size_t>(m_position)].key.assign(datagram.begin(), datagram.end());
            m_pending = RcPending::None;
            log = "RadioCrafts: key of position " + std::to_string(m_position);
            reply = prompt;
            return true;
        case RcPending::Activate:
            m_table[static_cast<std::size_t>(m_position)].active = true;
            m_pending = RcPending::None;
            log = "RadioCrafts: position " + std::to_string(m_position) + " active";
            reply = prompt;
            return true;
        case RcPending::None:
            if (datagram.size() != 1) break;
            switch (datagram[0]) {
                case radio::kRcReadMemory:
                    reply.assign(radio::kRcMemoryAnswerSize - 1, 0x00);
                    reply.push_back(radio::kRcPrompt);
                    log = "RadioCrafts: memory read";
                    return true;
                case radio::kRcWriteMemory:
                    m_pending = RcPending::Memory;
                    break;
                case radio::kRcAddressTable:
                    m_pending = RcPending::AddressPosition;
                    break;
                case radio::kRcKeyTable:
                    m_pending = RcPending::KeyPosition;
                    break;
                case radio::kRcActivate:
                    m_pending = RcPending::ActivatePosition;
                    break;
                case radio::kRcExit:
                    m_commandMode = false;
                    m_receiving = true;
                    log = "RadioCrafts: receiving";
                    return true;
                default:
                    log = "RadioCrafts: unknown command";
                    return true;
            }
            log = std::string("RadioCrafts: command ") + static_cast<char>(datagram[0]);
            reply = prompt;
            return true;
    }
    m_pending = RcPending::None;
    log = "RadioCrafts: unexpected " + std::to_string(datagram.size()) + " bytes";
    return true;
}

}  // namespace cardenor::sim
