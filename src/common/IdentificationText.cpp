#include "common/IdentificationText.h"

#include "common/HexText.h"
#include "common/NumberText.h"

namespace cardenor {

namespace {

constexpr std::uint32_t kLargestDecimal = 0x7FFFFFFF;

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::string identificationText(std::uint32_t id) { return hexDigits(id, 8); }

std::string identificationDocumentText(std::uint32_t id) {
    return id <= kLargestDecimal ? std::to_string(id) : "0x" + hexDigits(id, 8);
}

std::optional<std::uint32_t> identificationFromNumberText(std::string_view text) {
    const auto value = parseInt64(text);
    if (!value || *value < -0x80000000LL || *value > 0xFFFFFFFFLL) return std::nullopt;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(*value));
}

std::optional<std::uint32_t> identificationFromTyped(std::string_view text) {
    const std::string_view t = trimmed(text);
    if (t.size() == 8) {
        std::uint32_t id = 0;
        for (const char c : t) {
            if (!isHexDigit(c)) return std::nullopt;
            id = id << 4 | static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        return id;
    }
    const bool prefixed = !t.empty() && (t[0] == '$' || t.starts_with("0x") || t.starts_with("0X"));
    if (!prefixed) return std::nullopt;
    const auto value = parseInt64(t);
    if (!value || *value < 0 || *value > 0xFFFFFFFFLL) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

}  // namespace cardenor
