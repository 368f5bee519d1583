#pragma once

#include <string>

namespace cardenor {

// The values of the communication parameters editor, one member per element of ParGen.xml,
// named after the element. Numbers stay the text the user typed;
// choices are 0-based list indices (-1: no entry selected); flags are booleans.
//
// The struct is the union over all models: which members a document of a given type holds,
// and in which order, is decided by ParGenDocument. Members a type does not use keep their
// defaults.
struct ParGenFields {
    int Sel_Dev = 0;
    int Sel_Dev_MBus_Present = 0;
    bool Eth_Conn_DHCP_Cable = false;

    std::string IP_1 = "192", IP_2 = "168", IP_3 = "0", IP_4 = "10";
    std::string SM_1 = "255", SM_2 = "255", SM_3 = "255", SM_4 = "0";
    std::string GA_1 = "192", GA_2 = "168", GA_3 = "0", GA_4 = "1";
    bool Gat_Enable = false;
    std::string TCP_Port = "502";
    std::string TCP_Conn_TimeOut = "2";
    bool Reset_24H = false;

    int Meter_Baud = 3;
    int Meter_Par = 1;
    // The entry of the "M-Bus Polls" choice, not the stored text of Meter_Req_Type:
    // 0 "On Request", 1 "Cyclic", 2 "Passive Mode" (offered by type 3 only), -1 none.
    int Meter_Polls = 0;
    std::string Meter_Req_Delay = "100";
    std::string Node_State = "0xFF";
    bool Enable_Use_Fix_C_Field = false;
    int Use_Fix_C_Field_Value = 0;
    bool Reply_Exception_Until_First_Read = false;
    int MBus_Convert_Float_Option_Words_Order = 0;
    std::string Meter_Extention_TimeOut = "0";
    int MBUS_Ser = 1;

    int Mod_Ser = 1;
    int Mod_Baud = 7;
    int Mod_Par = 0;
    std::string Mod_Id = "1";
    int Mod_StopBit = 0;
    int Mod_Protocol = 0;

    int wMBus_Mode = 0;
    int wMBus_Radio_Channel = 0;

    bool operator==(const ParGenFields&) const = default;
};

// Entries of the "M-Bus Polls" choice.
inline constexpr int kPollsOnRequest = 0;
inline constexpr int kPollsCyclic = 1;
inline constexpr int kPollsPassive = 2;

// Types 6, 7 and 1007 always poll the wired M-Bus cyclically; the choice is fixed.
bool pollsFixedCyclic(int deviceType);

// What the editor shows when the document or an element is missing: the member
// defaults above, with cyclic polling for types 6, 7 and 1007 and the fixed wired M-Bus
// (Sel_Dev_MBus_Present 1) of types 2 and 3.
ParGenFields parGenDefaults(int deviceType);

}  // namespace cardenor
