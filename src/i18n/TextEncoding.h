#pragma once

#include <string>
#include <string_view>

namespace cardenor {

// Decodes a text file's bytes to UTF-8: a UTF-8 or UTF-16 (LE/BE) byte-order mark selects that
// encoding; anything else is Windows-1252, the code page language files are written in.
// Malformed sequences become U+FFFD, never a failure.
std::string decodeTextFile(std::string_view bytes);

// Windows-1252 bytes to UTF-8.
std::string cp1252ToUtf8(std::string_view bytes);

}  // namespace cardenor
