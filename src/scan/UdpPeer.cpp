#include "scan/UdpPeer.h"

#include <charconv>

namespace cardenor::scan {

std::optional<UdpPeer> UdpPeer::parse(std::string_view text, std::uint16_t port) {
    // Exactly four decimal parts 0..255 separated by dots, nothing else.
    std::uint32_t address = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (p == end || *p != '.') return std::nullopt;
            ++p;
        }
        if (p == end || *p < '0' || *p > '9') return std::nullopt;
        unsigned value = 0;
        const auto [next, error] = std::from_chars(p, end, value);
        if (error != std::errc() || value > 255 || next - p > 3) return std::nullopt;
        address = address << 8 | value;
        p = next;
    }
    if (p != end) return std::nullopt;
    return UdpPeer{address, port};
}

std::string UdpPeer::addressText() const {
    return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xFF) + "." +
           std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::string UdpPeer::text() const { return addressText() + ":" + std::to_string(port); }

}  // namespace cardenor::scan
