#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace cardenor {

// What came back for one echo request.
enum class EchoReply {
    None,         // no matching reply within the time-out
    WithData,     // an echo reply carrying data
    WithoutData,  // an echo reply with nothing after its header
};

// Sends one ICMP echo request and waits for its reply. The Ethernet update dialog checks the
// converter with it; tests give the dialog a double that answers as they like.
class EchoClient {
public:
    // The request the converter answers: payload, largest packet and reply time-out.
    static constexpr std::string_view kPayload = "abcdefghijklmnopqrstuvwa";
    static constexpr std::size_t kPacketSize = 1024;
    static constexpr std::chrono::milliseconds kReplyTimeout{400};
    static constexpr unsigned kSequence = 0;

    virtual ~EchoClient() = default;

    // ipv4: dotted decimal ("192.168.2.205"). Blocks for at most timeout. Throws std::runtime_error
    // when the request cannot be sent at all (no ICMP socket, unreachable network).
    virtual EchoReply echo(const std::string& ipv4, std::string_view payload, std::chrono::milliseconds timeout) = 0;
};

}  // namespace cardenor
