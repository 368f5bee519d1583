// Where the command line and the register map window reach the converter's Modbus slave by
// default: the configuration's ParGen.xml.
#include "modbus/ProjectTarget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "params/ParGenDocument.h"

namespace cardenor::modbus {
namespace {

constexpr int kType = 7;

// Model 6 has a serial Modbus slave, model 7 a Modbus TCP one only.
struct TargetCase {
    const char* name;
    int type;
    int baudIndex;
    int parity;
    int stopBit;
    const char* slave;
    const char* port;
    int baud;  // expected
    ModbusTarget::Parity expectedParity;
    int stopBits;
    int unit;
    int tcpPort;
};

class ProjectTargets : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ProjectTargets, TheSerialAndTcpDefaultsComeFromTheConfiguration) {
    const auto& c = GetParam();
    std::random_device rd;
    const auto file = std::filesystem::temp_directory_path() / ("cardenor-pargen-" + std::to_string(rd()) + ".xml");
    ParGenFields fields;
    fields.Mod_Baud = c.baudIndex;
    fields.Mod_Par = c.parity;
    fields.Mod_StopBit = c.stopBit;
    fields.Mod_Id = c.slave;
    fields.TCP_Port = c.port;
    ASSERT_EQ(saveParGen(file, fields, c.type), "");
    const auto project = projectModbus(file, c.type);
    std::filesystem::remove(file);

    const auto rtu = project.rtuTarget("/dev/ttyUSB3");
    EXPECT_EQ(rtu.kind, ModbusTarget::Kind::Rtu);
    EXPECT_EQ(rtu.device, "/dev/ttyUSB3");
    EXPECT_EQ(rtu.baud, c.baud);
    EXPECT_EQ(rtu.parity, c.expectedParity);
    EXPECT_EQ(rtu.stopBits, c.stopBits);
    EXPECT_EQ(rtu.unit, c.unit);
    const auto tcp = project.tcpTarget("192.168.0.10");
    EXPECT_EQ(tcp.kind, ModbusTarget::Kind::Tcp);
    EXPECT_EQ(tcp.host, "192.168.0.10");
    EXPECT_EQ(tcp.port, c.tcpPort);
    EXPECT_EQ(tcp.unit, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectTargets,
    ::testing::Values(
        TargetCase{"Defaults", 6, 7, 0, 0, "1", "502", 115200, ModbusTarget::Parity::None, 1, 1, 502},
        TargetCase{"Even19200TwoStopBits", 6, 4, 1, 1, "7", "", 19200, ModbusTarget::Parity::Even, 2, 7, 502},
        TargetCase{"Odd1200", 6, 0, 2, 0, "247", "", 1200, ModbusTarget::Parity::Odd, 1, 247, 502},
        // A slave address out of range keeps the default.
        TargetCase{"SlaveOutOfRange", 6, 3, 0, 0, "248", "", 9600, ModbusTarget::Parity::None, 1, 1, 502},
        // The Ethernet-only model: its TCP port; its serial settings are the document's defaults.
        TargetCase{"TcpPort", 7, 4, 1, 0, "7", "1502", 115200, ModbusTarget::Parity::None, 1, 1, 1502},
        TargetCase{"TcpPortOutOfRange", 7, 0, 0, 0, "1", "70000", 115200, ModbusTarget::Parity::None, 1, 1, 502}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectTargets, WithoutAConfigurationTheDocumentDefaultsApply) {
    const auto project = projectModbus(std::filesystem::temp_directory_path() / "cardenor-no-such-pargen.xml", kType);
    const auto rtu = project.rtuTarget("/dev/ttyS0");
    EXPECT_EQ(rtu.baud, 115200);
    EXPECT_EQ(rtu.parity, ModbusTarget::Parity::None);
    EXPECT_EQ(rtu.unit, 1);
    EXPECT_EQ(project.tcpTarget("10.0.0.1").port, 502);
}

}  // namespace
}  // namespace cardenor::modbus
