#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "mbusprotocol/WirelessAddress.h"

namespace cardenor::scan {

// The RadioCrafts module takes single command bytes and answers with the ">" prompt.
namespace radio {

inline constexpr std::uint8_t kRcPrompt = '>';
inline constexpr std::uint8_t kRcConfig = 0x00;     // enter configuration
inline constexpr std::uint8_t kRcReadMemory = '0';  // answers the 256 memory bytes and the prompt
inline constexpr std::size_t kRcMemoryAnswerSize = 257;
inline constexpr std::uint8_t kRcWriteMemory = 'M';  // address/value pairs up to FF
inline constexpr std::uint8_t kRcEndMemory = 0xFF;
inline constexpr std::uint8_t kRcAddressTable = 'B';
inline constexpr std::uint8_t kRcKeyTable = 'K';
inline constexpr std::uint8_t kRcActivate = 'A';
inline constexpr std::uint8_t kRcExit = 'X';
inline constexpr std::array<std::uint8_t, 2> kRcActivateEntry = {0x00, 0x40};
// Positions of the module's key table; 1..63 are cleared at every start.
inline constexpr int kRcFirstPosition = 1;
inline constexpr int kRcLastClearedPosition = 63;
inline constexpr int kRcLastPosition = 64;

// The memory settings for a mode code: address/value pairs, the second value being the mode.
std::array<std::uint8_t, 16> radioCraftsMemory(int modeCode);

// Answers: ">" alone; ">" as the first byte; 257 bytes ending in ">".
bool isPrompt(std::span<const std::uint8_t> answer);
bool startsWithPrompt(std::span<const std::uint8_t> answer);
bool isMemoryAnswer(std::span<const std::uint8_t> answer);

// The address table entry of a meter: identification bytes 0..3, manufacturer low and high,
// version, device type.
std::array<std::uint8_t, 8> radioCraftsAddressBytes(const WirelessAddress& meter);

}  // namespace radio

}  // namespace cardenor::scan
