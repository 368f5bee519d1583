#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cardenor {

// A value from a document or a user, quoted for a message: at most kQuotedCharacters
// characters between double quotes; a longer value is cut (never inside a UTF-8 sequence),
// marked with "..." and followed by its length, so that a huge attribute cannot make a huge
// message.
inline constexpr std::size_t kQuotedCharacters = 40;
std::string quotedText(std::string_view value);

}  // namespace cardenor
