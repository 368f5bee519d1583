#pragma once

#include <string>
#include <string_view>

namespace cardenor::scan {

// A decoded value as the user reads it: up to 15 significant digits; fixed notation unless the
// value has more than 15 digits before the decimal point or its magnitude is below 0.00001, then
// scientific ("1.5E20", "2.5E-7"); zero is "0". The decimal separator is the caller's (the user's
// locale); the engine itself is locale-free.
std::string formatValueText(long double value, std::string_view decimalSeparator);

}  // namespace cardenor::scan
