#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cardenor::scan {

// The medium (device type) byte of a meter's header (EN 13757-3, also the device type of a
// wireless link or application layer address), in words: 7 "water", 8 "heat cost allocator".
// Codes the standard reserves read "reserved".
std::string_view mediumName(std::uint8_t code);

// The code with its name beside it, as shown to the user: "7 (water)".
std::string mediumText(int code);

}  // namespace cardenor::scan
