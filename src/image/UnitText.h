#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cardenor::image {

// The converter stores unit texts as 8-bit characters (ISO 8859-1). Converts the document's
// UTF-8 text: characters up to U+00FF become one byte each; a character above U+00FF cannot
// be stored and gives nullopt. Bytes that are not valid UTF-8 are taken as they stand.
std::optional<std::string> unitTextToLatin1(std::string_view utf8);

}  // namespace cardenor::image
