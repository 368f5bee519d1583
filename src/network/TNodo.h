#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "network/TVariabile.h"

namespace cardenor {

// One meter of the network: a wired M-Bus node addressed by primary or secondary address, or
// (on the wireless models) a wireless M-Bus node identified by its link-layer address.
// The node owns its variables.
struct TNodo {
    std::uint8_t Enable = 0;  // 1: enabled, anything else: disabled
    std::string Description;
    std::int32_t Node_Pri = 0;
    std::int32_t Node_Sec = 0;
    std::uint8_t Send_SNK = 0;
    std::uint8_t Reset_App = 0;
    std::vector<TVariabile> Var_List;
    std::int32_t Node_State = 0;
    std::int32_t Ident_Num = 0;
    std::uint8_t BCDtoINT_IN = 0;
    std::int32_t Swap_Ident = 0;
    std::uint8_t Node_ID_Type = 0;  // 0: addressed by Node_Pri, 1: by Node_Sec
    std::uint8_t Var_List_Type = 0;
    std::uint8_t Cut_After = 0;
    std::int32_t Manufacturer_Spec = 0;
    std::uint8_t MSD_Length = 0;
    std::uint8_t MSD_Offset = 0;
    std::uint8_t MBus_Type = 0;  // 0: wireless M-Bus, 1: M-Bus on wires
    std::string wMBus_ManID;
    std::string wMBus_Add;
    std::string wMBus_Ver;
    std::string wMBus_DevType;
    std::uint8_t wMBus_En_Key = 0;
    std::array<std::string, 16> wMBus_Key;
    std::int32_t RSSI = 0;
    std::int32_t Access_Number = 0;

    bool operator==(const TNodo&) const = default;
};

}  // namespace cardenor
