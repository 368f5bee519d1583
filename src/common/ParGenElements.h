#pragma once

#include <array>

// The element names of ParGen.xml, the converter's communication parameters, written once here:
// the document's reader and writer, its checks, the image compiler, the update audit and the
// windows that read the project's file all name the elements through these constants.
namespace cardenor::pargen {

inline constexpr const char* GeneralParameter = "GeneralParameter";  // the root element

inline constexpr const char* Sel_Dev = "Sel_Dev";
inline constexpr const char* Sel_Dev_MBus_Present = "Sel_Dev_MBus_Present";
inline constexpr const char* Eth_Conn_DHCP_Cable = "Eth_Conn_DHCP_Cable";
inline constexpr const char* IP_1 = "IP_1";
inline constexpr const char* IP_2 = "IP_2";
inline constexpr const char* IP_3 = "IP_3";
inline constexpr const char* IP_4 = "IP_4";
inline constexpr const char* SM_1 = "SM_1";
inline constexpr const char* SM_2 = "SM_2";
inline constexpr const char* SM_3 = "SM_3";
inline constexpr const char* SM_4 = "SM_4";
inline constexpr const char* GA_1 = "GA_1";
inline constexpr const char* GA_2 = "GA_2";
inline constexpr const char* GA_3 = "GA_3";
inline constexpr const char* GA_4 = "GA_4";
inline constexpr const char* Gat_Enable = "Gat_Enable";
inline constexpr const char* TCP_Port = "TCP_Port";
inline constexpr const char* TCP_Conn_TimeOut = "TCP_Conn_TimeOut";
inline constexpr const char* Reset_24H = "Reset_24H";
inline constexpr const char* Meter_Baud = "Meter_Baud";
inline constexpr const char* Meter_Par = "Meter_Par";
inline constexpr const char* Meter_Req_Type = "Meter_Req_Type";
inline constexpr const char* Meter_Req_Delay = "Meter_Req_Delay";
inline constexpr const char* Node_State = "Node_State";
inline constexpr const char* Enable_Use_Fix_C_Field = "Enable_Use_Fix_C_Field";
inline constexpr const char* Use_Fix_C_Field_Value = "Use_Fix_C_Field_Value";
inline constexpr const char* Reply_Exception_Until_First_Read = "Reply_Exception_Until_First_Read";
inline constexpr const char* MBus_Convert_Float_Option_Words_Order = "MBus_Convert_Float_Option_Words_Order";
inline constexpr const char* Meter_Extention_TimeOut = "Meter_Extention_TimeOut";
inline constexpr const char* MBUS_Ser = "MBUS_Ser";
inline constexpr const char* Mod_Ser = "Mod_Ser";
inline constexpr const char* Mod_Baud = "Mod_Baud";
inline constexpr const char* Mod_Par = "Mod_Par";
inline constexpr const char* Mod_Id = "Mod_Id";
inline constexpr const char* Mod_StopBit = "Mod_StopBit";
inline constexpr const char* Mod_Protocol = "Mod_Protocol";
inline constexpr const char* wMBus_Mode = "wMBus_Mode";
inline constexpr const char* wMBus_Radio_Channel = "wMBus_Radio_Channel";

// The converter's address, net mask and gateway, octet by octet.
inline constexpr std::array<const char*, 4> kIpAddress{IP_1, IP_2, IP_3, IP_4};
inline constexpr std::array<const char*, 4> kSubnetMask{SM_1, SM_2, SM_3, SM_4};
inline constexpr std::array<const char*, 4> kGateway{GA_1, GA_2, GA_3, GA_4};

}  // namespace cardenor::pargen
