#include "converter-sim/ConverterSim.h"

#include <thread>

#include <asio.hpp>

namespace cardenor::sim {

// A second socket on the same host that forges answers. It sends synchronously from the
// listener thread, so a forged datagram always leaves before the real answer.
struct ConverterSim::Spoofer {
    asio::io_context io;
    asio::ip::udp::socket socket{io};

    std::string open(const std::string& address) {
        std::error_code error;
        const auto local = asio::ip::make_address_v4(address, error);
        if (error) return "'" + address + "' is not an IPv4 address";
        socket.open(asio::ip::udp::v4(), error);
        if (!error) socket.bind({local, 0}, error);
        return error ? "cannot open the spoofing socket: " + error.message() : std::string();
    }

    void send(std::span<const std::uint8_t> bytes, const scan::UdpPeer& to) {
        std::error_code ignored;
        socket.send_to(asio::buffer(bytes.data(), bytes.size()), {asio::ip::address_v4(to.address), to.port}, 0,
                       ignored);
    }
};

ConverterSim::ConverterSim(SimLine line) : m_protocol(std::move(line)) {
    m_endpoint.setHandler(
        [this](std::span<const std::uint8_t> datagram, const scan::UdpPeer& from) { onDatagram(datagram, from); });
}

ConverterSim::~ConverterSim() { stop(); }

std::string ConverterSim::start(const std::string& address, std::uint16_t port) {
    auto spoofer = std::make_unique<Spoofer>();
    if (std::string error = spoofer->open(address); !error.empty()) return error;
    m_spoofer = std::move(spoofer);
    return m_endpoint.activate(address, port);
}

void ConverterSim::stop() { m_endpoint.deactivate(); }

void ConverterSim::setFaults(const ConverterFaults& faults) {
    std::lock_guard lock(m_mutex);
    m_protocol.setFaults(faults);
}

std::vector<std::vector<std::uint8_t>> ConverterSim::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool ConverterSim::analyzerMode() const {
    std::lock_guard lock(m_mutex);
    return m_protocol.analyzerMode();
}

void ConverterSim::onDatagram(std::span<const std::uint8_t> datagram, const scan::UdpPeer& from) {
    std::string log;
    std::vector<Reply> replies;
    std::chrono::milliseconds delay{0};
    {
        std::lock_guard lock(m_mutex);
        m_requests.emplace_back(datagram.begin(), datagram.end());
        replies = m_protocol.onDatagram(datagram, log);
        delay = m_protocol.faults().replyDelay;
    }
    if (m_log) m_log(from.text() + ": " + log);
    if (delay.count() > 0 && !replies.empty()) std::this_thread::sleep_for(delay);
    for (const Reply& reply : replies) {
        if (reply.forged) {
            m_spoofer->send(reply.bytes, from);
        } else {
            m_endpoint.send(from, reply.bytes);
        }
    }
}

}  // namespace cardenor::sim
