#include "common/NumberText.h"

#include <limits>

namespace cardenor {

namespace {

int digitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses into a magnitude bounded by maxMagnitude; returns false on any stray character.
template <typename Signed>
std::optional<Signed> parseSigned(std::string_view text) {
    using Unsigned = std::make_unsigned_t<Signed>;
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    bool hex = false;
    if (pos < text.size() && (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X')) {
        hex = true;
        ++pos;
    } else if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        hex = true;
        pos += 2;
    }
    if (pos >= text.size()) return std::nullopt;

    const Unsigned limit = hex ? std::numeric_limits<Unsigned>::max()
                               : static_cast<Unsigned>(std::numeric_limits<Signed>::max()) + (negative ? 1u : 0u);
    const unsigned base = hex ? 16 : 10;
    Unsigned value = 0;
    for (; pos < text.size(); ++pos) {
        const int d = digitValue(text[pos], hex);
        if (d < 0) return std::nullopt;
        if (value > (limit - static_cast<Unsigned>(d)) / base) return std::nullopt;
        value = static_cast<Unsigned>(value * base + static_cast<Unsigned>(d));
    }
    if (negative) value = static_cast<Unsigned>(Unsigned{0} - value);
    return static_cast<Signed>(value);
}

}  // namespace

std::optional<std::int32_t> parseInt32(std::string_view text) { return parseSigned<std::int32_t>(text); }

std::optional<std::int64_t> parseInt64(std::string_view text) { return parseSigned<std::int64_t>(text); }

bool isNumberInRange(std::string_view text, std::int64_t lo, std::int64_t hi) {
    const auto value = parseInt64(text);
    return value && *value >= lo && *value <= hi;
}

}  // namespace cardenor
