#include "scanui/ScanEntries.h"

#include <algorithm>

#include "base/RadioModes.h"
#include "common/HexText.h"
#include "common/NumberText.h"

namespace cardenor::scanui {

namespace {

CheckedNumber inRange(std::string_view text, int lo, int hi, int error) {
    const auto value = parseInt32(text);
    if (!value || *value < lo || *value > hi) return {0, error};
    return {*value, 0};
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

CheckedNumber appResetByte(bool ticked, std::string_view text) {
    if (!ticked || text.empty()) return {-1, 0};
    return inRange(text, 0, 255, 443);
}

CheckedNumber wirelessPort(std::string_view text) { return inRange(text, 0, 65535, 438); }

CheckedNumber startRegister(std::string_view text) { return inRange(text, 1, 65535, 506); }

int baudFromText(std::string_view text) { return parseInt32(text).value_or(2400); }

int cutAfterFromText(std::string_view text) { return parseInt32(text).value_or(3); }

int wMBusModeCode(int position) { return radioModeAt(position).code; }

int nodeStartValue(std::string_view text) { return parseInt32(text).value_or(1); }

std::optional<CheckMessage> checkNodeStartCells(const std::vector<std::string>& cells, const MessageTable& messages) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string row = std::to_string(i + 1);
        if (cells[i].empty()) return CheckMessage{708, messages[708] + row + messages[709]};
        if (!isNumberInRange(cells[i], 1, 59999)) return CheckMessage{708, messages[708] + row + messages[710]};
    }
    return std::nullopt;
}

int wirelessKeyError(std::string_view text) {
    if (text.size() != 32) return 604;
    for (const char c : text)
        if (hexDigit(c) < 0) return 603;
    return 0;
}

std::array<std::uint8_t, 16> wirelessKeyBytes(std::string_view text) {
    std::array<std::uint8_t, 16> key{};
    for (std::size_t i = 0; i < key.size() && 2 * i + 1 < text.size(); ++i) {
        const int high = hexDigit(text[2 * i]);
        const int low = hexDigit(text[2 * i + 1]);
        if (high >= 0 && low >= 0) key[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return key;
}

std::string wirelessKeyText(std::span<const std::uint8_t> key) {
    return hexText(key.first(std::min<std::size_t>(16, key.size())));
}

}  // namespace cardenor::scanui
