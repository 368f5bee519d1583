#include "mbusprotocol/ApplicationError.h"

#include <array>

namespace cardenor::scan {

namespace {

// EN 13757-3, codes of the application errors reported with CI 70. A response without an error
// byte counts as code 00.
constexpr std::array<std::string_view, 10> kApplicationErrors{
    "Unspecified error",
    "Unimplemented CI-Field",
    "Buffer too long, truncated",
    "Too many records",
    "Premature end of record",
    "More than 10 DIFEs",
    "More than 10 VIFEs",
    "Reserved",
    "Application too busy for handling readout request",
    "Too many readouts",
};

}  // namespace

std::string_view applicationErrorText(std::uint8_t code) {
    return code < kApplicationErrors.size() ? kApplicationErrors[code] : "Reserved";
}

}  // namespace cardenor::scan
