#pragma once

#include "mbusprotocol/Aes128.h"
#include "mbusprotocol/WirelessAddress.h"

namespace cardenor::scan {

// A meter key the user entered during reception, waiting to be programmed into the radio module.
struct WirelessKeyRequest {
    int index = -1;         // the meter's position in the meter list
    WirelessAddress meter;  // its application-layer address
    int position = -1;      // RadioCrafts key table position
    Aes128::Key key{};
};

}  // namespace cardenor::scan
