#pragma once

#include <string_view>

namespace cardenor {

// Removes blanks and control characters at both ends, as the converters' tools trim texts.
inline std::string_view trimText(std::string_view s) {
    auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace cardenor
