#pragma once

// A network of known values and the slave that serves them, for the Modbus read-back tests.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "network/TNodo.h"

namespace cardenor::test {

inline TVariabile modbusVariable(std::string description, int type, int dimension, int reg) {
    TVariabile v;
    v.Enable = true;
    v.Description = std::move(description);
    v.Type_Of_Data = type;
    v.Dimension = dimension;
    v.Modbus_Register = reg;
    v.Position = 1;
    return v;
}

inline TNodo modbusNode(std::string description, int primary) {
    TNodo node;
    node.Enable = 1;
    node.Description = std::move(description);
    node.Node_Pri = primary;
    node.Node_Sec = 1;
    node.MBus_Type = 1;
    return node;
}

// A TCP port of this machine where nothing listens (bound and released at once).
inline int unusedTcpPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace cardenor::test
