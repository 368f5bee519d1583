#pragma once

#include <ostream>
#include <string_view>

namespace cardenor {

// A JSON string literal for UTF-8 text, with the quote, the backslash and the control characters
// escaped.
void writeJsonString(std::ostream& out, std::string_view text);

}  // namespace cardenor
