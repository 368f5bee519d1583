#include "params/ParGenLayout.h"

#include "base/DeviceCapabilities.h"
#include "base/DeviceCatalog.h"
#include "base/RadioModes.h"

namespace cardenor {

namespace {
using G = ParGenGroup;
using R = ParGenRow;
}  // namespace

std::vector<ParGenGroupLayout> parGenLayout(int deviceType, int variant, bool wiredPresent) {
    std::vector<ParGenGroupLayout> out;
    const bool v1 = variant == 1;
    switch (deviceType) {
        case 1:
        case 1001: {
            out.push_back({G::Select_Device, 94, {R::Select_Device}});
            if (v1) out.push_back({G::Ethernet_Connection, 395, {R::DHCP}});
            ParGenGroupLayout tcp{G::Modbus_TCP_Slave, 95, {R::IP_Address, R::Subnet_Mask, R::Gateway, R::Port}};
            if (v1) tcp.rows.insert(tcp.rows.end(), {R::Conn_TimeOut, R::Reset_24h});
            out.push_back(tcp);
            out.push_back({G::MBus,
                           101,
                           {R::MBus_Baud, R::MBus_Parity, R::MBus_Polls, R::MBus_Delay, R::MBus_NodeState,
                            R::MBus_Fix_CField, R::MBus_Exception, R::MBus_FloatOrder, R::MBus_ExtTimeOut}});
            break;
        }
        case 2:
        case 3: {
            out.push_back({G::Select_Device, 94, {R::Select_Device}});
            out.push_back({G::Modbus_Slave,
                           277,
                           {R::Mod_Serial, R::Mod_Baud, R::Mod_Parity, R::Mod_StopBits, R::Mod_Id, R::Mod_Protocol}});
            ParGenGroupLayout mbus{G::MBus, 101, {R::MBus_Baud, R::MBus_Parity, R::MBus_Polls, R::MBus_Delay}};
            if (v1) {
                mbus.rows.push_back(R::MBus_NodeState);
                if (deviceType == 2)
                    mbus.rows.insert(mbus.rows.end(), {R::MBus_Fix_CField, R::MBus_FloatOrder, R::MBus_ExtTimeOut});
            }
            out.push_back(mbus);
            if (v1)
                out.push_back({G::Modbus_TCP_Slave, 354, {R::IP_Address, R::Subnet_Mask, R::Gateway, R::Reset_24h}});
            break;
        }
        case 4:
            out.push_back({G::Modbus_Slave,
                           277,
                           {R::Mod_Serial, R::Mod_Baud, R::Mod_Parity, R::Mod_StopBits, R::Mod_Id, R::Mod_Protocol}});
            out.push_back({G::MBus, 101, {R::MBus_Serial, R::MBus_Baud, R::MBus_Parity, R::MBus_Polls, R::MBus_Delay}});
            break;
        case 5:
            out.push_back(
                {G::Modbus_Slave, 277, {R::Mod_Baud, R::Mod_Parity, R::Mod_StopBits, R::Mod_Id, R::Mod_Protocol}});
            out.push_back({G::MBus, 101, {R::MBus_Baud, R::MBus_Parity, R::MBus_Polls, R::MBus_Delay}});
            break;
        case 6:
        case 7:
        case 1007: {
            out.push_back({G::Sel_Dev_Wire_Present, -1, {R::Wire_Present}});
            if (deviceType == 6)
                out.push_back(
                    {G::Modbus_Slave, 277, {R::Mod_Serial, R::Mod_Baud, R::Mod_Parity, R::Mod_StopBits, R::Mod_Id}});
            else
                out.push_back({G::Modbus_TCP_Slave,
                               95,
                               {R::IP_Address, R::Subnet_Mask, R::Gateway, R::Port, R::Conn_TimeOut, R::Reset_24h}});
            out.push_back({G::wMBus, 283, {R::wMBus_Mode, R::wMBus_Channel}});
            ParGenGroupLayout mbus{G::MBus, 101, {}};
            if (wiredPresent) mbus.rows = {R::MBus_Baud, R::MBus_Parity, R::MBus_Polls, R::MBus_Delay};
            mbus.rows.insert(mbus.rows.end(), {R::MBus_NodeState, R::MBus_FloatOrder, R::MBus_ExtTimeOut});
            out.push_back(mbus);
            if (deviceType == 6)
                out.push_back({G::Modbus_TCP_Slave, 273, {R::IP_Address, R::Subnet_Mask, R::Gateway, R::Reset_24h}});
            break;
        }
        default:
            break;
    }
    return out;
}

const std::vector<std::string>& meterBaudEntries() {
    static const std::vector<std::string> e = {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400"};
    return e;
}
const std::vector<std::string>& parityEntries() {
    static const std::vector<std::string> e = {"NONE", "EVEN", "ODD"};
    return e;
}
const std::vector<std::string>& serialEntries() {
    static const std::vector<std::string> e = {"RS485", "RS232"};
    return e;
}
const std::vector<std::string>& modBaudEntries() {
    static const std::vector<std::string> e = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
    return e;
}
const std::vector<std::string>& stopBitsEntries() {
    static const std::vector<std::string> e = {"1 Stop Bit", "2 Stop Bits"};
    return e;
}
const std::vector<std::string>& protocolEntries() {
    static const std::vector<std::string> e = {"Modbus RTU", "Modbus ASCII", "JBUS", "Binary", "ASCII"};
    return e;
}
const std::vector<std::string>& wMBusModeEntries() {
    static const std::vector<std::string> e = [] {
        std::vector<std::string> names;
        for (const RadioMode& mode : kRadioModes) names.emplace_back(mode.name);
        return names;
    }();
    return e;
}
const std::vector<std::string>& radioChannelEntries() {
    static const std::vector<std::string> e = {"1a @ 4800 bps", "1b @ 4800 bps", "2a @ 2400 bps",
                                               "2b @ 2400 bps", "3a @ 4800 bps", "3b @ 4800 bps",
                                               "0 @ 19200 bps", "2a @ 4800 bps", "2b @ 4800 bps"};
    return e;
}
const std::vector<std::string>& fixCFieldEntries() {
    static const std::vector<std::string> e = {"0x5X", "0x7X"};
    return e;
}
const std::vector<std::string>& wirePresentEntries() {
    static const std::vector<std::string> e = {"Not Present", "Present"};
    return e;
}
const std::vector<std::string>& selectDeviceEntries(int deviceType) {
    if (deviceCapabilities(deviceType).ethernetByVariant) return deviceModel(deviceType).variants;
    return deviceModel(1).variants;
}

}  // namespace cardenor
