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
    // Bytes the module appends after the frame: Telit 2, RadioCrafts 1, none 0.
    static std::size_t trailingBytes(WirelessModule module);

    // The datagram length the L field announces: Telit L + 3 (the frame and its 2 bytes), raw
    // L + 1. The RadioCrafts module counts its signal byte in the L field, so its datagrams are
    // L + 1 bytes, the last being the signal byte.
    static std::size_t expectedLength(std::uint8_t lField, WirelessModule module);

    // True when the datagram has the length its L field announces for the module.
    static bool lengthFits(std::span<const std::uint8_t> datagram, WirelessModule module);

    // The radio frame of a fitting datagram: everything before the module's bytes.
    static std::span<const std::uint8_t> frame(std::span<const std::uint8_t> datagram, WirelessModule module);

    // The signal strength in dBm from the last byte of a fitting datagram: Telit -b - 2 (as an
    // 8-bit signed result), RadioCrafts b / 2 + 1 with b signed and the division toward zero.
    // Nothing for a raw telegram.
    static std::optional<std::int8_t> rssi(std::span<const std::uint8_t> datagram, WirelessModule module);

    static std::string_view moduleName(WirelessModule module);
};

}  // namespace cardenor::scan
