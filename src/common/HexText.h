#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cardenor {

// Bytes written as hexadecimal digits, with blanks, tabs and line ends allowed between them
// ("68 1B 1B 68 ..."). Returns an empty text on success, else what is wrong and where.
std::string parseHexText(std::string_view text, std::vector<std::uint8_t>& bytes);

// `value` as exactly `digits` upper-case hexadecimal digits (the lowest ones, zero-padded):
// hexDigits(0x1B, 2) is "1B", hexDigits(0x12345678, 8) is "12345678".
std::string hexDigits(std::uint32_t value, int digits);

// Bytes as upper-case hexadecimal digits, two per byte, without separators: "0C01FF".
std::string hexText(std::span<const std::uint8_t> bytes);

}  // namespace cardenor
