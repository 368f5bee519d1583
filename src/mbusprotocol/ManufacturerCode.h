#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace cardenor::scan {

// The manufacturer code of three letters "A".."Z" (upper or lower case), as a telegram header
// carries it: 5 bits a letter, "A" = 1. Nothing for any other text.
std::optional<std::uint16_t> manufacturerCode(std::string_view letters);

}  // namespace cardenor::scan
