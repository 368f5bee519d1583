#pragma once

#include <string_view>

#include "base/VersionRow.h"

namespace cardenor {

// "1.523" -> 1523: the text after the first blank (or all of it), trimmed; its 1st, 3rd, 4th and
// 5th characters read as a decimal number. -1 when that is not possible.
int Conv_Version(std::string_view Ver_str);

// True when the server's answer names a newer version than the model's own.
bool isNewerVersion(int deviceType, std::string_view answer);

}  // namespace cardenor
