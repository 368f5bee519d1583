// The single-bank image of the serial models: time points, the settings section with its
// serial port selection and protocol codes, and the settings it requires.
#include <gtest/gtest.h>

#include "ProjectText.h"
#include "image/ImageBuildError.h"

namespace cardenor::image::test {
namespace {

// Node 1 lists variables by position, and its variable sets TP_Mod_Regs, so it becomes a time
// point whose register is replaced by TP_Mod_Year. Node 2's variable stays plain, which gives the
// map a second entry to compare against.
TEST(SingleImage, ByPositionMakesEveryRegisterTimePointSixBytes) {
    // Two nodes of one variable each: node table 12 and 39, variable records 66 and 96, map 126.
    const auto b =
        compile(4, 0, std::nullopt,
                network({wiredNode(1)
                             .set("Var_List_Type", "1")
                             .add(variable().set("Type", "0").set("TP_Mod_Regs", "1").set("TP_Mod_Year", "77")),
                         wiredNode(2).add(variable())}));
    const auto& img = b->Bank2_Buf();
    // The map starts at 126, just after the two 30-byte variable records at 66 and 96.
    ASSERT_EQ(le32(img, 4), 126u);
    EXPECT_EQ(le16(img, 66 + 3), 77u);  // TP_Mod_Year in place of the register
    // Offset 9 reads 6, where a plain variable reads 2 as in the test below.
    EXPECT_EQ(le16(img, 66 + 9), 6u);   // status after a 6-byte data slot
    EXPECT_EQ(le16(img, 39 + 25), 8u);  // the next node starts after 6 + 2 bytes
    EXPECT_EQ(le16(img, 96 + 5), 8u);
    // The map entry at 126 repeats 77 in place of register 10.
    EXPECT_EQ(le16(img, 126 + 0), 77u);
    EXPECT_EQ(img.at(126 + 2), 6);
    // Byte 13 of a 14-byte map entry is 1 for the time point and 0 for node 2's plain variable at
    // 126 + 14 = 140.
    EXPECT_EQ(img.at(126 + 13), 1);
    EXPECT_EQ(img.at(140 + 13), 0);
}

// Without TP_Mod_Regs, TP_Mod_Year is ignored: the register stays 10 and the value at offset 9
// stays 2. One node puts the only variable record at 39.
TEST(SingleImage, ByPositionWithoutRegistersFlagIsNoTimePoint) {
    const auto b = compile(5, 0, std::nullopt,
                           network({wiredNode(1).set("Var_List_Type", "1").add(variable().set("TP_Mod_Year", "77"))}));
    const auto& img = b->Bank2_Buf();
    EXPECT_EQ(le16(img, 39 + 3), 10u);
    EXPECT_EQ(le16(img, 39 + 9), 2u);
}

TEST(SingleImage, NetworkImageIgnoresByPosition) {
    // The same node in the network image: only a "Time Point" variable is a time point there.
    const auto b = compile(
        2, 1, std::nullopt,
        network(
            {wiredNode(1).set("Var_List_Type", "1").add(variable().set("TP_Mod_Regs", "1").set("TP_Mod_Year", "77"))}));
    // 52 = 21 + 31, the first variable record after the network header and one node, as in the
    // 128-byte sum.
    EXPECT_EQ(le16(b->Bank2_Buf(), 52 + 3), 10u);
    EXPECT_EQ(le16(b->Bank2_Buf(), 52 + 9), 2u);
}

// Only the exact text "0" drops a node; "00", a missing attribute and "2" all count as enabled,
// and node 5 with MBus_Type 0 is compiled as well.
TEST(SingleImage, NodeIsSkippedOnlyByTheTextZero) {
    const auto b = compile(4, 0, std::nullopt,
                           network({wiredNode(1).set("Node_Enable", "0").add(variable()),
                                    wiredNode(2).set("Node_Enable", "00").add(variable()),
                                    wiredNode(3).remove("Node_Enable").add(variable()),
                                    wiredNode(4).set("Node_Enable", "2").add(variable()),
                                    wiredNode(5).set("MBus_Type", "0").add(variable())}));
    const auto& img = b->Bank2_Buf();
    // Four nodes compiled (every node is wired here): variable table at 12 + 4 x 27.
    EXPECT_EQ(le32(img, 12 + 7), 120u);
    // Byte 4 of each 27-byte node record holds the primary address; 2, 3, 4 and 5 in turn show
    // that node 1 was dropped and the order kept.
    EXPECT_EQ(img.at(12 + 4), 2);
    EXPECT_EQ(img.at(39 + 4), 3);
    EXPECT_EQ(img.at(66 + 4), 4);
    EXPECT_EQ(img.at(93 + 4), 5);
}

TEST(SingleImage, WithoutNetworkHeaderAndSettingsOnly) {
    const auto b = compile(4, 0, ParGen().str(), std::nullopt);
    const auto& img = b->Bank2_Buf();
    // 25 = 12 header + 13 settings bytes, the same 13 as in the 96-byte sum.
    EXPECT_EQ(img.usedLength(), 25u);
    // With no tables, all three header words point just past the 12-byte header.
    EXPECT_EQ(le32(img, 0), 12u);
    EXPECT_EQ(le32(img, 4), 12u);
    EXPECT_EQ(le32(img, 8), 12u);
    EXPECT_EQ(img.at(22), 0);  // no nodes
    EXPECT_EQ(le16(img, 23), 0u);
    const auto none = compile(5, 0, std::nullopt, std::nullopt);
    // With neither document there is no settings section, only the 12-byte header.
    EXPECT_EQ(none->Bank2_Buf().usedLength(), 12u);
}

struct SelectionCase {
    const char* name;
    int type;
    ParGen parGen;
    std::uint8_t selection;
};

void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

class SerialPortSelection : public ::testing::TestWithParam<SelectionCase> {};

// Byte 12 is the first settings byte, right after the 12-byte header.
TEST_P(SerialPortSelection, FirstSettingsByte) {
    const auto& c = GetParam();
    const auto b = compile(c.type, 0, c.parGen.str(), std::nullopt);
    EXPECT_EQ(b->Bank2_Buf().at(12), c.selection);
}

// Type 4 combines the two ports: 0 when Modbus is on RS232, 1 when only M-Bus is, 2 when both are
// on RS485. Type 5 always gives 1 and reads neither port, so removing them is not an error; types
// 2 and 3 copy Mod_Ser.
INSTANTIATE_TEST_SUITE_P(
    Models, SerialPortSelection,
    ::testing::Values(
        SelectionCase{"Type4ModbusRs232MBusRs485", 4, ParGen().set("Mod_Ser", "1").set("MBUS_Ser", "0"), 0},
        SelectionCase{"Type4ModbusRs485MBusRs232", 4, ParGen().set("Mod_Ser", "0").set("MBUS_Ser", "1"), 1},
        SelectionCase{"Type4BothRs485", 4, ParGen().set("Mod_Ser", "0").set("MBUS_Ser", "0"), 2},
        SelectionCase{"Type4BothRs232", 4, ParGen().set("Mod_Ser", "1").set("MBUS_Ser", "1"), 0},
        SelectionCase{"Type5AlwaysOne", 5, ParGen().set("Mod_Ser", "0").remove("MBUS_Ser"), 1},
        SelectionCase{"Type5ReadsNoPort", 5, ParGen().remove("Mod_Ser").remove("MBUS_Ser"), 1},
        SelectionCase{"Type2ModSer", 2, ParGen().set("Mod_Ser", "0"), 0},
        SelectionCase{"Type3ModSer", 3, ParGen().set("Mod_Ser", "1"), 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SingleImage, ProtocolCodes) {
    // Mod_Protocol indexes 0 to 4 map to codes 0, 1, 0, 0, 1; index 5 and -1 are refused further
    // down.
    const std::vector<std::pair<const char*, int>> cases{{"0", 0}, {"1", 1}, {"2", 0}, {"3", 0}, {"4", 1}};
    for (const auto& [index, code] : cases) {
        const auto b = compile(4, 0, ParGen().set("Mod_Protocol", index).str(), std::nullopt);
        EXPECT_EQ(b->Bank2_Buf().at(12 + 4), code) << "Mod_Protocol " << index;
    }
}

// Settings layout after the selection byte: 13 Mod_Baud, 14 Mod_Par, 15 the low byte of Mod_Id, 17
// Meter_Baud, 18 Meter_Par, 19 Meter_Req_Type, and 20 to 21 the delay, little-endian.
TEST(SingleImage, SettingsBytes) {
    const auto b = compile(3, 0,
                           ParGen()
                               .set("Mod_Baud", "6")
                               .set("Mod_Par", "2")
                               .set("Mod_Id", "300")
                               .set("Meter_Baud", "7")
                               .set("Meter_Par", "2")
                               .set("Meter_Req_Type", "2")
                               .set("Meter_Req_Delay", "0x1234")
                               .str(),
                           std::nullopt);
    const auto& img = b->Bank2_Buf();
    EXPECT_EQ(img.at(13), 6);
    EXPECT_EQ(img.at(14), 2);   // parity index as stored
    // 300 = 0x12C, whose low byte 0x2C is 44.
    EXPECT_EQ(img.at(15), 44);  // low byte of 300
    EXPECT_EQ(img.at(17), 7);
    EXPECT_EQ(img.at(18), 2);
    EXPECT_EQ(img.at(19), 2);
    // The hex text "0x1234" is read as the number 0x1234.
    EXPECT_EQ(le16(img, 20), 0x1234u);
}

struct RefusedCase {
    const char* name;
    int type;
    ParGen parGen;
    const char* mentions;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedSettings : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedSettings, NameTheElement) {
    const auto& c = GetParam();
    // compile must throw ImageBuildError; FAIL runs only when no exception is thrown, and any
    // other exception type also fails the test.
    try {
        compile(c.type, 0, c.parGen.str(), network({wiredNode(1).add(variable())}));
        FAIL() << "built without " << c.mentions;
    } catch (const ImageBuildError& e) {
        // The message must contain the quoted element name and, for values out of range, the value
        // it holds.
        EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
}

// Each row removes or spoils one element, and the rows spread over types 2 to 5. Only the
// selection port for the model's own layout is required, so MBUS_Ser is tested on type 4 and not
// on type 5.
INSTANTIATE_TEST_SUITE_P(
    Settings, RefusedSettings,
    ::testing::Values(RefusedCase{"ProtocolIndex5", 4, ParGen().set("Mod_Protocol", "5"), "\"Mod_Protocol\" holds 5"},
                      RefusedCase{"ProtocolNegative", 2, ParGen().set("Mod_Protocol", "-1"),
                                  "\"Mod_Protocol\" holds -1"},
                      RefusedCase{"ProtocolMissing", 5, ParGen().remove("Mod_Protocol"), "\"Mod_Protocol\""},
                      RefusedCase{"MBusPortMissing", 4, ParGen().remove("MBUS_Ser"), "\"MBUS_Ser\""},
                      RefusedCase{"ModbusPortMissing", 3, ParGen().remove("Mod_Ser"), "\"Mod_Ser\""},
                      RefusedCase{"ModBaudNotANumber", 4, ParGen().set("Mod_Baud", "fast"), "\"Mod_Baud\""},
                      RefusedCase{"ModParMissing", 5, ParGen().remove("Mod_Par"), "\"Mod_Par\""},
                      RefusedCase{"ModIdMissing", 2, ParGen().remove("Mod_Id"), "\"Mod_Id\""},
                      RefusedCase{"MeterBaudMissing", 4, ParGen().remove("Meter_Baud"), "\"Meter_Baud\""},
                      RefusedCase{"MeterParMissing", 4, ParGen().remove("Meter_Par"), "\"Meter_Par\""},
                      RefusedCase{"RequestTypeMissing", 5, ParGen().remove("Meter_Req_Type"), "\"Meter_Req_Type\""},
                      RefusedCase{"DelayMissing", 3, ParGen().remove("Meter_Req_Delay"), "\"Meter_Req_Delay\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cardenor::image::test
