#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "scan/UdpPeer.h"

namespace cardenor::scan {

// A UDP socket with its own listener thread. Received datagrams (up to 8192 bytes; the system
// cuts longer ones) go to the handler on the listener thread; sends are queued to that thread too,
// so the socket is only ever touched there.
//
// activate, deactivate and send are called from one controlling thread at a time (the owner
// hands the endpoint from the thread that starts a run to the thread that runs it).
class UdpEndpoint {
public:
    using Handler = std::function<void(std::span<const std::uint8_t> datagram, const UdpPeer& from)>;
    static constexpr std::size_t kReceiveBufferSize = 8192;

    UdpEndpoint();
    ~UdpEndpoint();
    UdpEndpoint(const UdpEndpoint&) = delete;
    UdpEndpoint& operator=(const UdpEndpoint&) = delete;

    // Set while inactive.
    void setHandler(Handler handler);

    // Binds the local IPv4 address (dotted text) and port (0: any free port) and starts the
    // listener. Returns an empty text on success, else why the socket could not be opened. An
    // active endpoint is deactivated first.
    std::string activate(const std::string& localAddress, std::uint16_t localPort);
    void deactivate();
    bool active() const { return m_impl != nullptr; }

    // The bound local port; 0 while inactive.
    std::uint16_t localPort() const;

    // Queues one datagram to `to`; false (nothing sent) while inactive.
    bool send(const UdpPeer& to, std::span<const std::uint8_t> bytes);

private:
    struct Impl;
    Handler m_handler;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace cardenor::scan
