#include "mbusprotocol/WirelessUnreadable.h"

namespace cardenor::scan {

std::string_view unreadableText(WirelessUnreadable reason) {
    static constexpr std::string_view kTexts[] = {
        "",
        "wrong length",
        "too short",
        "unknown CI",
        "no key",
        "wrong key",
        "MAC failed",
        "encrypted, not decrypted by the radio module",
        "unsupported security layer",
        "meter list full",
    };
    return kTexts[static_cast<std::size_t>(reason)];
}

}  // namespace cardenor::scan
