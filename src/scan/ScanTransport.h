#pragma once

#include <cstdint>
#include <string>

namespace cardenor::scan {

// Where the scan worker talks to the converter.
struct ScanTransport {
    // The converter's UDP port for the analyzer-mode conversation of a wired scan.
    std::uint16_t converterPort = 10000;
    // Local IPv4 address of the worker's socket; empty: 127.0.0.1 for a converter on the loopback
    // network, else every address.
    std::string localAddress;
    // Local port; 0 takes any free port (the converter answers to the sending socket).
    std::uint16_t localPort = 0;
};

}  // namespace cardenor::scan
