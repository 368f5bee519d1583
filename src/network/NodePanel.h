#pragma once

#include <array>
#include <string>

#include "network/TNodo.h"

namespace cardenor {

// The node page as the user filled it: the wired fields, and on the wireless models the
// "M-Bus Type" choice and the wireless panel (whose node state, identification number, BCD,
// swap, list type and access number are its own fields).
struct NodePanel {
    bool Enable = false;
    std::string Description;
    int MBus_Type = 1;     // 0 "wM-Bus", 1 "M-Bus on wires"; wireless models only
    int Node_ID_Type = 0;  // 0: "Primary ID Node" selected, 1: "Secondary ID Node"
    std::string Node_Pri;
    std::string Node_Sec;
    std::string Node_State;
    std::string Ident_Num;
    bool BCDtoINT_IN = false;
    int Swap_Ident = 0;
    bool Send_SNK = false;
    bool Reset_App = false;
    int Var_List_Type = 0;
    int Cut_After = 0;
    std::string Manufacturer_Spec;
    std::string MSD_Length;
    std::string MSD_Offset;
    std::string Access_Number;

    std::string wMBus_ManID;
    std::string wMBus_Add;
    std::string wMBus_Ver;
    std::string wMBus_DevType;
    bool wMBus_En_Key = false;
    std::array<std::string, 16> wMBus_Key;
    std::string wMBus_NodeState;
    std::string wMBus_Ident;
    std::string wMBus_RSSI;
    std::string wMBus_Access_Number;
    bool wMBus_Conv_BCD = false;
    int wMBus_Swap_Ident = 0;
    int wMBus_VarList = 0;

    // True when the page describes a wireless node on this model.
    bool isWireless(int deviceType) const;

    // The page showing a stored node (the wireless panel shows the same node fields as the wired one).
    static NodePanel fromNode(const TNodo& node, int deviceType);
    // The page of a new node: what M_Bus.xml gives a node element without attributes (enabled,
    // wired, both addresses 1, every register 0, the wireless identity and key empty).
    static NodePanel defaults(int deviceType);
    // The node stored from the page, without variables. Numbers that are not numbers (an empty
    // address field of the kind not selected, for one) store 0. Call only after the page passed
    // its check.
    TNodo toNode(int deviceType) const;
};

}  // namespace cardenor
