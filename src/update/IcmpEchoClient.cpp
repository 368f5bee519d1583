#include "update/IcmpEchoClient.h"

#include <array>
#include <functional>
#include <random>
#include <stdexcept>
#include <system_error>

#include <asio.hpp>

#include "update/IcmpPacket.h"

namespace cardenor {

namespace {

using DatagramIcmp = asio::generic::datagram_protocol;
using RawIcmp = asio::generic::raw_protocol;

DatagramIcmp datagramIcmp() { return DatagramIcmp(AF_INET, IPPROTO_ICMP); }
RawIcmp rawIcmp() { return RawIcmp(AF_INET, IPPROTO_ICMP); }

template <class Endpoint>
std::uint32_t ipv4Of(const Endpoint& endpoint) {
    if (endpoint.data()->sa_family != AF_INET) return 0;
    const auto* in = reinterpret_cast<const sockaddr_in*>(endpoint.data());
    return ntohl(in->sin_addr.s_addr);
}

// Sends the request on an open socket and waits until a matching reply arrives or the time-out passes.
template <class Socket>
EchoReply exchange(asio::io_context& io, Socket& socket, const asio::ip::address_v4& target,
                   const std::vector<std::uint8_t>& request, bool rawSocket, std::uint16_t identifier,
                   std::chrono::milliseconds timeout) {
    using Endpoint = typename Socket::endpoint_type;
    const Endpoint to(asio::ip::icmp::endpoint(target, 0));
    std::error_code ec;
    socket.send_to(asio::buffer(request), to, 0, ec);
    if (ec) throw std::runtime_error("ICMP echo to " + target.to_string() + ": " + ec.message());

    std::array<std::uint8_t, EchoClient::kPacketSize + 60 + IcmpPacket::kHeaderSize> buffer{};
    Endpoint from;
    EchoReply result = EchoReply::None;
    asio::steady_timer deadline(io, timeout);
    deadline.async_wait([&](std::error_code e) {
        if (!e) socket.cancel();
    });
    std::function<void()> receive = [&] {
        socket.async_receive_from(asio::buffer(buffer), from, [&](std::error_code e, std::size_t n) {
            if (e) {
                // Cancelled by the deadline, or the socket failed: no reply either way.
                deadline.cancel();
                return;
            }
            const auto echo = IcmpPacket::parse(std::span(buffer.data(), n), rawSocket);
            // A datagram socket delivers only replies to its own identifier, which the
            // system chooses; on a raw socket every ICMP message arrives, our request included.
            const bool ours = echo && echo->type == IcmpPacket::kEchoReply && echo->sequence == EchoClient::kSequence &&
                              ipv4Of(from) == target.to_uint() && (!rawSocket || echo->identifier == identifier);
            if (ours) {
                result = echo->dataLength > 0 ? EchoReply::WithData : EchoReply::WithoutData;
                deadline.cancel();
                return;
            }
            receive();
        });
    };
    receive();
    io.run();
    return result;
}

}  // namespace

IcmpEchoClient::IcmpEchoClient() {
    std::random_device random;
    m_identifier = static_cast<std::uint16_t>(random() & 0xFFFF);
}

EchoReply IcmpEchoClient::echo(const std::string& ipv4, std::string_view payload, std::chrono::milliseconds timeout) {
    std::error_code ec;
    const auto target = asio::ip::make_address_v4(ipv4, ec);
    if (ec) throw std::runtime_error("Not an IPv4 address: " + ipv4);
    const auto request = IcmpPacket::echoRequest(m_identifier, kSequence, payload, kPacketSize);

    asio::io_context io;
    asio::basic_datagram_socket<DatagramIcmp> datagram(io);
    datagram.open(datagramIcmp(), ec);
    if (!ec) return exchange(io, datagram, target, request, false, m_identifier, timeout);

    asio::basic_raw_socket<RawIcmp> raw(io);
    raw.open(rawIcmp(), ec);
    if (ec) throw std::runtime_error("No ICMP socket may be opened: " + ec.message());
    return exchange(io, raw, target, request, true, m_identifier, timeout);
}

bool IcmpEchoClient::socketsAvailable() {
    asio::io_context io;
    std::error_code ec;
    asio::basic_datagram_socket<DatagramIcmp> datagram(io);
    datagram.open(datagramIcmp(), ec);
    if (!ec) return true;
    asio::basic_raw_socket<RawIcmp> raw(io);
    raw.open(rawIcmp(), ec);
    return !ec;
}

}  // namespace cardenor
