#pragma once

#include <string>
#include <vector>

namespace cardenor {

// The seven groups of the communication parameters editor.
enum class ParGenGroup {
    Select_Device,         // GB_Select_Device
    Sel_Dev_Wire_Present,  // GB_Sel_Dev_Wire_Present
    Ethernet_Connection,   // GB_Ethernet_Connection
    Modbus_TCP_Slave,      // GB_Modbus_TCP_Slave (also the Ethernet group of types 2, 3, 6)
    Modbus_Slave,          // GB_Modbus_Slave
    wMBus,                 // GB_wMBus
    MBus,                  // GB_MBus
};
inline constexpr int kParGenGroupCount = 7;

// The rows of the groups, each one line of fields.
enum class ParGenRow {
    Select_Device,    // CB_Select_Device
    Wire_Present,     // "M-Bus on Wire" CB_SD_Wire_Present_MBus
    DHCP,             // CB_EthConn_En_DHCP_Cable
    IP_Address,       // E_IP1 .. E_IP4
    Subnet_Mask,      // E_SM1 .. E_SM4
    Gateway,          // CB_ModTCPs_EN_GAT, E_GAT1 .. E_GAT4
    Port,             // E_PORT
    Conn_TimeOut,     // E_MTCPs_Conn_TO
    Reset_24h,        // CB_Ethernet_Reset_24h
    Mod_Serial,       // CB_Serial_Modbus_Slave
    Mod_Baud,         // CB_Baud_Modbus_Slave
    Mod_Parity,       // CB_Par_Modbus_Slave
    Mod_StopBits,     // CB_ModSlave_StopBits
    Mod_Id,           // E_ID_Modbus_Slave
    Mod_Protocol,     // CB_Protocol_Modbus_Slave
    wMBus_Mode,       // CB_wMBus_Mode
    wMBus_Channel,    // CB_wMBus_Radio_Channel
    MBus_Serial,      // CB_MBus_Serial
    MBus_Baud,        // CB_MBus_Baud
    MBus_Parity,      // CB_MBus_Parity
    MBus_Polls,       // CB_MBus_Polls
    MBus_Delay,       // E_MBus_Delay
    MBus_NodeState,   // E_MBus_NodeState
    MBus_Fix_CField,  // CB_MBus_Fix_CField, CB_MBus_Fix_CField_Val
    MBus_Exception,   // CB_MBus_Exception_Until_First_Read
    MBus_FloatOrder,  // CB_MBus_ConvInFloatOpt (caption above the choice)
    MBus_ExtTimeOut,  // E_MBus_Ext_TimeOut
};

struct ParGenGroupLayout {
    ParGenGroup group;
    int captionIndex;             // message-table index of the caption, -1: fixed caption
    std::vector<ParGenRow> rows;  // visible rows, top to bottom
};

// The groups a model shows, top to bottom, with their visible rows. `variant` is the Select Device entry (types 1, 1001, 2, 3) and
// `wiredPresent` the "M-Bus on Wire" entry (types 6, 7, 1007). Unknown types show nothing.
//
// Type 5 shows Stop Bits in its own row between Parity and ID Device, since
// the value is written and checked (message 351) and so must be visible to the user. For
// types 2 and 3, the Fix C Field, float option and extension time-out rows of type 2 follow
// Node State and, like it, are shown with variant 1 only.
std::vector<ParGenGroupLayout> parGenLayout(int deviceType, int variant, bool wiredPresent);

// The fixed caption of the "M-Bus on Wire" group, which has no message-table index.
inline constexpr const char* kWirePresentCaption = " Select Device ";

// Fixed entries of the choices that do not come from the message table.
const std::vector<std::string>& meterBaudEntries();     // "300" .. "38400"
const std::vector<std::string>& parityEntries();        // "NONE", "EVEN", "ODD"
const std::vector<std::string>& serialEntries();        // "RS485", "RS232"
const std::vector<std::string>& modBaudEntries();       // "1200" .. "115200"
const std::vector<std::string>& stopBitsEntries();      // "1 Stop Bit", "2 Stop Bits"
const std::vector<std::string>& protocolEntries();      // "Modbus RTU" .. "ASCII"
const std::vector<std::string>& wMBusModeEntries();     // "S", "T", "N1", "N2", "C"
const std::vector<std::string>& radioChannelEntries();  // nine channels
const std::vector<std::string>& fixCFieldEntries();     // "0x5X", "0x7X"
const std::vector<std::string>& wirePresentEntries();   // "Not Present", "Present"
// The Select Device entries of a type: its variants, those of type 1 for types without any.
const std::vector<std::string>& selectDeviceEntries(int deviceType);

}  // namespace cardenor
