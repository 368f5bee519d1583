#include "update/IcmpPacket.h"

#include <algorithm>

namespace cardenor {

namespace {
std::uint16_t be16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}
}  // namespace

std::uint16_t IcmpPacket::checksum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) sum += be16(bytes, i);
    if (i < bytes.size()) sum += static_cast<std::uint32_t>(bytes[i]) << 8;
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

std::vector<std::uint8_t> IcmpPacket::echoRequest(std::uint16_t identifier, std::uint16_t sequence,
                                                  std::string_view payload, std::size_t maxSize) {
    const std::size_t dataLength = std::min(payload.size(), maxSize > kHeaderSize ? maxSize - kHeaderSize : 0);
    std::vector<std::uint8_t> packet(kHeaderSize + dataLength, 0);
    packet[0] = kEchoRequest;
    packet[1] = 0;
    packet[4] = static_cast<std::uint8_t>(identifier >> 8);
    packet[5] = static_cast<std::uint8_t>(identifier & 0xFF);
    packet[6] = static_cast<std::uint8_t>(sequence >> 8);
    packet[7] = static_cast<std::uint8_t>(sequence & 0xFF);
    std::copy_n(payload.begin(), dataLength, packet.begin() + kHeaderSize);
    const std::uint16_t sum = checksum(packet);
    packet[2] = static_cast<std::uint8_t>(sum >> 8);
    packet[3] = static_cast<std::uint8_t>(sum & 0xFF);
    return packet;
}

std::optional<IcmpPacket::Echo> IcmpPacket::parse(std::span<const std::uint8_t> bytes, bool withIpHeader) {
    std::uint32_t source = 0;
    if (withIpHeader) {
        if (bytes.size() < 20) return std::nullopt;
        if ((bytes[0] >> 4) != 4) return std::nullopt;
        const std::size_t headerLength = static_cast<std::size_t>(bytes[0] & 0x0F) * 4;
        if (headerLength < 20 || headerLength > bytes.size()) return std::nullopt;
        if (bytes[9] != 1) return std::nullopt;  // not ICMP
        const std::size_t totalLength = be16(bytes, 2);
        if (totalLength < headerLength) return std::nullopt;
        source = (static_cast<std::uint32_t>(bytes[12]) << 24) | (static_cast<std::uint32_t>(bytes[13]) << 16) |
                 (static_cast<std::uint32_t>(bytes[14]) << 8) | bytes[15];
        // Trust the datagram's own length where it is shorter than what was read.
        bytes = bytes.subspan(headerLength, std::min(totalLength, bytes.size()) - headerLength);
    }
    if (bytes.size() < kHeaderSize) return std::nullopt;
    const std::uint8_t type = bytes[0];
    if ((type != kEchoReply && type != kEchoRequest) || bytes[1] != 0) return std::nullopt;
    return Echo{type, be16(bytes, 4), be16(bytes, 6), source, bytes.size() - kHeaderSize};
}

}  // namespace cardenor
