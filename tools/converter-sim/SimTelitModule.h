#pragma once

#include <array>

#include "converter-sim/SimulatedRadioModule.h"

namespace cardenor::sim {

// The simulated Telit module: AT commands (each answered "OK" CR) after "+++", back to receiving
// with "ATO"; the registers written are kept.
class SimTelitModule final : public SimulatedRadioModule {
public:
    std::unique_ptr<SimulatedRadioModule> clone() const override { return std::make_unique<SimTelitModule>(*this); }
    const scan::WirelessModuleInfo& identity() const override;
    bool onDatagram(std::span<const std::uint8_t> datagram, std::vector<std::uint8_t>& reply,
                    std::string& log) override;
    std::vector<std::uint8_t> forward(std::span<const std::uint8_t> frame, std::uint8_t signal) const override;

    // Register values written ("ATSnnn=v"), by register; -1 for never written.
    int registerValue(int reg) const;

private:
    std::array<int, 512> m_registers{};  // value + 1; 0 for never written
};

}  // namespace cardenor::sim
