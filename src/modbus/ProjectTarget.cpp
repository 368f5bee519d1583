#include "modbus/ProjectTarget.h"

#include <array>

#include "common/NumberText.h"
#include "params/ParGenDocument.h"

namespace cardenor::modbus {

namespace {

// The entries of the Modbus slave's baud rate choice.
constexpr std::array<int, 8> kBauds = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

}  // namespace

ProjectModbus projectModbus(const std::filesystem::path& parGenFile, int deviceType) {
    const auto fields = ParGenDocument::load(parGenFile).fields(deviceType);
    ProjectModbus out;
    if (const auto port = parseInt32(fields.TCP_Port); port && *port >= 1 && *port <= 65535) out.tcpPort = *port;
    if (fields.Mod_Baud >= 0 && fields.Mod_Baud < static_cast<int>(kBauds.size()))
        out.baud = kBauds[static_cast<std::size_t>(fields.Mod_Baud)];
    out.parity = fields.Mod_Par == 1   ? ModbusTarget::Parity::Even
                 : fields.Mod_Par == 2 ? ModbusTarget::Parity::Odd
                                       : ModbusTarget::Parity::None;
    out.stopBits = fields.Mod_StopBit == 1 ? 2 : 1;
    if (const auto id = parseInt32(fields.Mod_Id); id && *id >= 1 && *id <= 247) out.slave = *id;
    out.order = fields.MBus_Convert_Float_Option_Words_Order == 1 ? WordOrder::HighFirst : WordOrder::LowFirst;
    return out;
}

ModbusTarget ProjectModbus::tcpTarget(const std::string& host) const {
    ModbusTarget target;
    target.host = host;
    target.port = tcpPort;
    return target;  // TCP, unit 1
}

ModbusTarget ProjectModbus::rtuTarget(const std::string& device) const {
    ModbusTarget target;
    target.kind = ModbusTarget::Kind::Rtu;
    target.device = device;
    target.baud = baud;
    target.parity = parity;
    target.stopBits = stopBits;
    target.unit = slave;
    return target;
}

}  // namespace cardenor::modbus
