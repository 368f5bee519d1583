#include "modbus/ModbusLink.h"

#include <modbus.h>

#include <cerrno>
#include <cstring>

#include "modbus/ReadPlan.h"

namespace cardenor::modbus {

namespace {

modbus_t* ctx(void* p) { return static_cast<modbus_t*>(p); }

char parityLetter(ModbusTarget::Parity parity) {
    switch (parity) {
        case ModbusTarget::Parity::Even:
            return 'E';
        case ModbusTarget::Parity::Odd:
            return 'O';
        case ModbusTarget::Parity::None:
            break;
    }
    return 'N';
}

}  // namespace

std::string targetText(const ModbusTarget& target) {
    if (target.kind == ModbusTarget::Kind::Tcp)
        return target.host + ":" + std::to_string(target.port) + " unit " + std::to_string(target.unit);
    return target.device + " " + std::to_string(target.baud) + " 8" + parityLetter(target.parity) +
           std::to_string(target.stopBits) + " slave " + std::to_string(target.unit);
}

ModbusLink::~ModbusLink() { close(); }

void ModbusLink::close() {
    if (!m_ctx) return;
    modbus_close(ctx(m_ctx));
    modbus_free(ctx(m_ctx));
    m_ctx = nullptr;
}

ModbusError ModbusLink::failureFromErrno(int error, bool connecting) const {
    ModbusError e;
    e.detail = modbus_strerror(error);
    if (error > MODBUS_ENOBASE && error <= MODBUS_ENOBASE + MODBUS_EXCEPTION_GATEWAY_TARGET) {
        e.failure = ModbusFailure::Exception;
        e.exceptionCode = error - MODBUS_ENOBASE;
        e.detail.clear();
    } else if (error == ECONNREFUSED) {
        e.failure = ModbusFailure::Refused;
    } else if (error == ETIMEDOUT || error == EAGAIN || error == EINPROGRESS) {
        e.failure = ModbusFailure::TimeOut;
    } else if (error == EMBBADDATA) {
        e.failure = ModbusFailure::WrongLength;
    } else if (connecting) {
        e.failure = ModbusFailure::Unreachable;
    } else if (error == ECONNRESET || error == EPIPE || error == EBADF || error == ENOTCONN) {
        e.failure = ModbusFailure::Unreachable;
    } else {
        e.failure = ModbusFailure::Other;
    }
    return e;
}

ModbusError ModbusLink::open(const ModbusTarget& target) {
    close();
    m_target = target;
    modbus_t* c = nullptr;
    if (target.kind == ModbusTarget::Kind::Tcp) {
        c = modbus_new_tcp(target.host.c_str(), target.port);
    } else {
        c = modbus_new_rtu(target.device.c_str(), target.baud, parityLetter(target.parity), 8, target.stopBits);
    }
    if (!c) return {ModbusFailure::Unreachable, 0, std::strerror(errno)};
    if (modbus_set_slave(c, target.unit) != 0) {
        const int error = errno;
        modbus_free(c);
        return {ModbusFailure::Unreachable, 0,
                std::string("unit ") + std::to_string(target.unit) + ": " + modbus_strerror(error)};
    }
    const int ms = target.timeoutMs > 0 ? target.timeoutMs : 1000;
    modbus_set_response_timeout(c, static_cast<std::uint32_t>(ms / 1000), static_cast<std::uint32_t>(ms % 1000) * 1000);
    if (modbus_connect(c) != 0) {
        const int error = errno;
        modbus_free(c);
        auto e = failureFromErrno(error, true);
        if (e.failure == ModbusFailure::TimeOut) e.detail = "the connection was not accepted in time";
        return e;
    }
    m_ctx = c;
    m_requests = 0;
    return {};
}

ModbusError ModbusLink::readHoldingRegisters(int first, int count, std::vector<std::uint16_t>& words) {
    words.clear();
    if (!m_ctx) return {ModbusFailure::Unreachable, 0, "not connected"};
    if (count < 1 || count > kMaxRegistersPerRead || first < 0 || first + count > 65536)
        return {
            ModbusFailure::Other, 0,
            "registers " + std::to_string(first) + " to " + std::to_string(first + count - 1) + " cannot be asked for"};
    words.resize(static_cast<std::size_t>(count));
    ++m_requests;
    const int got = modbus_read_registers(ctx(m_ctx), first, count, words.data());
    if (got == count) return {};
    if (got >= 0) {
        words.clear();
        return {ModbusFailure::WrongLength, 0,
                std::to_string(got) + " registers for " + std::to_string(count) + " asked"};
    }
    const int error = errno;
    words.clear();
    auto e = failureFromErrno(error, false);
    // A late answer after a time-out is thrown away, not read as the next request's reply.
    if (e.failure == ModbusFailure::TimeOut) modbus_flush(ctx(m_ctx));
    if (e.linkLost()) close();
    return e;
}

}  // namespace cardenor::modbus
