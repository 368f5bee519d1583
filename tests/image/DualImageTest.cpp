// The dual-processor model's "bank.bin": its parameter record, both layouts and the rules in
// which they differ from the network image.
#include <gtest/gtest.h>

#include "ProjectText.h"
#include "image/ImageBuildError.h"

namespace cardenor::image::test {
namespace {

// One node with one variable. Ethernet layout: node 2061, variable 2090, map 2120, settings
// 2134. Serial layout: node 12, variable 32, map 62, settings 75.
constexpr std::size_t kEthVar = 2090, kEthMap = 2120, kEthSettings = 2134;
constexpr std::size_t kSerVar = 32, kSerMap = 62, kSerSettings = 75;

TEST(DualImage, MeterParityCodes) {
    for (const auto& [index, code] : std::vector<std::pair<const char*, std::uint32_t>>{{"0", 0}, {"1", 2}, {"2", 3}}) {
        const auto b = compile(1, 1, ParGen().set("Meter_Par", index).str(), network({wiredNode(1).add(variable())}));
        const auto& bank = b->Bank_Buf();
        EXPECT_EQ(le16(bank, 18), code) << index;
        EXPECT_EQ(le16(bank, 66), code) << index;
        EXPECT_EQ(bank.at(kEthSettings + 16), std::stoi(index)) << index;  // the index as stored
        const auto serial =
            compile(1, 0, ParGen().set("Meter_Par", index).str(), network({wiredNode(1).add(variable())}));
        EXPECT_EQ(serial->Bank_Buf().at(kSerSettings + 16), std::stoi(index)) << index;
        EXPECT_EQ(serial->Bank_Buf().usedLength(), kSerSettings + 24);
    }
}

TEST(DualImage, RecordFieldsAndChecksum) {
    const auto b = compile(1001, 1,
                           ParGen()
                               .set("Meter_Baud", "2")
                               .set("Gat_Enable", "1")
                               .set("TCP_Port", "8502")
                               .set("TCP_Conn_TimeOut", "x")
                               .set("Meter_Req_Type", "0")
                               .set("Reply_Exception_Until_First_Read", "1")
                               .set("Enable_Use_Fix_C_Field", "0")
                               .set("Use_Fix_C_Field_Value", "1")
                               .str(),
                           std::nullopt);
    const auto& bank = b->Bank_Buf();
    EXPECT_EQ(le32(bank, 12), 1200u);
    EXPECT_EQ(le32(bank, 60), 1200u);
    EXPECT_EQ(le32(bank, 48), 0x0100A8C0u);  // gateway in use
    EXPECT_EQ(le16(bank, 54), 8502u);
    EXPECT_EQ(le16(bank, 56), 8502u);
    EXPECT_EQ(le16(bank, 58), 64u);
    EXPECT_EQ(le32(bank, 172), 120000u);  // unreadable time-out: 2 minutes
    EXPECT_EQ(le32(bank, 176), 123u);
    EXPECT_EQ(bank.at(180), 0);  // type 1001 has no exception option here
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 2044; ++i) sum += bank.at(i);
    EXPECT_EQ(le32(bank, 2044), sum);
    for (std::size_t i = 184; i < 2044; ++i) ASSERT_EQ(bank.at(i), 0) << "padding byte " << i;
}

TEST(DualImage, RecordDefaultsWithoutParGen) {
    const auto b = compile(1, 1, std::nullopt, std::nullopt);
    const auto& bank = b->Bank_Buf();
    EXPECT_EQ(bank.usedLength(), 2061u);  // record, start mark, header; no settings
    EXPECT_EQ(le32(bank, 20), 1u);
    EXPECT_EQ(le16(bank, 52), 10000u);
    EXPECT_EQ(le16(bank, 58), 64u);
    EXPECT_EQ(le32(bank, 68), 1u);
    EXPECT_EQ(le32(bank, 172), 180000u);
    // 1 + (0x10 + 0x27) + 64 + 1 + (0x20 + 0xBF + 0x02) = 346
    EXPECT_EQ(le32(bank, 2044), 346u);
    EXPECT_EQ(le32(bank, 2049), 2061u);
    EXPECT_EQ(le32(bank, 2053), 2061u);
    EXPECT_EQ(le32(bank, 2057), 2061u);
}

struct LayoutCase {
    const char* name;
    int variant;
    std::vector<std::pair<const char*, const char*>> attrs;
    std::uint32_t dataBytes;
    std::uint8_t registers;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class DualLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DualLayout, SlotAndRegisters) {
    const auto& c = GetParam();
    auto v = variable();
    for (const auto& [k, val] : c.attrs) v.set(k, val);
    const auto b = compile(1, c.variant, ParGen().str(), network({wiredNode(1).add(v)}));
    const auto& bank = b->Bank_Buf();
    const bool eth = c.variant == 1;
    EXPECT_EQ(le16(bank, (eth ? kEthVar : kSerVar) + 9), c.dataBytes);
    EXPECT_EQ(bank.at((eth ? kEthMap : kSerMap) + 2), c.registers);
    EXPECT_EQ(le16(bank, (eth ? kEthMap : kSerMap) + 11), c.dataBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Variables, DualLayout,
    ::testing::Values(LayoutCase{"EthForceInt32On64", 1, {{"Dim", "3"}, {"Force_Int32", "1"}}, 4, 2},
                      LayoutCase{"SerForceInt32On64", 0, {{"Dim", "3"}, {"Force_Int32", "1"}}, 4, 2},
                      LayoutCase{"EthTimePoint", 1, {{"Type", "20"}, {"TP_Mod_Regs", "1"}}, 6, 6},
                      LayoutCase{"SerTimePoint", 0, {{"Type", "20"}, {"TP_Mod_Regs", "1"}}, 5, 5},
                      LayoutCase{"EthByPositionIsNoTimePoint", 1, {{"TP_Mod_Regs", "1"}}, 2, 1},
                      LayoutCase{"SerVariableLength", 0, {{"Dim", "7"}, {"Length", "3"}}, 3, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DualImage, NodeEnableReadAsNumber) {
    const auto b = compile(1, 0, std::nullopt,
                           network({wiredNode(1).set("Node_Enable", "0").add(variable()),
                                    wiredNode(2).set("Node_Enable", "x").add(variable()),
                                    wiredNode(3).set("Node_Enable", "2").add(variable()),
                                    wiredNode(4).set("Node_Enable", "0x1").add(variable())}));
    const auto& bank = b->Bank_Buf();
    EXPECT_EQ(le32(bank, 12 + 7), 52u);  // two 20-byte node records
    EXPECT_EQ(bank.at(12 + 4), 2);
    EXPECT_EQ(bank.at(32 + 4), 4);
}

TEST(DualImage, SerialLayoutReadsNoManufacturerDataNorPostOperation) {
    const auto node = wiredNode(1)
                          .set("Manufacturer_Specific_Data", "5")
                          .set("MSD_Length", "10")
                          .add(variable().set("Post_Operation", "3"));
    const auto serial = compile(1, 0, std::nullopt, network({node}));
    EXPECT_EQ(le16(serial->Bank_Buf(), kSerVar + 5), 0u);
    EXPECT_EQ(serial->Bank_Buf().at(kSerVar + 29), 0);
    const auto eth = compile(1, 1, std::nullopt, network({node}));
    EXPECT_EQ(le16(eth->Bank_Buf(), kEthVar + 5), 10u);
    EXPECT_EQ(eth->Bank_Buf().at(kEthVar + 29), 3);
}

TEST(DualImage, RequiredSettings) {
    for (const char* name : {"IP_2", "SM_1", "GA_3", "Gat_Enable", "TCP_Port", "Meter_Baud", "Meter_Par",
                             "Meter_Req_Type", "Meter_Req_Delay"}) {
        for (const int variant : {0, 1}) {
            try {
                compile(1, variant, ParGen().remove(name).str(), std::nullopt);
                ADD_FAILURE() << "built without " << name;
            } catch (const ImageBuildError& e) {
                EXPECT_NE(std::string(e.what()).find(std::string("\"") + name + "\""), std::string::npos) << e.what();
            }
        }
    }
    // The optional ones.
    EXPECT_NO_THROW(compile(1, 1,
                            ParGen()
                                .remove("TCP_Conn_TimeOut")
                                .remove("Node_State")
                                .remove("Enable_Use_Fix_C_Field")
                                .remove("Use_Fix_C_Field_Value")
                                .remove("Reply_Exception_Until_First_Read")
                                .str(),
                            std::nullopt));
}

}  // namespace
}  // namespace cardenor::image::test
