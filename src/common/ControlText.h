#pragma once

#include <string>
#include <string_view>

namespace cardenor {

// Text from outside (a meter's strings and plain-text units) made safe to print on a terminal or
// show in a window: the control characters (00..1F, 7F, and the C1 controls U+0080..U+009F) are
// written as "\x1B" (C1 controls as "\u009B"), and the backslash itself as "\\", so that an
// escaped text reads back unambiguously. Every other character, UTF-8 included, stays as it is.
std::string escapeControls(std::string_view text);

// True when `text` holds a character that escapeControls would rewrite.
bool hasControls(std::string_view text);

}  // namespace cardenor
