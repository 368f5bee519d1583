#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cardenor::scan {

// An IPv4 address and UDP port, in host order.
struct UdpPeer {
    std::uint32_t address = 0;
    std::uint16_t port = 0;

    // "192.168.2.205" and a port; nothing when the text is not a dotted IPv4 address.
    static std::optional<UdpPeer> parse(std::string_view dottedAddress, std::uint16_t port);

    bool isLoopback() const { return (address >> 24) == 127; }
    std::string addressText() const;
    std::string text() const;  // "127.0.0.1:10000"

    // Packed into one 64-bit value, so it can live in an atomic.
    std::uint64_t packed() const { return std::uint64_t{address} << 16 | port; }
    static UdpPeer unpack(std::uint64_t value) {
        return {static_cast<std::uint32_t>(value >> 16), static_cast<std::uint16_t>(value & 0xFFFF)};
    }

    friend bool operator==(const UdpPeer&, const UdpPeer&) = default;
};

}  // namespace cardenor::scan
