#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "converter-sim/SimLine.h"

namespace cardenor::sim {

// The line's answer to one frame.
struct LineAnswer {
    bool answered = false;            // some meter answered; otherwise `report` says what the converter sends
    std::vector<std::uint8_t> bytes;  // what the converter received from the line
    NoAnswerReport report = NoAnswerReport::NoSlave;
    std::string what;  // for the log: "REQ_UD2 to 5: telegram 2 of 3 from Heat meter"
};

// The meters of a simulated M-Bus line (EN 13757-2/-3), answering the frames the converter puts
// on the line: SND_NKE, REQ_UD2 with the frame count bit, application reset, selection by
// secondary address with wildcards, and deselection. Several meters answering at once garble
// their answers, as on a real line.
class MBusLineSim {
public:
    explicit MBusLineSim(SimLine line);

    LineAnswer transfer(std::span<const std::uint8_t> frame);

    const SimLine& line() const { return m_line; }

private:
    struct MeterState {
        bool selected = false;
        int lastFcb = -1;  // frame count bit of the last REQ_UD2; -1 after a reset
        std::size_t current = 0;
        std::size_t sent = 0;  // telegrams sent since the last reset
    };

    // The meters a frame to `address` reaches (253: the selected ones; 254 and 255: all).
    std::vector<std::size_t> addressed(std::uint8_t address) const;
    std::vector<std::uint8_t> nextTelegram(std::size_t meter, std::uint8_t c, std::string& what);
    bool matches(const SimMeter& meter, std::span<const std::uint8_t> pattern) const;
    LineAnswer combine(std::vector<std::vector<std::uint8_t>> answers, const std::vector<std::size_t>& reached,
                       std::string what) const;

    SimLine m_line;
    std::vector<MeterState> m_state;
};

}  // namespace cardenor::sim
