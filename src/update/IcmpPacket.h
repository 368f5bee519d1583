#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace cardenor {

// ICMP echo messages (RFC 792): building a request and reading a reply off the wire.
class IcmpPacket {
public:
    static constexpr std::uint8_t kEchoReply = 0;
    static constexpr std::uint8_t kEchoRequest = 8;
    static constexpr std::size_t kHeaderSize = 8;

    struct Echo {
        std::uint8_t type;
        std::uint16_t identifier;
        std::uint16_t sequence;
        std::uint32_t source;  // IPv4 source in host order; 0 when the bytes had no IP header
        std::size_t dataLength;
    };

    // An echo request: header with checksum, then the payload, cut to maxSize bytes in all.
    static std::vector<std::uint8_t> echoRequest(std::uint16_t identifier, std::uint16_t sequence,
                                                 std::string_view payload, std::size_t maxSize);

    // Reads an ICMP echo or echo reply. withIpHeader: the bytes start with the IPv4 header (raw
    // sockets); datagram ICMP sockets deliver the ICMP message alone. Any malformed or truncated
    // input, or another ICMP type, gives nothing.
    static std::optional<Echo> parse(std::span<const std::uint8_t> bytes, bool withIpHeader);

    // The Internet checksum (one's complement of the one's-complement sum of 16-bit words).
    static std::uint16_t checksum(std::span<const std::uint8_t> bytes);
};

}  // namespace cardenor
