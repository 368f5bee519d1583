#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "converter-sim/SimRadioCraftsModule.h"
#include "converter-sim/SimulatedRadioModule.h"
#include "mbusprotocol/WirelessModule.h"

namespace cardenor::sim {

// The converter's configuration mode and the radio module behind it: the converter answers the
// module type question, and every other datagram goes to the simulated module (a
// SimulatedRadioModule: SimTelitModule, SimRadioCraftsModule), which keeps what was written.
class RadioModuleSim {
public:
    using Module = scan::WirelessModule;
    using TableEntry = SimRadioCraftsModule::TableEntry;

    explicit RadioModuleSim(Module module = Module::Telit);
    RadioModuleSim(const RadioModuleSim& other);
    RadioModuleSim& operator=(const RadioModuleSim& other);
    RadioModuleSim(RadioModuleSim&&) noexcept = default;
    RadioModuleSim& operator=(RadioModuleSim&&) noexcept = default;
    ~RadioModuleSim();

    Module module() const { return m_sim->identity().module; }
    // What the converter answers to the module type question (LF CR name LF CR by default).
    void setTypeAnswer(std::optional<std::string> answer) { m_typeAnswer = std::move(answer); }

    // Handles one datagram while the converter is in configuration mode; true when it was the
    // module's (`reply` then holds the answer, empty for none).
    bool onDatagram(std::span<const std::uint8_t> datagram, std::vector<std::uint8_t>& reply, std::string& log);
    // The converter left configuration mode: the module stops receiving.
    void reset() { m_sim->reset(); }

    // The module forwards telegrams (set-up done).
    bool receiving() const { return m_sim->receiving(); }
    // Telit register values written ("ATSnnn=v"), by register; -1 for never written or another module.
    int telitRegister(int reg) const;
    // RadioCrafts table entries written by position (1..64); all empty for another module.
    const SimRadioCraftsModule::Table& radioCraftsTable() const;

private:
    std::unique_ptr<SimulatedRadioModule> m_sim;
    std::optional<std::string> m_typeAnswer;
};

}  // namespace cardenor::sim
