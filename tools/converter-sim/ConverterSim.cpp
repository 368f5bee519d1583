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
    if (std::string error = m_endpoint.activate(address, port); !error.empty()) return error;
    const SimLine& line = m_protocol.line();
    if (!line.radioMeters.empty() && line.radioRate > 0 && !m_radioThread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_radioStop = false;
        }
        m_radioThread = std::thread([this] { radioLoop(); });
    }
    return {};
}

void ConverterSim::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_radioStop = true;
    }
    m_radioWake.notify_all();
    if (m_radioThread.joinable()) m_radioThread.join();
    m_endpoint.deactivate();
}

void ConverterSim::radioLoop() {
    const SimLine& line = m_protocol.line();  // the line itself never changes
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / line.radioRate));
    const scan::WirelessModule module = line.radioModule;
    auto next = std::chrono::steady_clock::now() + period;
    std::unique_lock lock(m_mutex);
    while (!m_radioWake.wait_until(lock, next, [this] { return m_radioStop; })) {
        next += period;
        if (!m_protocol.radioReceiving() || !m_pc) continue;
        const std::uint32_t sequence = m_radioSequence++;
        const SimRadioMeter& meter = line.radioMeters[sequence % line.radioMeters.size()];
        const std::vector<std::uint8_t> datagram =
            radioDatagram(meter, module, sequence / static_cast<std::uint32_t>(line.radioMeters.size()));
        ++m_radioSent;
        const scan::UdpPeer to = *m_pc;
        lock.unlock();
        if (m_log) m_log("radio: telegram of " + meter.name + " to " + to.text());
        m_endpoint.send(to, datagram);
        lock.lock();
    }
}

bool ConverterSim::configurationMode() const {
    std::lock_guard lock(m_mutex);
    return m_protocol.configurationMode();
}

bool ConverterSim::radioReceiving() const {
    std::lock_guard lock(m_mutex);
    return m_protocol.radioReceiving();
}

RadioModuleSim ConverterSim::radio() const {
    std::lock_guard lock(m_mutex);
    return m_protocol.radio();
}

std::size_t ConverterSim::radioTelegramsSent() const {
    std::lock_guard lock(m_mutex);
    return m_radioSent;
}

bool ConverterSim::sendRadio(std::span<const std::uint8_t> datagram) {
    std::optional<scan::UdpPeer> to;
    {
        std::lock_guard lock(m_mutex);
        if (m_protocol.radioReceiving()) to = m_pc;  // a module being configured forwards nothing
    }
    return to && m_endpoint.send(*to, datagram);
}

bool ConverterSim::sendForged(std::span<const std::uint8_t> datagram) {
    std::optional<scan::UdpPeer> to;
    {
        std::lock_guard lock(m_mutex);
        to = m_pc;
    }
    if (!to || !m_spoofer) return false;
    m_spoofer->send(datagram, *to);
    return true;
}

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
        const bool wasReceiving = m_protocol.radioReceiving();
        replies = m_protocol.onDatagram(datagram, log);
        if (m_protocol.configurationMode()) m_pc = from;
        delay = m_protocol.faults().replyDelay;
        const auto& late = m_protocol.faults().lateTelegram;
        if (!late.empty() && wasReceiving && !m_protocol.radioReceiving()) replies.insert(replies.begin(), {late});
        if (!wasReceiving && m_protocol.radioReceiving()) {
            for (const auto& telegram : m_protocol.faults().burstOnReceiving) replies.push_back({telegram});
        }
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
