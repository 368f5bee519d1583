#pragma once

#include <cstdint>

#include "update/EchoClient.h"

namespace cardenor {

// ICMP echo over a real socket. It uses an unprivileged ICMP datagram socket where the system
// allows one (Linux with net.ipv4.ping_group_range) and a raw ICMP socket otherwise; only
// echo replies from the target that carry our identifier and sequence number count.
class IcmpEchoClient : public EchoClient {
public:
    IcmpEchoClient();

    EchoReply echo(const std::string& ipv4, std::string_view payload, std::chrono::milliseconds timeout) override;

    // True when this process may open either kind of ICMP socket.
    static bool socketsAvailable();

private:
    std::uint16_t m_identifier;
};

}  // namespace cardenor
