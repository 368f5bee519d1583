#include "common/QuotedText.h"

namespace cardenor {

namespace {
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::string quotedText(std::string_view value) {
    std::size_t characters = 0;
    std::size_t cut = value.size();
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (isContinuationByte(value[i])) continue;
        if (characters == kQuotedCharacters) cut = i;
        ++characters;
    }
    std::string out = "\"";
    if (characters <= kQuotedCharacters) {
        out.append(value).push_back('"');
        return out;
    }
    out.append(value.substr(0, cut)).append("...\" (").append(std::to_string(characters)).append(" characters)");
    return out;
}

}  // namespace cardenor
