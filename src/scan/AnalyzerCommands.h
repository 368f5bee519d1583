#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace cardenor::scan {

// The converter's analyzer-mode conversation: ASCII commands without terminator, and the answers
// it gives (LF = 0A, CR = 0D). Answers are compared whole, length included.
namespace analyzer {

inline constexpr std::string_view kEnable = "Tarvix_Enable_Analyzer_Mode";
inline constexpr std::string_view kEnabled = "\n\rAnalyzer_Mode Enabled!\n\r";
inline constexpr std::string_view kDisable = "Tarvix_Disable_Analyzer_Mode";
inline constexpr std::string_view kDisabled = "\n\rAnalyzer_Mode Disabled!\n\r";
inline constexpr std::string_view kLineSettingsDone = "\n\rDone!";
// The prefix of the binary line settings request.
inline constexpr std::string_view kLineSettings = "Tarvix_S_M:";

// What the converter sends back when no meter answered a frame it passed to the line.
inline constexpr std::string_view kNoSlave = "NO_SLAVE\n\r";

// Line parity as the user picks it: 0 none, 1 even, 2 odd.
inline constexpr int kParityNone = 0;
inline constexpr int kParityEven = 1;
inline constexpr int kParityOdd = 2;

// The 17-byte line settings request: "Tarvix_S_M:", the baud rate as a 32-bit big-endian number,
// "," and the parity code of the converter (0 none, 2 even, 1 odd). `parity` is the user's index.
void buildLineSettings(std::vector<std::uint8_t>& out, std::uint32_t baudrate, int parity);

// The received bytes, each taken as one character, equal `text` exactly.
bool answerIs(std::span<const std::uint8_t> answer, std::string_view text);

}  // namespace analyzer

}  // namespace cardenor::scan
