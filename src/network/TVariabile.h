#pragma once

#include <cstdint>
#include <string>

namespace cardenor {

// One value the converter extracts from a meter's answer and publishes in Modbus registers.
// Enumerated fields hold the index of the entry in the editor's lists (see NetworkCodeTables.h).
struct TVariabile {
    bool Enable = false;
    std::string Description;
    std::int32_t Type_Of_Data = 0;
    std::int32_t Function_Field = 0;
    std::int32_t Dimension = 0;
    std::int32_t Unita = 0;
    std::int32_t Modbus_Register = 0;
    std::int32_t Modbus_Scale = 0;
    std::uint32_t Storage_Number = 0;
    std::int32_t Tariff = 0;
    std::uint8_t VIFE = 0;
    bool BCDtoINT = false;
    std::int32_t Length = 0;
    std::string VIF_ASCII;
    bool Conv_Float = false;
    bool Force_Int32 = false;
    bool TP_Mod_Regs = false;
    std::int32_t TP_Mod_Year = 0;
    std::uint16_t Position = 0;
    std::uint8_t Post_Operation = 0;

    bool operator==(const TVariabile&) const = default;
};

}  // namespace cardenor
