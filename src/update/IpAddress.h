#pragma once

#include <array>
#include <string>
#include <string_view>

namespace cardenor {

// Valid_IP: true when text, after trimming blanks, holds exactly three "." separators and each
// of the four parts, trimmed, is a number from 0 to 255 (the usual number-text rule, so "$FF"
// counts as 255). The parts are returned as numbers. Text without a "." fails at once.
bool Valid_IP(std::string_view text, std::array<int, 4>& parts);

// The dotted-decimal form of four parts ("192.168.2.205").
std::string ipText(const std::array<int, 4>& parts);

}  // namespace cardenor
