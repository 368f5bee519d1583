#include "network/VariablePanel.h"

#include "common/NumberText.h"
#include "network/NetworkCodeTables.h"

namespace cardenor {

VariablePanel VariablePanel::fromVariable(const TVariabile& v) {
    VariablePanel p;
    p.Enable = v.Enable;
    p.Description = v.Description;
    p.Type_Of_Data = v.Type_Of_Data;
    p.VIF_ASCII = v.VIF_ASCII;
    p.Function_Field = v.Function_Field;
    p.Dimension = v.Dimension;
    p.Length = std::to_string(v.Length);
    p.Unita = v.Unita;
    p.Modbus_Register = std::to_string(v.Modbus_Register);
    p.Modbus_Scale = std::to_string(v.Modbus_Scale);
    p.Storage_Number = std::to_string(v.Storage_Number);
    p.Tariff = std::to_string(v.Tariff);
    p.VIFE = codes::vifeEntry(v.VIFE);
    p.TP_Mod_Regs = v.TP_Mod_Regs;
    p.TP_Mod_Year = std::to_string(v.TP_Mod_Year);
    p.BCDtoINT = v.BCDtoINT;
    p.Conv_Float = v.Conv_Float;
    p.Force_Int32 = v.Force_Int32;
    p.Post_Operation = v.Post_Operation;
    p.Position = std::to_string(v.Position);
    return p;
}

TVariabile VariablePanel::toVariable() const {
    TVariabile v;
    v.Enable = Enable;
    v.Description = Description;
    v.Type_Of_Data = Type_Of_Data;
    v.Function_Field = Function_Field;
    v.Dimension = Dimension;
    v.Unita = Unita;
    v.Modbus_Register = parseInt32(Modbus_Register).value_or(0);
    v.Modbus_Scale = parseInt32(Modbus_Scale).value_or(0);
    v.Storage_Number = static_cast<std::uint32_t>(parseInt64(Storage_Number).value_or(0));
    v.Tariff = static_cast<std::int32_t>(parseInt64(Tariff).value_or(0));
    v.VIFE = static_cast<std::uint8_t>(VIFE);
    v.BCDtoINT = BCDtoINT;
    v.Length = parseInt32(Length).value_or(0);
    v.VIF_ASCII = VIF_ASCII;
    v.Conv_Float = Conv_Float;
    v.Force_Int32 = Force_Int32;
    v.TP_Mod_Regs = TP_Mod_Regs;
    v.TP_Mod_Year = parseInt32(TP_Mod_Year).value_or(0);
    v.Position = static_cast<std::uint16_t>(parseInt32(Position).value_or(1));
    v.Post_Operation = static_cast<std::uint8_t>(Post_Operation);
    return v;
}

}  // namespace cardenor
