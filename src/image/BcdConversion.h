#pragma once

#include <cstdint>

namespace cardenor::image {

// Eight-digit BCD: the decimal digits of value, lowest first, one per nibble. Digits beyond
// the eighth are dropped (4294967295 gives 0x94967295).
std::uint32_t To_BCD8(std::uint32_t value);

}  // namespace cardenor::image
