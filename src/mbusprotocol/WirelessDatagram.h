#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "mbusprotocol/WirelessModule.h"

namespace cardenor::scan {

// The framing of a received wireless datagram: the radio frame (L field first, no CRC bytes)
// followed by the radio module's own bytes.
class WirelessDatagram {
public:
    // Bytes the module appends after the frame (see WirelessModuleInfo).
    static std::size_t trailingBytes(WirelessModule module);

    // The datagram length the L field announces: L + 1 and the module's bytes, unless the module
    // counts them in the L field (RadioCrafts). Telit L + 3, RadioCrafts L + 1, raw L + 1.
    static std::size_t expectedLength(std::uint8_t lField, WirelessModule module);

    // True when the datagram has the length its L field announces for the module.
    static bool lengthFits(std::span<const std::uint8_t> datagram, WirelessModule module);

    // The radio frame of a fitting datagram: everything before the module's bytes.
    static std::span<const std::uint8_t> frame(std::span<const std::uint8_t> datagram, WirelessModule module);

    // The signal strength in dBm from the last byte of a fitting datagram, by the module's
    // formula. Nothing for a raw telegram.
    static std::optional<std::int8_t> rssi(std::span<const std::uint8_t> datagram, WirelessModule module);

    static std::string_view moduleName(WirelessModule module);
};

}  // namespace cardenor::scan
