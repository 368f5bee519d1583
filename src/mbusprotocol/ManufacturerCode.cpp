#include "mbusprotocol/ManufacturerCode.h"

namespace cardenor::scan {

std::optional<std::uint16_t> manufacturerCode(std::string_view letters) {
    if (letters.size() != 3) return std::nullopt;
    std::uint16_t code = 0;
    for (const char c : letters) {
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper < 'A' || upper > 'Z') return std::nullopt;
        code = static_cast<std::uint16_t>(code << 5 | (upper - 'A' + 1));
    }
    return code;
}

}  // namespace cardenor::scan
