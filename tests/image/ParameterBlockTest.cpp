// The parameter block: its defaults and checksum, and each value the build takes from
// ParGen.xml, per model. Expected values come from the block's field table.
#include <gtest/gtest.h>

#include "ProjectText.h"
#include "image/NetworkImageWriter.h"

namespace cardenor::image::test {
namespace {

TEST(ParameterBlock, DefaultsAndTheirChecksum) {
    TPar_Block block;
    ImageBuffer buffer("test", 4096);
    EXPECT_EQ(block.Write_Parameter_Block(100, buffer), 2148u);
    EXPECT_EQ(le32(buffer, 100 + 0), 250000u);
    EXPECT_EQ(le32(buffer, 100 + 596), 428032u);
    EXPECT_EQ(le32(buffer, 100 + 2044), 4373u);  // worked out by hand over the default bytes
    EXPECT_EQ(buffer.at(99), 0);                 // nothing before the position
}

TEST(ParameterBlock, ChecksumOfAllBytesAt255) {
    // The largest sum: 2044 x 255 = 521220, which a 32-bit sum holds without wrapping.
    struct Full : TPar_Block {
        Full() {
            for (std::size_t i = 0; i < size; ++i) set8(i, 255);
        }
    } block;
    ImageBuffer buffer("test", 4096);
    block.Write_Parameter_Block(0, buffer);
    EXPECT_EQ(le32(buffer, 2044), 521220u);
}

struct FieldCase {
    const char* name;
    int type;
    int variant;
    ParGen parGen;
    std::size_t offset;
    int width;
    std::uint32_t expected;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class ParameterField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ParameterField, TakesItsValueFromParGen) {
    const auto& c = GetParam();
    const auto b = compile(c.type, c.variant, c.parGen.str(), std::nullopt);
    const auto& bank1 = b->Bank1_Buf();
    const std::uint32_t actual = c.width == 1   ? bank1.at(c.offset)
                                 : c.width == 2 ? le16(bank1, c.offset)
                                                : le32(bank1, c.offset);
    EXPECT_EQ(actual, c.expected);
}

constexpr std::size_t kGateway = TPar_Block::Gateway, kGatewayCopy = TPar_Block::Gateway_Copy;

INSTANTIATE_TEST_SUITE_P(
    Fields, ParameterField,
    ::testing::Values(
        // Gateway: all 255 when not in use, in the block and its copy.
        FieldCase{"GatewayUnused", 7, 0, ParGen().set("Gat_Enable", "0"), kGateway, 4, 0xFFFFFFFF},
        FieldCase{"GatewayUnusedCopy", 7, 0, ParGen().set("Gat_Enable", "0"), kGatewayCopy, 4, 0xFFFFFFFF},
        FieldCase{"GatewayInUse", 7, 0, ParGen().set("Gat_Enable", "1"), kGateway, 4, 0x0100A8C0},
        FieldCase{"GatewayInUseCopy", 7, 0, ParGen().set("Gat_Enable", "1"), kGatewayCopy, 4, 0x0100A8C0},
        FieldCase{"IpLowBytes", 7, 0, ParGen().set("IP_1", "0x10A").set("IP_4", "-1"), TPar_Block::IP_Address, 4,
                  0xFF00A80A},
        FieldCase{"IpCopy", 7, 0, ParGen().set("IP_4", "77"), TPar_Block::IP_Address_Copy, 4, 0x4D00A8C0},
        // Modbus TCP.
        FieldCase{"TcpPort", 7, 0, ParGen().set("TCP_Port", "1502"), TPar_Block::TCP_Port, 2, 1502},
        FieldCase{"TcpPort2", 1007, 0, ParGen().set("TCP_Port", "1502"), TPar_Block::TCP_Port_2, 2, 1502},
        FieldCase{"TcpPortOfSerialModel", 6, 0, ParGen().set("TCP_Port", "1502"), TPar_Block::TCP_Port, 2, 502},
        FieldCase{"Timeout5Minutes", 7, 0, ParGen().set("TCP_Conn_TimeOut", "5"), TPar_Block::TCP_Timeout_ms, 4,
                  300000},
        FieldCase{"TimeoutMissing", 7, 0, ParGen().remove("TCP_Conn_TimeOut"), TPar_Block::TCP_Timeout_ms, 4, 120000},
        FieldCase{"TimeoutNotANumber", 7, 0, ParGen().set("TCP_Conn_TimeOut", "5 "), TPar_Block::TCP_Timeout_ms, 4,
                  120000},
        FieldCase{"TimeoutIgnoredBySerialModel", 6, 0, ParGen().set("TCP_Conn_TimeOut", "5"),
                  TPar_Block::TCP_Timeout_ms, 4, 120000},
        // Meter bus: baud rate and parity code (1 and 2 exchanged).
        FieldCase{"MeterBaud300", 7, 0, ParGen().set("Meter_Baud", "0"), TPar_Block::Port_Baud + 12, 4, 300},
        FieldCase{"MeterBaud38400", 7, 0, ParGen().set("Meter_Baud", "7"), TPar_Block::Port_Baud + 12, 4, 38400},
        FieldCase{"MeterBaudOther", 7, 0, ParGen().set("Meter_Baud", "8"), TPar_Block::Port_Baud + 12, 4, 2400},
        FieldCase{"MeterParityNone", 7, 0, ParGen().set("Meter_Par", "0"), TPar_Block::Port_Parity + 3, 1, 0},
        FieldCase{"MeterParityEven", 7, 0, ParGen().set("Meter_Par", "1"), TPar_Block::Port_Parity + 3, 1, 2},
        FieldCase{"MeterParityOdd", 7, 0, ParGen().set("Meter_Par", "2"), TPar_Block::Port_Parity + 3, 1, 1},
        // Modbus serial slave of types 2, 3 and 6.
        FieldCase{"ModbusParityEven", 6, 0, ParGen().set("Mod_Par", "1"), TPar_Block::Port_Parity + 0, 1, 2},
        FieldCase{"ModbusParityOdd", 6, 0, ParGen().set("Mod_Par", "2"), TPar_Block::Port_Parity + 0, 1, 1},
        FieldCase{"ModbusStopBits2", 6, 0, ParGen().set("Mod_StopBit", "1"), TPar_Block::Port_Stop_Bits, 1, 2},
        FieldCase{"ModbusStopBitsAbove2", 6, 0, ParGen().set("Mod_StopBit", "2"), TPar_Block::Port_Stop_Bits, 1, 1},
        FieldCase{"ModbusStopBitsUnreadable", 6, 0, ParGen().set("Mod_StopBit", "x"), TPar_Block::Port_Stop_Bits, 1, 1},
        FieldCase{"ModbusBaud9600", 2, 1, ParGen().set("Mod_Baud", "3"), TPar_Block::Port_Baud, 4, 9600},
        FieldCase{"ModbusBaudNotANumber", 3, 1, ParGen().set("Mod_Baud", "fast"), TPar_Block::Port_Baud, 4, 115200},
        FieldCase{"ModbusBaudOther", 6, 0, ParGen().set("Mod_Baud", "9"), TPar_Block::Port_Baud, 4, 115200},
        FieldCase{"ModbusIdLowByte", 6, 0, ParGen().set("Mod_Id", "0x1F5"), TPar_Block::Mod_Id, 4, 0xF5},
        FieldCase{"ModbusIdNotANumber", 6, 0, ParGen().set("Mod_Id", "one"), TPar_Block::Mod_Id, 4, 1},
        FieldCase{"ModbusIgnoredByType7", 7, 0, ParGen().set("Mod_Par", "1"), TPar_Block::Port_Parity + 0, 1, 0},
        // Which serial interface is the slave.
        FieldCase{"SlaveInterfaceType7", 7, 0, ParGen(), TPar_Block::Slave_Interface, 1, 2},
        FieldCase{"SlaveInterfaceType1007", 1007, 0, ParGen(), TPar_Block::Slave_Interface, 1, 2},
        FieldCase{"SlaveInterfaceType6", 6, 0, ParGen(), TPar_Block::Slave_Interface, 1, 4},
        FieldCase{"SlaveInterfaceType2", 2, 1, ParGen(), TPar_Block::Slave_Interface, 1, 4},
        FieldCase{"SlaveInterfaceType3", 3, 1, ParGen(), TPar_Block::Slave_Interface, 1, 4},
        // Fixed C field: 128 when enabled, plus 0x5B or 0x7B.
        FieldCase{"FixCEnabled7x", 2, 1, ParGen().set("Enable_Use_Fix_C_Field", "1").set("Use_Fix_C_Field_Value", "1"),
                  TPar_Block::Fix_C_Field, 4, 251},
        FieldCase{"FixCDisabled7x", 2, 1, ParGen().set("Use_Fix_C_Field_Value", "1"), TPar_Block::Fix_C_Field, 4, 123},
        FieldCase{"FixCEnabled5x", 2, 1, ParGen().set("Enable_Use_Fix_C_Field", "1"), TPar_Block::Fix_C_Field, 4, 219},
        FieldCase{"FixCValueUnreadable", 2, 1, ParGen().set("Use_Fix_C_Field_Value", "x"), TPar_Block::Fix_C_Field, 4,
                  91},
        FieldCase{"FixCEnableNotExactlyOne", 2, 1, ParGen().set("Enable_Use_Fix_C_Field", "01"),
                  TPar_Block::Fix_C_Field, 4, 91},
        // Wireless receiver.
        FieldCase{"RadioModeS", 7, 0, ParGen().set("wMBus_Mode", "0"), TPar_Block::Radio_Mode, 1, 1},
        FieldCase{"RadioModeT", 7, 0, ParGen().set("wMBus_Mode", "1"), TPar_Block::Radio_Mode, 1, 5},
        FieldCase{"RadioModeN1", 7, 0, ParGen().set("wMBus_Mode", "2"), TPar_Block::Radio_Mode, 1, 15},
        FieldCase{"RadioModeN2", 7, 0, ParGen().set("wMBus_Mode", "3"), TPar_Block::Radio_Mode, 1, 17},
        FieldCase{"RadioModeC", 7, 0, ParGen().set("wMBus_Mode", "4"), TPar_Block::Radio_Mode, 1, 11},
        FieldCase{"RadioModeOther", 7, 0, ParGen().set("wMBus_Mode", "5"), TPar_Block::Radio_Mode, 1, 1},
        FieldCase{"RadioModeMissing", 7, 0, ParGen().remove("wMBus_Mode"), TPar_Block::Radio_Mode, 1, 1},
        FieldCase{"RadioChannel", 7, 0, ParGen().set("wMBus_Radio_Channel", "8"), TPar_Block::Radio_Channel, 1, 8},
        FieldCase{"FloatOrder", 7, 0, ParGen().set("MBus_Convert_Float_Option_Words_Order", "1"),
                  TPar_Block::Float_Words_Order, 1, 1},
        FieldCase{"ExtensionTimeout", 7, 0, ParGen().set("Meter_Extention_TimeOut", "5000"),
                  TPar_Block::Meter_Ext_Timeout, 4, 5000},
        FieldCase{"Reset24h", 7, 0, ParGen().set("Reset_24H", "1"), TPar_Block::Reset_24H, 1, 1},
        FieldCase{"Reset24hTrueIsOff", 7, 0, ParGen().set("Reset_24H", "true"), TPar_Block::Reset_24H, 1, 0},
        // Fixed once ParGen.xml exists.
        FieldCase{"FixedPortBaud", 6, 0, ParGen(), TPar_Block::Port_Baud + 8, 4, 19200},
        FieldCase{"FixedPortStopBits", 6, 0, ParGen(), TPar_Block::Port_Stop_Bits + 2, 1, 1},
        FieldCase{"FixedPortDataBits", 6, 0, ParGen(), TPar_Block::Port_Data_Bits + 2, 1, 8},
        FieldCase{"RadioSettings", 6, 0, ParGen(), 584, 4, 0x00050503},
        // Types 6 and 7 have no exception option and no DHCP.
        FieldCase{"NoExceptionOption", 7, 0,
                  ParGen().set("Meter_Req_Type", "0").set("Reply_Exception_Until_First_Read", "1"),
                  TPar_Block::Exception_Until_First_Read, 1, 0},
        FieldCase{"NoDhcp", 7, 0, ParGen().set("Eth_Conn_DHCP_Cable", "1"), TPar_Block::DHCP, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The dual-processor model's own fields, from the network image pass itself.
struct DualCase {
    const char* name;
    int type;
    ParGen parGen;
    std::size_t offset;
    int width;
    std::uint32_t expected;
};

void PrintTo(const DualCase& c, std::ostream* os) { *os << c.name; }

class DualProcessorField : public ::testing::TestWithParam<DualCase> {};

TEST_P(DualProcessorField, TakesItsValueFromParGen) {
    const auto& c = GetParam();
    ProjectDocuments docs;
    docs.loadText(c.parGen.str(), std::nullopt);
    TPar_Block par;
    KeyTable keys;
    ImageBuffer buffer("test", 200000);
    NetworkImageWriter(c.type, docs, par, keys).Write_Network_Image(0, 0, buffer);
    const std::uint32_t actual = c.width == 1   ? par.get8(c.offset)
                                 : c.width == 2 ? par.get16(c.offset)
                                                : par.get32(c.offset);
    EXPECT_EQ(actual, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, DualProcessorField,
    ::testing::Values(
        DualCase{"ExceptionType1", 1, ParGen().set("Meter_Req_Type", "0").set("Reply_Exception_Until_First_Read", "1"),
                 TPar_Block::Exception_Until_First_Read, 1, 1},
        DualCase{"ExceptionOnlyWhenCyclic", 1,
                 ParGen().set("Meter_Req_Type", "1").set("Reply_Exception_Until_First_Read", "1"),
                 TPar_Block::Exception_Until_First_Read, 1, 0},
        DualCase{"ExceptionNotType1001", 1001,
                 ParGen().set("Meter_Req_Type", "0").set("Reply_Exception_Until_First_Read", "1"),
                 TPar_Block::Exception_Until_First_Read, 1, 0},
        DualCase{"DhcpType1", 1, ParGen().set("Eth_Conn_DHCP_Cable", "1"), TPar_Block::DHCP, 2, 1},
        DualCase{"DhcpType1001", 1001, ParGen().set("Eth_Conn_DHCP_Cable", "1"), TPar_Block::DHCP, 2, 1},
        DualCase{"DhcpTextTrueIsOff", 1, ParGen().set("Eth_Conn_DHCP_Cable", "true"), TPar_Block::DHCP, 2, 0},
        DualCase{"SlaveInterfaceType1", 1, ParGen(), TPar_Block::Slave_Interface, 1, 2},
        DualCase{"SlaveInterfaceType1001", 1001, ParGen(), TPar_Block::Slave_Interface, 1, 1},
        DualCase{"TimeoutType1001", 1001, ParGen().set("TCP_Conn_TimeOut", "3"), TPar_Block::TCP_Timeout_ms, 4,
                 180000}),
    [](const auto& info) { return std::string(info.param.name); });

struct SectionCase {
    const char* name;
    int type;
    int variant;
    ParGen parGen;
    std::size_t offset;  // in the general parameters section
    int width;
    std::uint32_t expected;
};

void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }

class GeneralSection : public ::testing::TestWithParam<SectionCase> {};

TEST_P(GeneralSection, HoldsTheStoredValue) {
    const auto& c = GetParam();
    const auto b = compile(c.type, c.variant, c.parGen.str(), std::nullopt);
    const auto& img = b->Bank2_Buf();
    ASSERT_EQ(le32(img, 9), 21u);  // no nodes: the section follows the header
    ASSERT_EQ(img.usedLength(), 52u);
    const std::size_t at = 21 + c.offset;
    const std::uint32_t actual = c.width == 1 ? img.at(at) : c.width == 2 ? le16(img, at) : le32(img, at);
    EXPECT_EQ(actual, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, GeneralSection,
    ::testing::Values(SectionCase{"GatewayAsStored", 7, 0, ParGen().set("Gat_Enable", "0"), 8, 4, 0x0100A8C0},
                      SectionCase{"GatEnable", 7, 0, ParGen().set("Gat_Enable", "1"), 12, 1, 1},
                      SectionCase{"TcpPort", 7, 0, ParGen().set("TCP_Port", "0x1F90"), 13, 2, 8080},
                      SectionCase{"PortOfOtherTypes", 6, 0, ParGen().set("TCP_Port", "8080"), 13, 2, 502},
                      SectionCase{"MeterParityNotExchanged", 7, 0, ParGen().set("Meter_Par", "2"), 16, 1, 2},
                      SectionCase{"RequestTypeType2", 2, 1, ParGen().set("Meter_Req_Type", "2"), 17, 1, 2},
                      SectionCase{"RequestTypeNotType7", 7, 0, ParGen().set("Meter_Req_Type", "1"), 17, 1, 0},
                      SectionCase{"Delay16", 7, 0, ParGen().set("Meter_Req_Delay", "70000"), 18, 2, 70000 & 0xFFFF},
                      SectionCase{"Delay32", 7, 0, ParGen().set("Meter_Req_Delay", "70000"), 27, 4, 70000},
                      SectionCase{"NodeState", 7, 0, ParGen().set("Node_State", "17"), 23, 1, 17},
                      SectionCase{"NodeStateUnreadable", 7, 0, ParGen().set("Node_State", ""), 23, 1, 255}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cardenor::image::test
