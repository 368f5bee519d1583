#include "scan/AnswerCollector.h"

#include <algorithm>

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
    if (m_wirelessReceive.load(std::memory_order_acquire)) {
        const std::size_t moduleBytes = m_radioModule.load(std::memory_order_relaxed) == rmTelit ? 3 : 1;
        if (!datagram.empty() && datagram.size() == datagram[0] + moduleBytes && m_sink) {
            m_sink(datagram);
        } else {
            m_badTelegrams.fetch_add(1, std::memory_order_relaxed);
        }
        return;
    }
    if (Answer_Arrived.load(std::memory_order_acquire)) {
        m_unread.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    std::copy(datagram.begin(), datagram.end(), Ans_Array.begin());
    Ans_Len = datagram.size();
    Answer_Arrived.store(true, std::memory_order_release);
}

}  // namespace cardenor::scan
