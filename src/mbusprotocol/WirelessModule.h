#pragma once

#include <cstdint>

namespace cardenor::scan {

// What follows the radio frame (without CRC) in a datagram the converter forwards: the Telit
// module appends 2 bytes and the RadioCrafts module 1, the last of them being the signal byte.
// `None` is a raw telegram with nothing appended (a telegram typed in by the user).
enum class WirelessModule : std::uint8_t { Telit, RadioCrafts, None };

}  // namespace cardenor::scan
