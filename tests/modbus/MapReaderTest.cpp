#include "modbus/MapReader.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "ModbusTestSupport.h"
#include "converter-sim/ModbusSlave.h"
#include "support/PtyPair.h"

namespace cardenor::modbus {
namespace {

using sim::ModbusSlave;

// A network whose registers hold known values: integers of each width and sign, floats in the
// order asked for, a scaled value and a time point.
struct KnownMap {
    std::vector<TNodo> nodes;
    std::vector<ReadBlock> blocks;

    KnownMap() {
        auto node = test::modbusNode("Heat meter", 5);
        node.Node_State = 1;
        node.Ident_Num = 2;
        auto small = test::modbusVariable("Int16", 6, 1, 10);    // one register, signed
        auto energy = test::modbusVariable("Int32", 0, 2, 11);   // two registers
        energy.Modbus_Scale = 13;                                // scale -2
        auto volume = test::modbusVariable("Int48", 2, 5, 14);   // three registers
        auto counter = test::modbusVariable("Int64", 4, 3, 17);  // four registers
        auto flow = test::modbusVariable("Float", 8, 2, 21);     // float from a 32-bit value
        flow.Conv_Float = true;
        auto date = test::modbusVariable("Date", 20, 2, 23);
        date.TP_Mod_Regs = true;
        date.TP_Mod_Year = 30;
        node.Var_List = {small, energy, volume, counter, flow, date};
        nodes = {node};
        blocks = readBlocks(nodes, 7);
    }

