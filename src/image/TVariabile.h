#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/SlotLayout.h"

namespace cardenor::image {

// The compiler's record of one variable to extract from a node's telegrams (not the network
// editor's class of the same name).
struct TVariabile {
    std::uint8_t Type_Of_Data = 0;
    std::uint8_t Function_Field = 0;
    std::uint8_t Dimension = 0;
    std::uint8_t Unita = 0;
    std::uint16_t Modbus_Register = 0;
    std::uint16_t Modbus_Scale = 0;
    std::uint32_t Storage_Num = 0;
    std::uint32_t Tarif = 0;
    std::uint8_t VIFE = 0;
    std::uint8_t Length = 0;
    std::uint8_t Len_VIF_ASCII = 0;
    std::uint32_t Address_VIF_ASCII = 0;
    std::string VIF_ASCII;  // the unit text as the converter's 8-bit characters, first character first
    std::uint8_t Options = 0;
    std::uint16_t TP_Mod_Year = 0;
    std::uint16_t Position = 0;
    std::uint8_t Post_Ope = 0;

    // Assigned by the image writer: the value memory layout of the variable.
    SlotLayout slot;
    std::size_t number = 0;  // 1-based position among the node's variable elements
    std::uint16_t dataOffset = 0;
    std::uint16_t statusOffset = 0;

    // Bits of Options.
    static constexpr std::uint8_t OptConvFloat = 1;
    static constexpr std::uint8_t OptForceInt32 = 2;
    static constexpr std::uint8_t OptBcdToInt = 4;
    static constexpr std::uint8_t OptTimePointRegs = 8;

    // Type_Of_Data codes the image treats specially.
    static constexpr std::uint8_t TypeTimePoint = 20;
    static constexpr std::uint8_t TypeVifInAscii = 21;
};

}  // namespace cardenor::image
