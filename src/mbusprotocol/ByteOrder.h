#pragma once

#include <cstdint>

namespace cardenor::scan {

// Order of the bytes of multi-byte values in a telegram, chosen by its CI field: least significant
// byte first (CI 72, 73, 78, 7A) or most significant byte first (CI 76, 77).
enum class ByteOrder : std::uint8_t { LsbFirst, MsbFirst };

}  // namespace cardenor::scan
