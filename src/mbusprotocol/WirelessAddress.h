#pragma once

#include <cstdint>

namespace cardenor::scan {

// The address of a wireless M-Bus device: manufacturer code, identification (the 4 bytes read
// little-endian, i.e. the BCD digits as printed on the meter when read in hexadecimal), version
// and device type.
struct WirelessAddress {
    std::uint16_t manufacturer = 0;
    std::uint32_t address = 0;
    std::uint8_t version = 0;
    std::uint8_t deviceType = 0;

    bool operator==(const WirelessAddress&) const = default;
};

}  // namespace cardenor::scan
