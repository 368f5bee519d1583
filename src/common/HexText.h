#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cardenor {

// Bytes written as hexadecimal digits, with blanks, tabs and line ends allowed between them
// ("68 1B 1B 68 ..."). Returns an empty text on success, else what is wrong and where.
std::string parseHexText(std::string_view text, std::vector<std::uint8_t>& bytes);

}  // namespace cardenor