    // The slave's registers in the given word order.
    void serve(ModbusSlave& slave, WordOrder order) const {
        const bool high = order == WordOrder::HighFirst;
        auto ordered = [&](std::vector<std::uint16_t> highFirst) {
            if (!high) std::reverse(highFirst.begin(), highFirst.end());
            return highFirst;
        };
        slave.set(1, 0);                                           // node state: answered
        slave.set(2, ordered({0x1234, 0x5678}));                   // identification 12345678
        slave.set(10, 0xFF85);                                     // -123
        slave.set(11, ordered({0xFFFE, 0x1DC0}));                  // -123456 (scale -2)
        slave.set(13, 0xFFFE);                                     // scale -2
        slave.set(14, ordered({0x0001, 0x0000, 0x0000}));          // 2^32
        slave.set(17, ordered({0x7FFF, 0xFFFF, 0xFFFF, 0xFFFF}));  // largest 64-bit
        slave.set(21, ordered({0x42F7, 0x0000}));                  // 123.5
        slave.set(30, {2026, 12, 13, 8, 30, 0});
    }
};

std::string valueOf(const KnownMap& map, const MapReading& reading, int first) {
    for (std::size_t i = 0; i < map.blocks.size(); ++i)
        if (map.blocks[i].first == first && map.blocks[i].published) {
            const auto& r = reading.blocks[i];
            return r.read ? r.value : "error: " + errorText(r.error);
        }
    return "no block";
}

ModbusTarget tcp(int port, int timeoutMs = 1000) {
    ModbusTarget target;
    target.host = "127.0.0.1";
    target.port = port;
    target.timeoutMs = timeoutMs;
    return target;
}

class MapReaderOrders : public ::testing::TestWithParam<WordOrder> {};

TEST_P(MapReaderOrders, ReadsEveryValueOfTheMapInTheFewestRequests) {
    const KnownMap map;
    ModbusSlave slave;
    map.serve(slave, GetParam());
    ASSERT_EQ(slave.startTcp(), "");
    ModbusLink link;
    ASSERT_TRUE(link.open(tcp(slave.port())).ok());
    const auto reading = readMap(link, map.blocks, GetParam());
    EXPECT_TRUE(reading.complete());
    EXPECT_EQ(valueOf(map, reading, 1), "0");
    EXPECT_EQ(valueOf(map, reading, 2), "12345678");
    EXPECT_EQ(valueOf(map, reading, 10), "-123");
    EXPECT_EQ(valueOf(map, reading, 11), "-1234.56");
    EXPECT_EQ(valueOf(map, reading, 13), "-2");
    EXPECT_EQ(valueOf(map, reading, 14), "4294967296");
    EXPECT_EQ(valueOf(map, reading, 17), "9223372036854775807");
    EXPECT_EQ(valueOf(map, reading, 21), "123.5");
    EXPECT_EQ(valueOf(map, reading, 30), "2026-12-13 08:30:00");
    // Registers 1..2 and 10..22 are runs of their own; 23 (the date's own register) is not
    // asked; 30..35 is the third.
    EXPECT_EQ(reading.requests, 3u);
    EXPECT_EQ(plannedRequests(map.blocks), 3u);
    EXPECT_EQ(slave.readsServed(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Orders, MapReaderOrders, ::testing::Values(WordOrder::HighFirst, WordOrder::LowFirst),
                         [](const auto& info) {
                             return std::string(info.param == WordOrder::HighFirst ? "HighWordFirst" : "LowWordFirst");
                         });

TEST(MapReader, AnUnmappedAddressFailsOnlyTheBlocksThatUseIt) {
    const KnownMap map;
    ModbusSlave slave;
    map.serve(slave, WordOrder::HighFirst);
    slave.unmap(15);  // inside the Int48 value
    ASSERT_EQ(slave.startTcp(), "");
    ModbusLink link;
    ASSERT_TRUE(link.open(tcp(slave.port())).ok());
    const auto reading = readMap(link, map.blocks, WordOrder::HighFirst);
    EXPECT_FALSE(reading.complete());
    EXPECT_EQ(reading.failed, 1u);
    EXPECT_EQ(valueOf(map, reading, 14), "error: Modbus exception 2 (illegal data address)");
    EXPECT_EQ(valueOf(map, reading, 10), "-123");
    EXPECT_EQ(valueOf(map, reading, 17), "9223372036854775807");
    EXPECT_EQ(valueOf(map, reading, 30), "2026-12-13 08:30:00");
}

TEST(MapReader, ABusySlaveIsNamed) {
    const KnownMap map;
    ModbusSlave slave;
    map.serve(slave, WordOrder::HighFirst);
    slave.setBehaviour(ModbusSlave::Behaviour::Busy);
    ASSERT_EQ(slave.startTcp(), "");
    ModbusLink link;
    ASSERT_TRUE(link.open(tcp(slave.port())).ok());
    const auto reading = readMap(link, map.blocks, WordOrder::HighFirst);
    EXPECT_EQ(reading.failed, 9u);
    EXPECT_EQ(valueOf(map, reading, 1), "error: Modbus exception 6 (slave device busy)");
}

TEST(MapReader, ASlaveThatNeverAnswersTimesOutAndIsNotAskedFurther) {
    KnownMap map;
    ModbusSlave slave;
    map.serve(slave, WordOrder::HighFirst);
    slave.setBehaviour(ModbusSlave::Behaviour::Silent);
    ASSERT_EQ(slave.startTcp(), "");
    ModbusLink link;
    ASSERT_TRUE(link.open(tcp(slave.port(), 200)).ok());
    const auto reading = readMap(link, map.blocks, WordOrder::HighFirst);
    EXPECT_EQ(reading.failed, 9u);
    EXPECT_EQ(reading.requests, 2u);  // the third run is not asked after two time-outs
    for (std::size_t i = 0; i < map.blocks.size(); ++i) {
        if (!map.blocks[i].published) continue;
        EXPECT_EQ(reading.blocks[i].error.failure, ModbusFailure::TimeOut) << map.blocks[i].first;
    }
}

TEST(MapReader, ARefusedConnectionIsNamed) {
    ModbusLink link;
    const auto error = link.open(tcp(test::unusedTcpPort()));
    EXPECT_EQ(error.failure, ModbusFailure::Refused);
    EXPECT_EQ(errorText(error).rfind("connection refused", 0), 0u) << errorText(error);
    EXPECT_FALSE(link.isOpen());
}

TEST(MapReader, AStoppedSlaveLosesTheLink) {
    const KnownMap map;
    ModbusSlave slave;
    map.serve(slave, WordOrder::HighFirst);
    ASSERT_EQ(slave.startTcp(), "");
    ModbusLink link;
    ASSERT_TRUE(link.open(tcp(slave.port(), 300)).ok());
    slave.stop();
    const auto reading = readMap(link, map.blocks, WordOrder::HighFirst);
    EXPECT_EQ(reading.failed, 9u);
    EXPECT_LE(reading.requests, 2u);
    EXPECT_FALSE(reading.blocks[0].read);
    EXPECT_NE(reading.blocks[0].error.failure, ModbusFailure::None);
}

TEST(MapReader, AMissingScaleIsSaidBesideTheValue) {
    const KnownMap map;
    ModbusSlave slave;
    map.serve(slave, WordOrder::HighFirst);
    slave.unmap(13);
    ASSERT_EQ(slave.startTcp(), "");
    ModbusLink link;
    ASSERT_TRUE(link.open(tcp(slave.port())).ok());
    const auto reading = readMap(link, map.blocks, WordOrder::HighFirst);
    EXPECT_EQ(valueOf(map, reading, 11), "-123456 (scale not read)");
}

// A server that answers every read with one register fewer than asked, as a broken gateway does.
class ShortReplyServer {
public:
    ShortReplyServer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 1);
        socklen_t length = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &length);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            std::uint8_t request[12];
            while (fd >= 0 && ::recv(fd, request, sizeof request, MSG_WAITALL) == 12) {
                const int count = (request[10] << 8) | request[11];
                const int sent = count - 1;
                std::vector<std::uint8_t> reply{request[0], request[1], 0,
                                                0,          0,          static_cast<std::uint8_t>(3 + 2 * sent),
                                                request[6], 3,          static_cast<std::uint8_t>(2 * sent)};
                reply.resize(reply.size() + static_cast<std::size_t>(2 * sent), 0);
                ::send(fd, reply.data(), reply.size(), 0);
            }
            if (fd >= 0) ::close(fd);
        });
    }
    ~ShortReplyServer() {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
};

