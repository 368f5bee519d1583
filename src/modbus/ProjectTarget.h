#pragma once

#include <filesystem>
#include <string>

#include "modbus/ModbusLink.h"
#include "modbus/ReadBlock.h"

namespace cardenor::modbus {

// What a configuration's ParGen.xml says about its converter's Modbus slave: the TCP port, the
// serial settings (baud, parity, stop bits, slave address) and the register order of values
// converted to float. Missing or unreadable values keep the document's defaults.
struct ProjectModbus {
    int tcpPort = 502;
    int baud = 115200;
    ModbusTarget::Parity parity = ModbusTarget::Parity::None;
    int stopBits = 1;
    int slave = 1;
    WordOrder order = WordOrder::LowFirst;

    // The converter's Modbus TCP slave at `host`: the configuration's port, unit 1.
    ModbusTarget tcpTarget(const std::string& host) const;
    // Its Modbus RTU slave on the serial `device`: the configuration's baud rate, parity, stop
    // bits and slave address.
    ModbusTarget rtuTarget(const std::string& device) const;
};

ProjectModbus projectModbus(const std::filesystem::path& parGenFile, int deviceType);

}  // namespace cardenor::modbus
