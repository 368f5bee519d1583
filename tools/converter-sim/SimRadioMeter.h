#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mbusprotocol/Aes128.h"
#include "mbusprotocol/WirelessAddress.h"
#include "mbusprotocol/WirelessModule.h"

namespace cardenor::sim {

// How a simulated wireless meter sends its records.
enum class RadioSecurity {
    Plain,  // CI 7A, no encryption
    Mode5,  // CI 8C short extended link layer, CI 7A, AES-128 CBC (security mode 5)
    Mode7,  // CI 8C, authentication and fragmentation layer with AES-CMAC, CI 7A (security mode 7)
};

// One wireless meter heard by the simulated radio module.
struct SimRadioMeter {
    std::string name;
    scan::WirelessAddress address;
    RadioSecurity security = RadioSecurity::Plain;
    scan::Aes128::Key key{};
    std::vector<std::uint8_t> records;  // the data records, unencrypted
    std::uint8_t signal = 0x50;         // the module's signal byte appended to each telegram
};

// The radio frame (L field first, no CRC) of telegram number `sequence` of `meter`: access
// number `sequence` (its low byte), its records unencrypted or encrypted with its own key in
// security mode 5 or 7 (message counter `sequence` + 1) behind a short extended link layer.
std::vector<std::uint8_t> radioFrame(const SimRadioMeter& meter, std::uint32_t sequence);

// The datagram the converter forwards for telegram number `sequence` of `meter` (access number
// and, in mode 7, message counter follow it): the frame without CRC and the module's bytes.
std::vector<std::uint8_t> radioDatagram(const SimRadioMeter& meter, scan::WirelessModule module,
                                        std::uint32_t sequence);

}  // namespace cardenor::sim
