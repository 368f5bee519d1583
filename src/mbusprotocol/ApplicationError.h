#pragma once

#include <cstdint>
#include <string_view>

namespace cardenor::scan {

// What the error byte of an application error response (CI 70) means, EN 13757-3; "Reserved"
// for codes the standard does not assign.
std::string_view applicationErrorText(std::uint8_t code);

}  // namespace cardenor::scan
