#include "modbus/ModbusError.h"

#include <array>

namespace cardenor::modbus {

std::string exceptionName(int code) {
    static constexpr std::array<const char*, 12> kNames = {
        "",
        "illegal function",
        "illegal data address",
        "illegal data value",
        "slave device failure",
        "acknowledge",
        "slave device busy",
        "negative acknowledge",
        "memory parity error",
        "",
        "gateway path unavailable",
        "gateway target device failed to respond",
    };
    if (code > 0 && code < static_cast<int>(kNames.size()) && *kNames[static_cast<std::size_t>(code)])
        return kNames[static_cast<std::size_t>(code)];
    return "unknown exception";
}

std::string errorText(const ModbusError& error) {
    const std::string detail = error.detail.empty() ? "" : " (" + error.detail + ")";
    switch (error.failure) {
        case ModbusFailure::None:
            return "";
        case ModbusFailure::Refused:
            return "connection refused" + detail;
        case ModbusFailure::Unreachable:
            return "cannot connect" + detail;
        case ModbusFailure::TimeOut:
            return "time-out: no answer" + detail;
        case ModbusFailure::Exception:
            return "Modbus exception " + std::to_string(error.exceptionCode) + " (" +
                   exceptionName(error.exceptionCode) + ")";
        case ModbusFailure::WrongLength:
            return "reply of the wrong length" + detail;
        case ModbusFailure::Other:
            return "bad reply" + detail;
        case ModbusFailure::Cancelled:
            return "cancelled" + detail;
    }
    return "";
}

}  // namespace cardenor::modbus
