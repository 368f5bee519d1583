#pragma once

#include <cstdint>

namespace cardenor::scan {

// The options of one wireless reception.
struct WirelessScanSettings {
    int wMBusMode = 1;          // radio mode code: S 1, T 5, N1 15, N2 17, C 11
    int wMBusRadioChannel = 0;  // radio channel index 0..8
    std::uint16_t Port_Wireless = 0;
    int Add_TimeOut = 0;  // added to every time-out (remote reception)
};

}  // namespace cardenor::scan
