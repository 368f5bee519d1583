#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cardenor::sim {

// Ways the simulated converter can misbehave, to try the scanner's failure paths.
struct ConverterFaults {
    bool mute = false;                              // answers nothing at all
    std::size_t unpluggedAfter = 0;                 // after this many frames for the line, answers nothing (0: never)
    std::optional<std::string> enabledAnswer;       // in place of the analyzer-enabled text
    std::optional<std::string> lineSettingsAnswer;  // in place of LF CR "Done!"
    int disableUnanswered = 0;                      // the first N disable commands get no answer
    std::optional<std::string> radioTypeAnswer;     // in place of the radio module's name
    bool spoof = false;                       // before every answer, a forged datagram from another port of this host
    std::size_t oversizeTelegrams = 0;        // telegrams sent padded to this many bytes (0: as they are)
    std::chrono::milliseconds replyDelay{0};  // a slow converter: each answer leaves this much later
    // A radio telegram still in flight: sent ahead of the answer to each command that switches
    // reception off (a key being installed, configuration mode being left).
    std::vector<std::uint8_t> lateTelegram;
    // Telegrams the module forwards right behind the answer to the command that starts reception
    // (Telit "ATO"; RadioCrafts "X", which has no answer), as a busy radio channel does.
    std::vector<std::vector<std::uint8_t>> burstOnReceiving;
};

}  // namespace cardenor::sim