TEST(MapReader, AReplyOfTheWrongLengthIsNamed) {
    ShortReplyServer server;
    ModbusLink link;
    ASSERT_TRUE(link.open(tcp(server.port())).ok());
    std::vector<std::uint16_t> words;
    const auto error = link.readHoldingRegisters(10, 4, words);
    EXPECT_EQ(error.failure, ModbusFailure::WrongLength) << errorText(error);
    EXPECT_TRUE(words.empty());
    link.close();
}

}  // namespace
}  // namespace cardenor::modbus

namespace cardenor::modbus {
namespace {

TEST(MapReaderSerial, ReadsTheMapOverModbusRtu) {
    test::PtyPair pty;
    if (!pty.ready()) GTEST_SKIP() << "socat is not installed (scripts/install-deps.sh installs it)";
    const KnownMap map;
    ModbusSlave slave;
    map.serve(slave, WordOrder::LowFirst);
    ASSERT_EQ(slave.startRtu(pty.a(), 19200, 'E', 1, 7), "");
    ModbusTarget target;
    target.kind = ModbusTarget::Kind::Rtu;
    target.device = pty.b();
    target.baud = 19200;
    target.parity = ModbusTarget::Parity::Even;
    target.unit = 7;
    ModbusLink link;
    ASSERT_TRUE(link.open(target).ok());
    const auto reading = readMap(link, map.blocks, WordOrder::LowFirst);
    EXPECT_TRUE(reading.complete());
    EXPECT_EQ(valueOf(map, reading, 11), "-1234.56");
    EXPECT_EQ(valueOf(map, reading, 21), "123.5");
    EXPECT_EQ(valueOf(map, reading, 30), "2026-12-13 08:30:00");
    EXPECT_EQ(reading.requests, 3u);

    // Another slave address on the same line: nobody answers.
    link.close();
    target.unit = 8;
    target.timeoutMs = 200;
    ASSERT_TRUE(link.open(target).ok());
    const auto silent = readMap(link, map.blocks, WordOrder::LowFirst);
    EXPECT_EQ(silent.failed, 9u);
    EXPECT_EQ(silent.blocks[0].error.failure, ModbusFailure::TimeOut);
}

}  // namespace
}  // namespace cardenor::modbus
