#pragma once

#include <cstddef>

#include "image/FixedRecord.h"

namespace cardenor::image {

// The parameter record of the dual-processor model's Ethernet bank (184 bytes), written at
// the start of its "bank.bin", padded with zeros to 2044 bytes and followed by their byte sum.
class TDual_Block : public FixedRecord<184> {
public:
    static constexpr std::size_t Meter_Baud = 12;                   // 32-bit baud rate
    static constexpr std::size_t Meter_Parity = 18;                 // 16-bit: 0 none, 2 even, 3 odd
    static constexpr std::size_t IP_Address = 40;                   // 4 bytes
    static constexpr std::size_t Subnet_Mask = 44;                  // 4 bytes
    static constexpr std::size_t Gateway = 48;                      // 4 bytes
    static constexpr std::size_t TCP_Port = 54;                     // 16-bit
    static constexpr std::size_t TCP_Port_2 = 56;                   // 16-bit
    static constexpr std::size_t Start_Mark = 58;                   // 16-bit, 64
    static constexpr std::size_t Meter_Baud_2 = 60;                 // 32-bit, same as Meter_Baud
    static constexpr std::size_t Meter_Parity_2 = 66;               // 16-bit, same as Meter_Parity
    static constexpr std::size_t TCP_Timeout_ms = 172;              // 32-bit
    static constexpr std::size_t Fix_C_Field = 176;                 // 32-bit
    static constexpr std::size_t Exception_Until_First_Read = 180;  // byte

    TDual_Block() { setDefaults(); }
    void setDefaults();
};

}  // namespace cardenor::image
