#pragma once

#include <string>
#include <string_view>

namespace cardenor {

// Appends one CSV field (RFC 4180): as it is, or in double quotes with its quotes doubled when it
// holds a comma, a quote or a line break.
void appendCsvField(std::string& out, std::string_view field);

}  // namespace cardenor
