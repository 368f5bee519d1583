#include "scan/WirelessSteps.h"

namespace cardenor::scan {

int WirelessSteps::commandTimeout() const { return m_settings.Add_TimeOut + m_link.timing().commandTimeout; }

int WirelessSteps::indexTimeout() const { return m_settings.Add_TimeOut + m_link.timing().moduleIndexTimeout; }

int WirelessSteps::blockTimeout() const { return m_settings.Add_TimeOut + m_link.timing().moduleBlockTimeout; }

void WirelessSteps::sendText(std::string_view text, int timeOut) {
    m_link.setTimeOut(timeOut);
    m_link.Send_Command(text, m_settings.Port_Wireless);
}

void WirelessSteps::sendBytes(std::span<const std::uint8_t> bytes, int timeOut) {
    m_link.setTimeOut(timeOut);
    m_link.Req_Array().assign(bytes.begin(), bytes.end());
    m_link.Send_Command(m_settings.Port_Wireless);
}

void WirelessSteps::sendBytes(std::initializer_list<std::uint8_t> bytes, int timeOut) {
    sendBytes(std::span<const std::uint8_t>(bytes.begin(), bytes.size()), timeOut);
}

void WirelessSteps::expectAnything(int next) {
    if (m_link.answer() || m_link.timedOut()) setState(next);
}

void WirelessSteps::fail() {
    m_link.setResult(2);
    setState(kEnd);
}

}  // namespace cardenor::scan
