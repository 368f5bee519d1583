#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modbus/ModbusError.h"

namespace cardenor::modbus {

// Where the converter's Modbus slave is and how to talk to it.
struct ModbusTarget {
    enum class Kind { Tcp, Rtu };
    enum class Parity { None, Even, Odd };

    Kind kind = Kind::Tcp;
    // Modbus TCP.
    std::string host;
    int port = 502;
    // Modbus RTU.
    std::string device;  // e.g. /dev/ttyUSB0
    int baud = 115200;
    Parity parity = Parity::None;
    int stopBits = 1;
    // The unit identifier (TCP) or the slave address (RTU).
    int unit = 1;
    // How long one request may wait for its answer.
    int timeoutMs = 1000;
};

// "192.168.0.10:502 unit 1" or "/dev/ttyUSB0 115200 8N1 slave 1".
std::string targetText(const ModbusTarget& target);

// One link to a Modbus slave. Holding registers are asked for by register number: register N
// is protocol address N (the numbers of the network, without a 40001-style offset).
// Not thread-safe: one thread uses a link at a time.
class ModbusLink {
public:
    ModbusLink() = default;
    ~ModbusLink();
    ModbusLink(const ModbusLink&) = delete;
    ModbusLink& operator=(const ModbusLink&) = delete;

    // Opens the connection or the serial port.
    ModbusError open(const ModbusTarget& target);
    void close();
    bool isOpen() const { return m_ctx != nullptr; }

    // Reads `count` (1..125) holding registers from `first`; `words` receives them in register
    // order. A reply with another number of registers is a WrongLength error.
    ModbusError readHoldingRegisters(int first, int count, std::vector<std::uint16_t>& words);

    // Requests sent since the link was made.
    std::size_t requestCount() const { return m_requests; }

private:
    ModbusError failureFromErrno(int error, bool connecting) const;

    void* m_ctx = nullptr;  // modbus_t
    ModbusTarget m_target;
    std::size_t m_requests = 0;
};

}  // namespace cardenor::modbus
