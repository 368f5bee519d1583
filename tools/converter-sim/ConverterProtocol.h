#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "converter-sim/ConverterFaults.h"
#include "converter-sim/MBusLineSim.h"
#include "converter-sim/RadioModuleSim.h"

namespace cardenor::sim {

// One datagram the converter sends back.
struct Reply {
    std::vector<std::uint8_t> bytes;
    bool forged = false;  // sent from another port (the faults' spoof)
};

// The converter's side of the analyzer-mode conversation, without sockets: the enable and disable
// commands, the M-Bus line settings and, in analyzer mode, every other datagram passed to the
// simulated line as one M-Bus frame, its answer coming back as one datagram.
//
// In configuration mode the datagrams go to the simulated radio module instead.
class ConverterProtocol {
public:
    explicit ConverterProtocol(SimLine line);

    void setFaults(const ConverterFaults& faults) {
        m_faults = faults;
        m_radio.setTypeAnswer(faults.radioTypeAnswer);
    }
    const ConverterFaults& faults() const { return m_faults; }

    // The replies to one datagram from the PC, in the order to send them; `log` says what happened.
    std::vector<Reply> onDatagram(std::span<const std::uint8_t> datagram, std::string& log);

    bool analyzerMode() const { return m_analyzerMode; }
    bool configurationMode() const { return m_configurationMode; }
    // The radio module forwards the telegrams it hears.
    bool radioReceiving() const { return m_configurationMode && m_radio.receiving(); }
    const RadioModuleSim& radio() const { return m_radio; }
    std::uint32_t baudrate() const { return m_baudrate; }
    int parityCode() const { return m_parityCode; }
    const SimLine& line() const { return m_line.line(); }

private:
    std::vector<Reply> answer(std::vector<std::uint8_t> bytes);
    std::vector<Reply> answer(std::string_view text);

    MBusLineSim m_line;
    ConverterFaults m_faults;
    bool m_analyzerMode = false;
    bool m_configurationMode = false;
    RadioModuleSim m_radio;
    std::uint32_t m_baudrate = 2400;
    int m_parityCode = 2;
    int m_disablesIgnored = 0;
    std::size_t m_lineFrames = 0;  // frames for the line so far (the unplugged fault counts them)
};

}  // namespace cardenor::sim
