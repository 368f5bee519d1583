#pragma once

#include <cstdint>
#include <optional>

#include "mbusprotocol/RecordParser.h"
#include "mbusprotocol/WirelessUnreadable.h"

namespace cardenor::scan {

// What the telegram handler did with one datagram.
struct WirelessTelegramResult {
    // False when the datagram was dropped before reaching a meter: wrong length, too short to
    // carry the meter's address, or the meter list full. `reason` says which.
    bool handled = false;
    int index = -1;  // the meter's position in the meter list
    bool newMeter = false;
    WirelessUnreadable reason = WirelessUnreadable::None;
    bool decrypted = false;  // decrypted here with the meter's key (not by the radio module)
    std::optional<std::int8_t> rssi;
    // How the record parse ended, for a readable telegram.
    std::optional<RecordParseResult> records;

    bool readable() const { return handled && reason == WirelessUnreadable::None; }
};

}  // namespace cardenor::scan
