#include "mbusprotocol/WirelessDatagram.h"

namespace cardenor::scan {

std::size_t WirelessDatagram::trailingBytes(WirelessModule module) { return wirelessModuleInfo(module).trailingBytes; }

std::size_t WirelessDatagram::expectedLength(std::uint8_t lField, WirelessModule module) {
    const WirelessModuleInfo& info = wirelessModuleInfo(module);
    return static_cast<std::size_t>(lField) + 1 + (info.lFieldCountsTrailer ? 0 : info.trailingBytes);
}

std::span<const std::uint8_t> WirelessDatagram::frame(std::span<const std::uint8_t> datagram, WirelessModule module) {
    const std::size_t trailing = trailingBytes(module);
    return datagram.size() > trailing ? datagram.first(datagram.size() - trailing) : datagram.first(0);
}

bool WirelessDatagram::lengthFits(std::span<const std::uint8_t> datagram, WirelessModule module) {
    return !datagram.empty() && datagram.size() == expectedLength(datagram[0], module);
}

std::optional<std::int8_t> WirelessDatagram::rssi(std::span<const std::uint8_t> datagram, WirelessModule module) {
    const WirelessModuleInfo& info = wirelessModuleInfo(module);
    if (info.rssi == nullptr || datagram.empty()) return std::nullopt;
    return info.rssi(datagram.back());
}

std::string_view WirelessDatagram::moduleName(WirelessModule module) { return wirelessModuleInfo(module).name; }

}  // namespace cardenor::scan
