#include "update/IpAddress.h"

#include "common/NumberText.h"

namespace cardenor {

namespace {
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}
}  // namespace

bool Valid_IP(std::string_view text, std::array<int, 4>& parts) {
    text = trimmed(text);
    if (text.find('.') == std::string_view::npos) return false;
    std::array<int, 4> found{};
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const auto dot = text.find('.', start);
        const bool last = i == 3;
        if (last != (dot == std::string_view::npos)) return false;  // fewer or more than three dots
        const auto part = trimmed(text.substr(start, last ? std::string_view::npos : dot - start));
        const auto value = parseInt32(part);
        if (!value || *value < 0 || *value > 255) return false;
        found[static_cast<std::size_t>(i)] = *value;
        start = dot + 1;
    }
    parts = found;
    return true;
}

std::string ipText(const std::array<int, 4>& parts) {
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "." +
           std::to_string(parts[3]);
}

}  // namespace cardenor
