#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cardenor::sim {

// What the converter sends back when nobody on the line answered a frame: "NO_SLAVE" LF CR, as a
// real converter does, or no datagram at all (the scanner's time-out then decides).
enum class NoAnswerReport { NoSlave, Nothing };

// How much of the protocol a simulated meter takes part in.
enum class MeterAnswers {
    All,      // acknowledges and sends its telegrams
    AckOnly,  // acknowledges SND_NKE, resets and selections, never sends a telegram
    None,     // never answers (a meter with a broken transmitter)
};

// One meter on the simulated M-Bus line.
struct SimMeter {
    std::string name;
    int primary = -1;  // primary address 0..250; -1: reachable by secondary address only
    // Bytes 7..14 of its telegrams: identification number (4 BCD bytes, least significant first),
    // manufacturer (2 bytes), version, medium. Selections are matched against them.
    std::array<std::uint8_t, 8> identity{};
    // Its telegrams as sent on the line (valid long frames), in the order of the frame count bit.
    std::vector<std::vector<std::uint8_t>> telegrams;
    MeterAnswers answers = MeterAnswers::All;
    // When this meter is addressed and stays silent; nothing: the line's setting.
    std::optional<NoAnswerReport> noAnswer;
    // A meter that falls silent after sending this many telegrams since its last reset (a line
    // fault in the middle of a read-out); nothing: it never does.
    std::optional<std::size_t> telegramLimit;
};

// A meter from telegrams given as they were read from a real meter: the address byte is set to
// `primary` (when 0..250) and the identification to `id` (8 decimal digits; empty keeps the first
// telegram's), with the checksums made good. The telegrams must be valid long frames.
SimMeter makeSimMeter(std::string name, int primary, const std::string& id,
                      std::vector<std::vector<std::uint8_t>> telegrams);

// The identification number of a meter as the scanner shows it, e.g. "12345678".
std::string identificationText(const SimMeter& meter);

}  // namespace cardenor::sim
