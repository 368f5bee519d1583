#pragma once

#include <cstddef>
#include <cstdint>

#include "image/FixedRecord.h"
#include "image/ImageBuffer.h"

namespace cardenor::image {

// The converter's parameter record (2044 bytes), written into "bank1.bin" (and
// "bank1_ESP32.bin") followed by a byte-sum checksum. The offsets below are the record's
// named fields; the fields without a name keep the values Set_Default_Parameters gives them.
class TPar_Block : public FixedRecord<2044> {
public:
    static constexpr std::size_t Mod_Id = 20;                       // 32-bit
    static constexpr std::size_t IP_Address = 40;                   // 4 bytes
    static constexpr std::size_t Subnet_Mask = 44;                  // 4 bytes
    static constexpr std::size_t Gateway = 48;                      // 4 bytes
    static constexpr std::size_t TCP_Port = 54;                     // 16-bit
    static constexpr std::size_t TCP_Port_2 = 56;                   // 16-bit
    static constexpr std::size_t Slave_Interface = 59;              // byte
    static constexpr std::size_t Port_Baud = 496;                   // 6 x 32-bit
    static constexpr std::size_t Port_Parity = 520;                 // 6 bytes
    static constexpr std::size_t Port_Stop_Bits = 526;              // 6 bytes
    static constexpr std::size_t Port_Data_Bits = 532;              // 6 bytes
    static constexpr std::size_t Key_Count = 564;                   // byte
    static constexpr std::size_t Radio_Mode = 568;                  // byte
    static constexpr std::size_t Radio_Channel = 582;               // byte
    static constexpr std::size_t Radio_Settings = 584;              // 3 bytes, fixed 3, 5, 5 once configured
    static constexpr std::size_t Reset_24H = 594;                   // byte
    static constexpr std::size_t TCP_Timeout_ms = 600;              // 32-bit
    static constexpr std::size_t Fix_C_Field = 728;                 // 32-bit
    static constexpr std::size_t Exception_Until_First_Read = 736;  // byte
    static constexpr std::size_t Float_Words_Order = 739;           // byte
    static constexpr std::size_t Meter_Ext_Timeout = 872;           // 32-bit
    static constexpr std::size_t DHCP = 878;                        // 16-bit
    static constexpr std::size_t Network_Image_Address = 1396;      // 32-bit
    static constexpr std::size_t IP_Address_Copy = 1628;            // 4 bytes
    static constexpr std::size_t Subnet_Mask_Copy = 1632;           // 4 bytes
    static constexpr std::size_t Gateway_Copy = 1636;               // 4 bytes

    // Entries of the serial port table.
    static constexpr std::size_t ModbusPort = 0;
    static constexpr std::size_t FixedPort = 2;
    static constexpr std::size_t MeterPort = 3;

    TPar_Block() { Set_Default_Parameters(); }

    // Every field to its default, every other byte 0.
    void Set_Default_Parameters();

    void setPortBaud(std::size_t entry, std::uint32_t baud) { set32(Port_Baud + 4 * entry, baud); }
    void setPortParity(std::size_t entry, std::uint32_t code) { set8(Port_Parity + entry, code); }
    void setPortStopBits(std::size_t entry, std::uint32_t bits) { set8(Port_Stop_Bits + entry, bits); }
    void setPortDataBits(std::size_t entry, std::uint32_t bits) { set8(Port_Data_Bits + entry, bits); }

    // Writes the 2044 bytes from pos, then their byte sum (32-bit little-endian) at pos + 2044;
    // returns pos + 2048.
    std::size_t Write_Parameter_Block(std::size_t pos, ImageBuffer& buffer) const;
};

}  // namespace cardenor::image
