#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace cardenor {

// Numbers typed by the user are kept as text and converted when used: optional leading
// blanks, an optional sign, then decimal digits, or hexadecimal digits after "$", "x", "X",
// "0x" or "0X". Anything else (trailing blanks included) is not a number.
//
// Decimal texts must fit the target width. Hexadecimal texts may use the full unsigned
// width and wrap into the signed type ("$FFFFFFFF" is -1), as the converter's older tools did.
std::optional<std::int32_t> parseInt32(std::string_view text);
std::optional<std::int64_t> parseInt64(std::string_view text);

// Convenience for range checks: true when the text is a number within [lo, hi].
bool isNumberInRange(std::string_view text, std::int64_t lo, std::int64_t hi);

}  // namespace cardenor
