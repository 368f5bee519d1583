#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "scan/ScanTiming.h"
#include "scan/ScanTransport.h"
#include "scanui/ScanEngineCalls.h"

namespace cardenor::scanui {

// Where and how the scan window's worker talks to the converter. The defaults are a real
// converter's; tests point the transport at a simulator and shorten the protocol's waits.
struct ScanEngineSetup {
    scan::ScanTransport transport;
    scan::ScanTiming timing;
    std::string decimalSeparator = ".";  // of the user's locale, for decoded values
    // Local port of a wireless reception. The converter sends its telegrams to the wireless port,
    // so it is that port when empty; a simulator on the same host holds that port itself, so its
    // tools take another (0: any free port).
    std::optional<std::uint16_t> wirelessLocalPort;
};

// Creates the scan worker (its thread starts now) and returns the scan window's calls bound to
// it and to the network generations of the model `deviceType`. The worker lives as long as any
// of the returned calls: the window that holds them owns it, and ends it by dropping them (a run
// in progress is aborted and the converter leaves analyzer mode before the thread is joined).
//
// The worker's rules hold: the slave list is copied or emptied only once the run has ended,
// progress calls included. The wireless meters' indices are those of the worker's list, which
// the progress procedure reports and the window keeps.
ScanEngineCalls bindScanEngine(int deviceType, ScanEngineSetup setup = {});

// The wireless local port a developer sets (CARDENOR_WIRELESS_LOCAL_PORT) to receive from the
// converter simulator on the same host: a number 0..65535, else none (the wireless port).
std::optional<std::uint16_t> wirelessLocalPortSetting(const char* text);

}  // namespace cardenor::scanui
