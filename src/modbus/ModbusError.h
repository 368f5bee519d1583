#pragma once

#include <string>

namespace cardenor::modbus {

// Why a Modbus exchange failed.
enum class ModbusFailure {
    None,
    Refused,      // nothing listens at the address and port
    Unreachable,  // the connection or the serial port could not be opened for another reason
    TimeOut,      // no (complete) answer in time
    Exception,    // the slave answered with a Modbus exception
    WrongLength,  // an answer whose register count is not the one asked for
    Other,        // a reply the library refused (bad CRC, wrong function, ...) or a lost link
    Cancelled,    // not asked: the read was stopped before this request
};

struct ModbusError {
    ModbusFailure failure = ModbusFailure::None;
    int exceptionCode = 0;  // the Modbus exception code when failure is Exception
    std::string detail;     // the system's or the library's words, for the text

    bool ok() const { return failure == ModbusFailure::None; }
    // Can the next request on the same link still succeed? A time-out or an exception concerns
    // one request; a refused or lost link concerns every one.
    bool linkLost() const { return failure == ModbusFailure::Refused || failure == ModbusFailure::Unreachable; }
};

// The name of a Modbus exception code: 1 "illegal function", 2 "illegal data address", ...
std::string exceptionName(int code);
// The error in words, e.g. "Modbus exception 2 (illegal data address)", "time-out: no answer".
std::string errorText(const ModbusError& error);

}  // namespace cardenor::modbus
