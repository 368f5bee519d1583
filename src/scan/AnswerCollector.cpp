#include "scan/AnswerCollector.h"

#include <algorithm>

#include "mbusprotocol/WirelessDatagram.h"

namespace cardenor::scan {

void AnswerCollector::onDatagram(std::span<const std::uint8_t> datagram, const UdpPeer& from) {
    if (from.packed() != m_converter.load(std::memory_order_acquire)) {
        m_foreign.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (datagram.size() > kAnswerSize) {
        m_oversize.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const bool receiving = m_wirelessReceive.load(std::memory_order_acquire);
    if (receiving || m_radioHeard.load(std::memory_order_acquire)) {
        if (hasTelegramShape(datagram) && m_sink) {
            m_sink(datagram);
            return;
        }
        if (receiving) {
            m_badTelegrams.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
    if (Answer_Arrived.load(std::memory_order_acquire)) {
        m_unread.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    std::copy(datagram.begin(), datagram.end(), Ans_Array.begin());
    Ans_Len = datagram.size();
    Answer_Arrived.store(true, std::memory_order_release);
    if (m_receiveAfterAnswer.exchange(false, std::memory_order_acq_rel)) {
        m_radioHeard.store(true, std::memory_order_release);
        m_wirelessReceive.store(true, std::memory_order_release);
    }
}

bool AnswerCollector::hasTelegramShape(std::span<const std::uint8_t> datagram) const {
    return WirelessDatagram::lengthFits(datagram, m_radioModule.load(std::memory_order_relaxed));
}

}  // namespace cardenor::scan
