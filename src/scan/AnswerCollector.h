#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "scan/ScanTypes.h"
#include "scan/UdpPeer.h"

namespace cardenor::scan {

// Keeps the converter's answer to the request in flight. It runs on the UDP listener thread
// (onDatagram) and hands the answer to the worker without locks: the listener writes the buffer,
// then publishes it by setting Answer_Arrived (release); the worker reads it only after it saw the
// flag set (acquire), and clears the flag (release) before each send.
//
// The first datagram after a send is the answer. While it waits to be read, later datagrams are
// dropped, so the listener never writes the buffer the worker is reading.
//
// Only datagrams from the converter's address and port count; anything else on the socket is
// dropped, as is a datagram longer than the answer buffer (never cut, never written past it).
class AnswerCollector {
public:
    static constexpr std::size_t kAnswerSize = 2051;
    using TelegramSink = std::function<void(std::span<const std::uint8_t> telegram)>;

    // The peer whose datagrams are answers. Set before a run starts.
    void expectFrom(const UdpPeer& converter) { m_converter.store(converter.packed(), std::memory_order_release); }

    // Wireless reception: while on, datagrams are radio telegrams that go to the sink when their
    // length fits the module (Telit: first byte + 3, RadioCrafts: first byte + 1); the answer flag
    // is not touched. Set the sink before reception starts.
    //
    // Once the module has received in a run, telegrams it sent before it saw the next command
    // (a key being installed, configuration mode being left) still arrive after reception is
    // switched off: one with a telegram's shape goes to the sink, never taken for the answer.
    void setTelegramSink(TelegramSink sink) { m_sink = std::move(sink); }
    void setWirelessReceive(bool on, TRadioModule module) {
        m_receiveAfterAnswer.store(false, std::memory_order_relaxed);
        m_radioModule.store(module, std::memory_order_relaxed);
        if (on) m_radioHeard.store(true, std::memory_order_release);
        m_wirelessReceive.store(on, std::memory_order_release);
    }
    // Reception starts on the listener thread the moment the answer to the command now being
    // sent arrives (the module forwards telegrams right after it), not when the worker reads it
    // a tick later: every telegram behind the answer is heard. Call before sending the command.
    void receiveAfterAnswer(TRadioModule module) {
        m_radioModule.store(module, std::memory_order_relaxed);
        m_receiveAfterAnswer.store(true, std::memory_order_release);
    }
    // Before a run: reception off, and no telegram can still be in flight.
    void forgetRadio() {
        setWirelessReceive(false, rmTelit);
        m_radioHeard.store(false, std::memory_order_release);
    }

    TRadioModule radioModule() const { return m_radioModule.load(std::memory_order_relaxed); }

    // The listener's handler, for each datagram received.
    void onDatagram(std::span<const std::uint8_t> datagram, const UdpPeer& from);

    // Before each send: the next datagram is the answer (Answer_Arrived := false).
    void clear() { Answer_Arrived.store(false, std::memory_order_release); }
    bool arrived() const { return Answer_Arrived.load(std::memory_order_acquire); }
    // The answer; read only after arrived() returned true, and until the next clear().
    std::span<const std::uint8_t> answer() const { return {Ans_Array.data(), Ans_Len}; }

    // Datagrams dropped since construction, by cause.
    std::size_t droppedOversize() const { return m_oversize.load(std::memory_order_relaxed); }
    std::size_t droppedForeign() const { return m_foreign.load(std::memory_order_relaxed); }
    std::size_t droppedUnread() const { return m_unread.load(std::memory_order_relaxed); }
    std::size_t droppedTelegrams() const { return m_badTelegrams.load(std::memory_order_relaxed); }

private:
    std::array<std::uint8_t, kAnswerSize> Ans_Array{};
    std::size_t Ans_Len = 0;
    std::atomic<bool> Answer_Arrived{false};

    std::atomic<std::uint64_t> m_converter{0};
    std::atomic<bool> m_wirelessReceive{false};
    std::atomic<bool> m_radioHeard{false};
    std::atomic<bool> m_receiveAfterAnswer{false};
    std::atomic<TRadioModule> m_radioModule{rmTelit};
    TelegramSink m_sink;

    std::atomic<std::size_t> m_oversize{0};
    std::atomic<std::size_t> m_foreign{0};
    std::atomic<std::size_t> m_unread{0};
    std::atomic<std::size_t> m_badTelegrams{0};

    bool hasTelegramShape(std::span<const std::uint8_t> datagram) const;
};

}  // namespace cardenor::scan
