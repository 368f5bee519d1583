#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cardenor::sim {

// The converter's configuration mode and the radio module behind it. The Telit module takes AT
// commands (each answered "OK" CR) after "+++" and returns to receiving with "ATO"; the
// RadioCrafts module enters configuration on the byte 00, answers its commands with the ">"
// prompt and returns to receiving with "X". Registers and key table entries written are kept.
class RadioModuleSim {
public:
    enum class Module { Telit, RadioCrafts };

    explicit RadioModuleSim(Module module = Module::Telit) : m_module(module) {}

    Module module() const { return m_module; }
    // What the converter answers to the module type question (LF CR name LF CR by default).
    void setTypeAnswer(std::optional<std::string> answer) { m_typeAnswer = std::move(answer); }

    // Handles one datagram while the converter is in configuration mode; true when it was the
    // module's (`reply` then holds the answer, empty for none).
    bool onDatagram(std::span<const std::uint8_t> datagram, std::vector<std::uint8_t>& reply, std::string& log);
    // The converter left configuration mode: the module stops receiving.
    void reset();

    // The module forwards telegrams (set-up done).
    bool receiving() const { return m_receiving; }
    // Telit register values written ("ATSnnn=v"), by register; -1 for never written.
    int telitRegister(int reg) const;
    // RadioCrafts table entries written by position (1..64): address bytes and key.
    struct TableEntry {
        std::vector<std::uint8_t> address;
        std::vector<std::uint8_t> key;
        bool active = false;
    };
    const std::array<TableEntry, 65>& radioCraftsTable() const { return m_table; }

private:
    bool telit(std::span<const std::uint8_t> datagram, std::vector<std::uint8_t>& reply, std::string& log);
    bool radioCrafts(std::span<const std::uint8_t> datagram, std::vector<std::uint8_t>& reply, std::string& log);

    enum class RcPending { None, Memory, AddressPosition, Address, KeyPosition, Key, ActivatePosition, Activate };

    Module m_module;
    std::optional<std::string> m_typeAnswer;
    bool m_receiving = false;
    bool m_commandMode = false;  // Telit after "+++", RadioCrafts after 00
    std::array<int, 512> m_registers{};
    std::array<TableEntry, 65> m_table{};
    RcPending m_pending = RcPending::None;
    int m_position = 0;
};

}  // namespace cardenor::sim
