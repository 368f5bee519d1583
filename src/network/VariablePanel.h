#pragma once

#include <string>

#include "network/TVariabile.h"

namespace cardenor {

// The variable page as the user filled it: edit fields as typed, combo boxes as their entry
// index, check boxes as booleans. Defaults are those of a page reset for a new variable.
struct VariablePanel {
    bool Enable = true;
    std::string Description;
    int Type_Of_Data = 0;
    std::string VIF_ASCII;
    int Function_Field = 0;
    int Dimension = 0;
    std::string Length = "0";
    int Unita = 0;
    std::string Modbus_Register;
    std::string Modbus_Scale;
    std::string Storage_Number = "0";
    std::string Tariff = "0";
    int VIFE = 0;
    bool TP_Mod_Regs = false;
    std::string TP_Mod_Year = "1";
    bool BCDtoINT = false;
    bool Conv_Float = false;
    bool Force_Int32 = false;
    int Post_Operation = 0;
    std::string Position = "1";

    // The page showing a stored variable (a VIFE outside the list shows "Not Selected").
    static VariablePanel fromVariable(const TVariabile& v);
    // The variable stored from the page; Length and TP_Mod_Year store 0 when not a number.
    // Call only after the page passed its check.
    TVariabile toVariable() const;
};

}  // namespace cardenor
