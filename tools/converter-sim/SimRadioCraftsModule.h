#pragma once

#include <array>

#include "converter-sim/SimulatedRadioModule.h"

namespace cardenor::sim {

// The simulated RadioCrafts module: configuration on the byte 00, commands answered with the ">"
// prompt, back to receiving with "X"; the key table entries written are kept.
class SimRadioCraftsModule final : public SimulatedRadioModule {
public:
    // A key table entry: address bytes and key.
    struct TableEntry {
        std::vector<std::uint8_t> address;
        std::vector<std::uint8_t> key;
        bool active = false;
    };
    using Table = std::array<TableEntry, 65>;  // by position 1..64

    std::unique_ptr<SimulatedRadioModule> clone() const override {
        return std::make_unique<SimRadioCraftsModule>(*this);
    }
    const scan::WirelessModuleInfo& identity() const override;
    bool onDatagram(std::span<const std::uint8_t> datagram, std::vector<std::uint8_t>& reply,
                    std::string& log) override;
    void reset() override;
    std::vector<std::uint8_t> forward(std::span<const std::uint8_t> frame, std::uint8_t signal) const override;

    const Table& table() const { return m_table; }

private:
    enum class Pending { None, Memory, AddressPosition, Address, KeyPosition, Key, ActivatePosition, Activate };

    Table m_table{};
    Pending m_pending = Pending::None;
    int m_position = 0;
};

}  // namespace cardenor::sim
