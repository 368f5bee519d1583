#include "scan/UdpEndpoint.h"

#include <array>
#include <thread>
#include <vector>

#include <asio.hpp>

namespace cardenor::scan {

namespace {

asio::ip::udp::endpoint toAsio(const UdpPeer& peer) { return {asio::ip::address_v4(peer.address), peer.port}; }

UdpPeer fromAsio(const asio::ip::udp::endpoint& endpoint) {
    if (!endpoint.address().is_v4()) return {};
    return {endpoint.address().to_v4().to_uint(), endpoint.port()};
}

}  // namespace

struct UdpEndpoint::Impl {
    asio::io_context io;
    asio::ip::udp::socket socket{io};
    std::array<std::uint8_t, kReceiveBufferSize> buffer{};
    asio::ip::udp::endpoint sender;
    Handler handler;
    std::uint16_t port = 0;
    std::thread listener;

    void receive() {
        socket.async_receive_from(asio::buffer(buffer), sender, [this](std::error_code error, std::size_t length) {
            if (error == asio::error::operation_aborted || !socket.is_open()) return;
            if (!error && handler) handler(std::span<const std::uint8_t>(buffer.data(), length), fromAsio(sender));
            receive();
        });
    }
};

UdpEndpoint::UdpEndpoint() = default;

UdpEndpoint::~UdpEndpoint() { deactivate(); }

void UdpEndpoint::setHandler(Handler handler) { m_handler = std::move(handler); }

std::string UdpEndpoint::activate(const std::string& localAddress, std::uint16_t localPort) {
    deactivate();
    const auto local = UdpPeer::parse(localAddress, localPort);
    if (!local) return "'" + localAddress + "' is not an IPv4 address";
    auto impl = std::make_unique<Impl>();
    std::error_code error;
    impl->socket.open(asio::ip::udp::v4(), error);
    if (!error) impl->socket.bind(toAsio(*local), error);
    if (error) return "cannot open a UDP socket on " + local->text() + ": " + error.message();
    impl->port = impl->socket.local_endpoint(error).port();
    impl->handler = m_handler;
    impl->receive();
    // Published before the listener starts: its handler may send through this endpoint at once.
    m_impl = std::move(impl);
    Impl* raw = m_impl.get();
    m_impl->listener = std::thread([raw] { raw->io.run(); });
    return {};
}

void UdpEndpoint::deactivate() {
    if (!m_impl) return;
    Impl* impl = m_impl.get();
    // Closing on the listener thread cancels the pending receive; with no work left, run() returns.
    asio::post(impl->io, [impl] {
        std::error_code ignored;
        impl->socket.close(ignored);
    });
    impl->listener.join();
    m_impl.reset();
}

std::uint16_t UdpEndpoint::localPort() const { return m_impl ? m_impl->port : 0; }

bool UdpEndpoint::send(const UdpPeer& to, std::span<const std::uint8_t> bytes) {
    if (!m_impl) return false;
    Impl* impl = m_impl.get();
    asio::post(impl->io, [impl, to, datagram = std::vector<std::uint8_t>(bytes.begin(), bytes.end())] {
        std::error_code ignored;  // a datagram that cannot leave is a request without answer
        impl->socket.send_to(asio::buffer(datagram), toAsio(to), 0, ignored);
    });
    return true;
}

}  // namespace cardenor::scan
