#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cardenor::scan {

// A decoded value as the user reads it: up to 15 significant digits; fixed notation unless the
// value has more than 15 digits before the decimal point or its magnitude is below 0.00001, then
// scientific ("1.5E20", "2.5E-7"); zero is "0". The decimal separator is the caller's (the user's
// locale); the engine itself is locale-free.
std::string formatValueText(long double value, std::string_view decimalSeparator);

// The text formatValueText gives for the exact number ±magnitude·10^exponent, built from its
// decimal digits without floating point. Returns false, and leaves `out` alone, when the number
// has more than 15 significant digits (formatValueText rounds those).
bool formatDecimalText(std::uint64_t magnitude, bool negative, int exponent, std::string_view decimalSeparator,
                       std::string& out);

}  // namespace cardenor::scan
