#include "converter-sim/SimRadioCraftsModule.h"

#include <string_view>

#include "scan/RadioCraftsCommands.h"

namespace cardenor::sim {

namespace radio = scan::radio;

const scan::WirelessModuleInfo& SimRadioCraftsModule::identity() const {
    return scan::wirelessModuleInfo(scan::WirelessModule::RadioCrafts);
}

void SimRadioCraftsModule::reset() {
    SimulatedRadioModule::reset();
    m_pending = Pending::None;
}

std::vector<std::uint8_t> SimRadioCraftsModule::forward(std::span<const std::uint8_t> frame,
                                                        std::uint8_t signal) const {
    std::vector<std::uint8_t> out(frame.begin(), frame.end());
    if (!out.empty()) out[0] = static_cast<std::uint8_t>(out[0] + 1);  // the module counts its signal byte in L
    out.push_back(signal);
    return out;
}

bool SimRadioCraftsModule::onDatagram(std::span<const std::uint8_t> datagram, std::vector<std::uint8_t>& reply,
                                      std::string& log) {
    const std::vector<std::uint8_t> prompt{radio::kRcPrompt};
    if (!m_commandMode) {
        if (datagram.size() == 1 && datagram[0] == radio::kRcConfig) {
            m_commandMode = true;
            m_receiving = false;
            m_pending = Pending::None;
            log = "RadioCrafts: configuration";
            reply = prompt;
            return true;
        }
        return false;
    }
    const auto position = [&] { return datagram.size() == 1 && datagram[0] >= 1 && datagram[0] <= 64; };
    switch (m_pending) {
        case Pending::Memory:
            if (datagram.size() == 1 && datagram[0] == radio::kRcEndMemory) {
                m_pending = Pending::None;
                log = "RadioCrafts: memory written";
                reply = prompt;
            } else {
                log = "RadioCrafts: memory bytes";
            }
            return true;
        case Pending::AddressPosition:
        case Pending::KeyPosition:
        case Pending::ActivatePosition:
            if (!position()) break;
            m_position = datagram[0];
            m_pending = m_pending == Pending::AddressPosition ? Pending::Address
                        : m_pending == Pending::KeyPosition   ? Pending::Key
                                                              : Pending::Activate;
            log = "RadioCrafts: position " + std::to_string(m_position);
            return true;
        case Pending::Address:
            if (datagram.size() != 8) break;
            m_table[static_cast<std::size_t>(m_position)].address.assign(datagram.begin(), datagram.end());
            m_pending = Pending::None;
            log = "RadioCrafts: address of position " + std::to_string(m_position);
            reply = prompt;
            return true;
        case Pending::Key:
            if (datagram.size() != 16) break;
            m_table[static_cast<std::size_t>(m_position)].key.assign(datagram.begin(), datagram.end());
            m_pending = Pending::None;
            log = "RadioCrafts: key of position " + std::to_string(m_position);
            reply = prompt;
            return true;
        case Pending::Activate:
            m_table[static_cast<std::size_t>(m_position)].active = true;
            m_pending = Pending::None;
            log = "RadioCrafts: position " + std::to_string(m_position) + " active";
            reply = prompt;
            return true;
        case Pending::None:
            if (datagram.size() != 1) break;
            switch (datagram[0]) {
                case radio::kRcReadMemory:
                    reply.assign(radio::kRcMemoryAnswerSize - 1, 0x00);
                    reply.push_back(radio::kRcPrompt);
                    log = "RadioCrafts: memory read";
                    return true;
                case radio::kRcWriteMemory:
                    m_pending = Pending::Memory;
                    break;
                case radio::kRcAddressTable:
                    m_pending = Pending::AddressPosition;
                    break;
                case radio::kRcKeyTable:
                    m_pending = Pending::KeyPosition;
                    break;
                case radio::kRcActivate:
                    m_pending = Pending::ActivatePosition;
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
    m_pending = Pending::None;
    log = "RadioCrafts: unexpected " + std::to_string(datagram.size()) + " bytes";
    return true;
}

}  // namespace cardenor::sim
