#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "mbusprotocol/WirelessModule.h"

namespace cardenor::sim {

// One simulated radio module behind the converter: it answers its own commands while the
// converter is in configuration mode, and forwards the telegrams it hears once set up.
class SimulatedRadioModule {
public:
    virtual ~SimulatedRadioModule() = default;

    virtual std::unique_ptr<SimulatedRadioModule> clone() const = 0;
    // Who the module is: its name in the converter's answer, its bytes after a frame.
    virtual const scan::WirelessModuleInfo& identity() const = 0;

    // Handles one of the module's commands; true when the datagram was one (`reply` then holds
    // the answer, empty for none).
    virtual bool onDatagram(std::span<const std::uint8_t> datagram, std::vector<std::uint8_t>& reply,
                            std::string& log) = 0;
    // The converter left configuration mode: the module stops receiving.
    virtual void reset() {
        m_receiving = false;
        m_commandMode = false;
    }
    // The module forwards telegrams (set-up done).
    bool receiving() const { return m_receiving; }

    // The datagram the module forwards for a radio frame it heard (L field first, no CRC), its
    // own bytes appended, the signal byte last.
    virtual std::vector<std::uint8_t> forward(std::span<const std::uint8_t> frame, std::uint8_t signal) const = 0;

protected:
    bool m_receiving = false;
    bool m_commandMode = false;  // the module takes configuration commands
};

// A simulated module of this kind; none for `None`.
std::unique_ptr<SimulatedRadioModule> makeSimulatedRadioModule(scan::WirelessModule module);

}  // namespace cardenor::sim
