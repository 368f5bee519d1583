#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "converter-sim/ConverterProtocol.h"
#include "scan/UdpEndpoint.h"

namespace cardenor::sim {

// The simulated converter on a UDP socket: it answers the scanner's datagrams through
// ConverterProtocol, from its own listener thread. Every datagram received is kept, so tests can
// check the bytes the scanner put on the wire.
class ConverterSim {
public:
    using Log = std::function<void(const std::string& line)>;

    explicit ConverterSim(SimLine line);
    ~ConverterSim();
    ConverterSim(const ConverterSim&) = delete;
    ConverterSim& operator=(const ConverterSim&) = delete;

    // Set before start.
    void setLog(Log log) { m_log = std::move(log); }

    // Listens on address:port (port 0: any free port). Returns an empty text, or why it cannot.
    std::string start(const std::string& address = "127.0.0.1", std::uint16_t port = 0);
    void stop();
    std::uint16_t port() const { return m_endpoint.localPort(); }

    void setFaults(const ConverterFaults& faults);
    bool configurationMode() const;
    // The radio module forwards telegrams; a copy of its registers and tables.
    bool radioReceiving() const;
    RadioModuleSim radio() const;
    // Telegrams the radio sent on its own (at the line's rate) so far.
    std::size_t radioTelegramsSent() const;
    // Sends one datagram to the PC that set up the radio, from the converter's port (a telegram
    // the module heard); false unless the module is receiving.
    bool sendRadio(std::span<const std::uint8_t> datagram);
    // The same from another port of this host: a datagram that is not the converter's.
    bool sendForged(std::span<const std::uint8_t> datagram);
    // The datagrams received so far, in order.
    std::vector<std::vector<std::uint8_t>> requests() const;
    bool analyzerMode() const;

private:
    struct Spoofer;
    void onDatagram(std::span<const std::uint8_t> datagram, const scan::UdpPeer& from);
    void radioLoop();

    mutable std::mutex m_mutex;
    ConverterProtocol m_protocol;
    std::vector<std::vector<std::uint8_t>> m_requests;
    Log m_log;
    std::unique_ptr<Spoofer> m_spoofer;
    std::optional<scan::UdpPeer> m_pc;  // who set up the radio: where its telegrams go
    std::uint32_t m_radioSequence = 0;
    std::size_t m_radioSent = 0;
    bool m_radioStop = false;
    std::condition_variable m_radioWake;
    std::thread m_radioThread;
    scan::UdpEndpoint m_endpoint;  // last: its listener stops before the rest goes
};

}  // namespace cardenor::sim
