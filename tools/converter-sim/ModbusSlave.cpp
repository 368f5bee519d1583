#include "converter-sim/ModbusSlave.h"

#include <arpa/inet.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace cardenor::sim {

namespace {

constexpr int kRegisters = 65536;
constexpr int kMaxClients = 16;

modbus_t* ctx(void* p) { return static_cast<modbus_t*>(p); }
modbus_mapping_t* mapping(void* p) { return static_cast<modbus_mapping_t*>(p); }

}  // namespace

ModbusSlave::ModbusSlave() : m_mapped(kRegisters, false) { m_mapping = modbus_mapping_new(0, 0, kRegisters, 0); }

ModbusSlave::~ModbusSlave() {
    stop();
    modbus_mapping_free(mapping(m_mapping));
}

void ModbusSlave::set(int reg, std::uint16_t word) {
    if (reg < 0 || reg >= kRegisters) return;
    std::lock_guard lock(m_mutex);
    mapping(m_mapping)->tab_registers[reg] = word;
    m_mapped[static_cast<std::size_t>(reg)] = true;
}

void ModbusSlave::set(int first, const std::vector<std::uint16_t>& words) {
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const int reg = first + static_cast<int>(i);
        if (reg < 0 || reg >= kRegisters) continue;
        mapping(m_mapping)->tab_registers[reg] = words[i];
        m_mapped[static_cast<std::size_t>(reg)] = true;
    }
}

void ModbusSlave::unmap(int reg) {
    if (reg < 0 || reg >= kRegisters) return;
    std::lock_guard lock(m_mutex);
    m_mapped[static_cast<std::size_t>(reg)] = false;
}

void ModbusSlave::clear() {
    std::lock_guard lock(m_mutex);
    std::fill(m_mapped.begin(), m_mapped.end(), false);
}

std::string ModbusSlave::startTcp(const std::string& address, int port) {
    stop();
    m_ctx = modbus_new_tcp(address.c_str(), port);
    if (!m_ctx) return std::string("cannot make the Modbus server: ") + std::strerror(errno);
    m_listenSocket = modbus_tcp_listen(ctx(m_ctx), kMaxClients);
    if (m_listenSocket < 0) {
        const std::string error =
            std::string("cannot listen on ") + address + ":" + std::to_string(port) + ": " + modbus_strerror(errno);
        modbus_free(ctx(m_ctx));
        m_ctx = nullptr;
        return error;
    }
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ::getsockname(m_listenSocket, reinterpret_cast<sockaddr*>(&local), &length);
    m_port = ntohs(local.sin_port);
    m_stop = false;
    m_thread = std::thread([this] { tcpLoop(); });
    return {};
}

std::string ModbusSlave::startRtu(const std::string& device, int baud, char parity, int stopBits, int unit) {
    stop();
    m_ctx = modbus_new_rtu(device.c_str(), baud, parity, 8, stopBits);
    if (!m_ctx) return std::string("cannot open ") + device + ": " + std::strerror(errno);
    modbus_set_slave(ctx(m_ctx), unit);
    if (modbus_connect(ctx(m_ctx)) != 0) {
        const std::string error = std::string("cannot open ") + device + ": " + modbus_strerror(errno);
        modbus_free(ctx(m_ctx));
        m_ctx = nullptr;
        return error;
    }
    m_stop = false;
    m_thread = std::thread([this] { rtuLoop(); });
    return {};
}

void ModbusSlave::stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_listenSocket >= 0) {
        ::close(m_listenSocket);
        m_listenSocket = -1;
    }
    if (m_ctx) {
        modbus_close(ctx(m_ctx));
        modbus_free(ctx(m_ctx));
        m_ctx = nullptr;
    }
}

void ModbusSlave::answer(void* c, const std::uint8_t* query, int length) {
    const Behaviour behaviour = m_behaviour.load();
    if (behaviour == Behaviour::Silent) return;
    if (behaviour == Behaviour::Busy) {
        modbus_reply_exception(ctx(c), query, MODBUS_EXCEPTION_SLAVE_OR_SERVER_BUSY);
        return;
    }
    const int offset = modbus_get_header_length(ctx(c));
    if (length >= offset + 5 && query[offset] == MODBUS_FC_READ_HOLDING_REGISTERS) {
        const int first = (query[offset + 1] << 8) | query[offset + 2];
        const int count = (query[offset + 3] << 8) | query[offset + 4];
        std::lock_guard lock(m_mutex);
        bool mapped = count >= 1 && first + count <= kRegisters;
        for (int reg = first; mapped && reg < first + count; ++reg) mapped = m_mapped[static_cast<std::size_t>(reg)];
        if (!mapped && count >= 1 && count <= MODBUS_MAX_READ_REGISTERS) {
            modbus_reply_exception(ctx(c), query, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
            return;
        }
        // Counted before the reply leaves, so that a client that has its answer sees the count.
        if (mapped) ++m_served;
        modbus_reply(ctx(c), query, length, mapping(m_mapping));
        return;
    }
    // Only holding registers are served.
    modbus_reply_exception(ctx(c), query, MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
}

void ModbusSlave::tcpLoop() {
    std::vector<int> clients;
    std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    while (!m_stop) {
        fd_set read;
        FD_ZERO(&read);
        FD_SET(m_listenSocket, &read);
        int highest = m_listenSocket;
        for (const int fd : clients) {
            FD_SET(fd, &read);
            highest = std::max(highest, fd);
        }
        timeval wait{0, 50000};
        if (::select(highest + 1, &read, nullptr, nullptr, &wait) <= 0) continue;
        if (FD_ISSET(m_listenSocket, &read)) {
            const int fd = ::accept(m_listenSocket, nullptr, nullptr);
            if (fd >= 0 && static_cast<int>(clients.size()) < kMaxClients) {
                clients.push_back(fd);
            } else if (fd >= 0) {
                ::close(fd);
            }
        }
        for (auto it = clients.begin(); it != clients.end();) {
            if (!FD_ISSET(*it, &read)) {
                ++it;
                continue;
            }
            modbus_set_socket(ctx(m_ctx), *it);
            const int length = modbus_receive(ctx(m_ctx), query);
            if (length > 0) {
                answer(m_ctx, query, length);
                ++it;
            } else if (length == 0) {
                ++it;  // a request for another unit: ignored
            } else {
                ::close(*it);
                it = clients.erase(it);
            }
        }
    }
    for (const int fd : clients) ::close(fd);
    modbus_set_socket(ctx(m_ctx), -1);
}

void ModbusSlave::rtuLoop() {
    std::uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    const int fd = modbus_get_socket(ctx(m_ctx));
    while (!m_stop) {
        fd_set read;
        FD_ZERO(&read);
        FD_SET(fd, &read);
        timeval wait{0, 50000};
        if (::select(fd + 1, &read, nullptr, nullptr, &wait) <= 0) continue;
        const int length = modbus_receive(ctx(m_ctx), query);
        if (length > 0) answer(m_ctx, query, length);
        if (length < 0) modbus_flush(ctx(m_ctx));
    }
}

}  // namespace cardenor::sim
