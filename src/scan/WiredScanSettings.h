#pragma once

#include <cstdint>

#include "scan/ScanTypes.h"

namespace cardenor::scan {

// The options of one wired scan, as Start_Scan receives them.
struct WiredScanSettings {
    TScanType ScanType = saPrimaryAddress;
    TSelectHard Select_Hardware = shEthernet;
    int Baudrate = 2400;                 // M-Bus line speed set in the converter
    int Parity = 1;                      // 0 none, 1 even, 2 odd
    bool App_Reset = false;              // send an application reset to each device
    int App_Reset_Byte = -1;             // CI-data byte of the reset, -1 for none
    bool SND_NKE = false;                // send SND_NKE to each device
    int Cut_After = 0;                   // most telegrams read from one device (0 and 1: one)
    bool Fix_C_Field = false;            // fixed frame-count bit instead of the alternating one
    std::uint8_t Fix_C_Field_Value = 0;  // 0 "0x5X", 1 "0x7X"
    int Add_TimeOut = 0;                 // added to every time-out (remote scan)
};

}  // namespace cardenor::scan
