#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "scan/WirelessKeyRequest.h"
#include "scan/WirelessLink.h"
#include "scan/WirelessScanSettings.h"

namespace cardenor::scan {

// What the wireless step machine and its radio modules share: the state (`Step_Scan`), the
// options of the run, the key being programmed, and sending a command to the converter and
// awaiting its answer.
class WirelessSteps {
public:
    explicit WirelessSteps(WirelessLink& link) : m_link(link) {}

    WirelessLink& link() { return m_link; }
    const WirelessScanSettings& settings() const { return m_settings; }
    void setSettings(const WirelessScanSettings& settings) { m_settings = settings; }

    int state() const { return Step_Scan.load(std::memory_order_acquire); }
    void setState(int state) { Step_Scan.store(state, std::memory_order_release); }

    // The key being programmed into the module (Wireless_Key); empty outside a key installation.
    std::optional<WirelessKeyRequest>& installing() { return m_installing; }

    // Time-outs: a command; a module table index; the module's memory block.
    int commandTimeout() const;
    int indexTimeout() const;
    int blockTimeout() const;

    void sendText(std::string_view text, int timeOut);
    void sendBytes(std::initializer_list<std::uint8_t> bytes, int timeOut);
    void sendBytes(std::span<const std::uint8_t> bytes, int timeOut);

    // A wait for an answer that must pass `accept`: on it go to `next`; on any other answer or the
    // time-out the run fails (result 2, leave configuration mode).
    template <class Accept>
    void expect(Accept accept, int next) {
        if (const auto answer = m_link.answer()) {
            if (accept(*answer)) {
                setState(next);
            } else {
                fail();
            }
        } else if (m_link.timedOut()) {
            fail();
        }
    }
    // A wait that takes any answer, or the time-out, as done.
    void expectAnything(int next);
    // Result 2 and on to leaving configuration mode.
    void fail();

    // The state in which configuration mode is left.
    static constexpr int kEnd = 500;

private:
    WirelessLink& m_link;
    WirelessScanSettings m_settings;
    std::atomic<int> Step_Scan{-1};
    std::optional<WirelessKeyRequest> m_installing;
};

}  // namespace cardenor::scan
