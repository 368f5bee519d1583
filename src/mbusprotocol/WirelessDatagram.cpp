#include "mbusprotocol/WirelessDatagram.h"

namespace cardenor::scan {

namespace {

struct ModuleInfo {
    std::size_t trailing;
    std::size_t beyondLField;  // datagram length minus the L field's value
    std::string_view name;
};

constexpr ModuleInfo kModules[] = {
    {2, 3, "telit"},
    {1, 1, "radiocrafts"},  // the module's L field counts its signal byte
    {0, 1, "none"},
};

const ModuleInfo& info(WirelessModule module) { return kModules[static_cast<std::size_t>(module)]; }

}  // namespace

std::size_t WirelessDatagram::trailingBytes(WirelessModule module) { return info(module).trailing; }

std::size_t WirelessDatagram::expectedLength(std::uint8_t lField, WirelessModule module) {
    return static_cast<std::size_t>(lField) + info(module).beyondLField;
}

std::span<const std::uint8_t> WirelessDatagram::frame(std::span<const std::uint8_t> datagram, WirelessModule module) {
    const std::size_t trailing = trailingBytes(module);
    return datagram.size() > trailing ? datagram.first(datagram.size() - trailing) : datagram.first(0);
}

bool WirelessDatagram::lengthFits(std::span<const std::uint8_t> datagram, WirelessModule module) {
    return !datagram.empty() && datagram.size() == expectedLength(datagram[0], module);
}

std::optional<std::int8_t> WirelessDatagram::rssi(std::span<const std::uint8_t> datagram, WirelessModule module) {
    if (module == WirelessModule::None || datagram.empty()) return std::nullopt;
    const std::uint8_t b = datagram.back();
    if (module == WirelessModule::Telit) return static_cast<std::int8_t>(-static_cast<int>(b) - 2);
    return static_cast<std::int8_t>(static_cast<std::int8_t>(b) / 2 + 1);
}

std::string_view WirelessDatagram::moduleName(WirelessModule module) { return info(module).name; }

}  // namespace cardenor::scan
