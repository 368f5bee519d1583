#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/TVariabile.h"

namespace cardenor::image {

// The compiler's record of one compiled node (not the network editor's class of the same name).
struct TNodo {
    std::uint32_t ID = 0;
    std::uint8_t SND_NKE = 0;
    std::uint8_t Reset_App = 0;
    std::uint32_t Add = 0;  // image address of the node's first variable record
    std::uint16_t Node_State = 0;
    std::uint16_t Ident_Num = 0;
    std::uint16_t RSSI = 0;
    std::uint8_t BCDtoINT_IN = 0;
    std::uint8_t Swap_IN = 0;
    std::uint8_t ID_Type = 0;  // 0 primary address, otherwise secondary
    std::uint8_t Var_Type = 0;
    std::uint8_t Cut_After = 0;
    std::uint16_t Mamu_Spec_Data = 0;
    std::uint8_t MSD_Length = 0;
    std::uint8_t MSD_Offset = 0;
    std::uint16_t Address_Arr_Calcolato = 0;  // the node's start offset in the value memory
    std::uint16_t Access_Number = 0;
    std::vector<TVariabile> Vars;

    bool wireless = false;
    std::size_t number = 0;  // 1-based position among the document's node elements
    std::string label;       // names the node in error messages

    // Var_Type code of the "By Position" variable list.
    static constexpr std::uint8_t VarListByPosition = 1;
};

}  // namespace cardenor::image
