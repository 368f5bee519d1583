#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "converter-sim/BankImage.h"
#include "converter-sim/SimRadioMeter.h"
#include "mbusprotocol/TVariable_MBus.h"

namespace cardenor::sim {

// What the converter makes of one telegram its radio received: the records, or why it has none.
struct RadioReading {
    bool readable = false;
    std::string reason;  // why not readable: "no key", "wrong key", "MAC failed", ...
    std::vector<scan::TVariable_MBus> records;
    std::uint8_t accessNumber = 0;
};

// Decodes a received frame as the converter does: with the key its key table holds for the sender
// (an entry in use with the same manufacturer, identification, version and device type), or none.
RadioReading receiveTelegram(std::span<const std::uint8_t> frame, const std::vector<ImageKey>& keys);

}  // namespace cardenor::sim
