// The network image, field by field: slot sizes and codes, unit texts, node addresses,
// manufacturer-specific data, the wire port rule and the ESP32 placement. Expected values
// are worked out by hand from the record layouts.
#include <gtest/gtest.h>

#include "ProjectText.h"
#include "image/ImageBuildError.h"
#include "image/NetworkImageWriter.h"

namespace cardenor::image::test {
namespace {

// One wired node with one variable (type 2 with variant 1 always compiles wired nodes; no
// ParGen.xml, so no general section): node record at 21, variable record at 52, unit texts
// at 83, then the wired map.
constexpr std::size_t kVar = 52;

struct VariableCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> attrs;
    std::uint8_t dataCode;
    std::uint32_t dataBytes;
    std::uint8_t registers;
    std::uint16_t registerField;
    std::uint16_t scaleField;
    std::uint8_t length;
    std::uint8_t options;
    std::uint8_t timePointFlag;
};

void PrintTo(const VariableCase& c, std::ostream* os) { *os << c.name; }

class VariableLayout : public ::testing::TestWithParam<VariableCase> {};

TEST_P(VariableLayout, RecordAndMapEntryCarryTheSlot) {
    const auto& c = GetParam();
    auto v = variable().set("ModReg", "10").set("ModScale", "7");
    for (const auto& [k, val] : c.attrs) v.set(k, val);
    const auto b = compile(2, 1, std::nullopt, network({wiredNode(5).add(v)}));
    const auto& img = b->Bank2_Buf();

    EXPECT_EQ(img.at(kVar + 2), c.dataCode);
    EXPECT_EQ(le16(img, kVar + 3), c.registerField);
    EXPECT_EQ(le16(img, kVar + 5), 0u);  // data slot at the node's start
    EXPECT_EQ(le16(img, kVar + 7), c.scaleField);
    EXPECT_EQ(le16(img, kVar + 9), c.dataBytes);  // the status slot follows the data slot
    EXPECT_EQ(img.at(kVar + 21), c.length);
    EXPECT_EQ(img.at(kVar + 27), c.options);

    const std::size_t map = 83;
    ASSERT_EQ(le32(img, 5), map);
    EXPECT_EQ(le16(img, map + 0), c.registerField);
    EXPECT_EQ(img.at(map + 2), c.registers);
    EXPECT_EQ(le16(img, map + 3), 0u);
    EXPECT_EQ(le16(img, map + 9), c.scaleField);
    EXPECT_EQ(le16(img, map + 11), c.dataBytes);
    EXPECT_EQ(img.at(map + 13), c.timePointFlag);
    EXPECT_EQ(img.usedLength(), map + 14);
}

INSTANTIATE_TEST_SUITE_P(
    Dimensions, VariableLayout,
    ::testing::Values(
        VariableCase{"Dim8", {{"Dim", "0"}}, 1, 2, 1, 10, 7, 0, 0, 0},
        VariableCase{"Dim16", {{"Dim", "1"}}, 2, 2, 1, 10, 7, 0, 0, 0},
        VariableCase{"Dim32", {{"Dim", "2"}}, 4, 4, 2, 10, 7, 0, 0, 0},
        VariableCase{"Dim64", {{"Dim", "3"}}, 7, 8, 4, 10, 7, 0, 0, 0},
        VariableCase{"Dim24", {{"Dim", "4"}}, 3, 4, 2, 10, 7, 0, 0, 0},
        VariableCase{"Dim48", {{"Dim", "5"}}, 6, 6, 3, 10, 7, 0, 0, 0},
        VariableCase{"Dim32Real", {{"Dim", "6"}}, 5, 4, 2, 10, 7, 0, 0, 0},
        VariableCase{"VariableLength9", {{"Dim", "7"}, {"Length", "9"}}, 13, 9, 5, 10, 7, 9, 0, 0},
        VariableCase{"LengthIgnoredUnlessVariable", {{"Dim", "2"}, {"Length", "9"}}, 4, 4, 2, 10, 7, 0, 0, 0},
        VariableCase{"UnknownDimension", {{"Dim", "9"}}, 2, 2, 1, 10, 7, 0, 0, 0},
        VariableCase{"ConvFloatOn64", {{"Dim", "3"}, {"Conv_Float", "1"}}, 7, 4, 2, 10, 0, 0, 1, 0},
        VariableCase{"ForceInt32On64", {{"Dim", "3"}, {"Force_Int32", "1"}}, 7, 4, 2, 10, 7, 0, 2, 0},
        VariableCase{"BcdToIntOnly", {{"Dim", "2"}, {"BCDtoINT", "1"}}, 4, 4, 2, 10, 7, 0, 4, 0},
        VariableCase{"ConvFloatNotExactlyOne", {{"Dim", "3"}, {"Conv_Float", "true"}}, 7, 8, 4, 10, 7, 0, 0, 0},
        VariableCase{"TimePointInRegisters",
                     {{"Type", "20"}, {"Dim", "2"}, {"TP_Mod_Regs", "1"}, {"TP_Mod_Year", "300"}},
                     4,
                     6,
                     6,
                     300,
                     7,
                     0,
                     8,
                     1},
        VariableCase{"TimePointWinsOverFloat",
                     {{"Type", "20"}, {"Dim", "2"}, {"TP_Mod_Regs", "1"}, {"TP_Mod_Year", "300"}, {"Conv_Float", "1"}},
                     4,
                     6,
                     6,
                     300,
                     0,
                     0,
                     9,
                     1},
        VariableCase{"TimePointNeedsType20",
                     {{"Type", "5"}, {"Dim", "2"}, {"TP_Mod_Regs", "1"}, {"TP_Mod_Year", "300"}},
                     4,
                     4,
                     2,
                     10,
                     7,
                     0,
                     8,
                     0},
        VariableCase{
            "Type20WithoutRegisters", {{"Type", "20"}, {"Dim", "2"}, {"TP_Mod_Year", "300"}}, 4, 4, 2, 10, 7, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkImage, FunctionFieldSwapsMinimumAndMaximum) {
    for (const auto& [index, code] : std::vector<std::pair<int, int>>{{0, 0}, {1, 2}, {2, 1}, {3, 3}}) {
        const auto b = compile(2, 1, std::nullopt,
                               network({wiredNode(5).add(variable().set("Fun_Field", std::to_string(index)))}));
        EXPECT_EQ(b->Bank2_Buf().at(kVar + 1), code) << "Fun_Field " << index;
    }
}

TEST(NetworkImage, UnitTextsAreWrittenLastCharacterFirst) {
    // Two "VIF is in ASCII" variables: "kWh" and "m³" (U+00B3 stored as the byte B3).
    const auto b = compile(2, 1, std::nullopt,
                           network({wiredNode(5)
                                        .add(variable("a").set("Type", "21").set("VIF_ASCII", "kWh"))
                                        .add(variable("b").set("Type", "21").set("VIF_ASCII", "m\xC2\xB3"))
                                        .add(variable("c").set("Type", "0").set("VIF_ASCII", "bar"))}));
    const auto& img = b->Bank2_Buf();
    // node 21, variable records 52, 83, 114, unit texts from 145: "hWk" then B3 "m".
    EXPECT_EQ(img.at(52 + 22), 3);
    EXPECT_EQ(le32(img, 52 + 23), 145u);
    EXPECT_EQ(img.at(83 + 22), 2);
    EXPECT_EQ(le32(img, 83 + 23), 148u);
    EXPECT_EQ(img.at(114 + 22), 0);  // a text on another type is dropped
    EXPECT_EQ(le32(img, 114 + 23), 150u);
    const std::string units = img.usedBytes().substr(145, 5);
    EXPECT_EQ(units, std::string("hWk\xB3m"));
    EXPECT_EQ(le32(img, 5), 150u);  // the wired map follows the texts
}

TEST(NetworkImage, UnitTextBytesThatAreNotUtf8StayAsTheyStand) {
    // A document written in an 8-bit code page: "\xB0C" (degree sign, C) is kept byte for byte.
    const auto b = compile(2, 1, std::nullopt,
                           network({wiredNode(5).add(variable()
                                                         .set("Type", "21")
                                                         .set("VIF_ASCII",
                                                              "\xB0"
                                                              "C"))}));
    const auto& img = b->Bank2_Buf();
    EXPECT_EQ(img.at(52 + 22), 2);
    EXPECT_EQ(img.at(83), 'C');
    EXPECT_EQ(img.at(84), 0xB0);
}

TEST(NetworkImage, ManufacturerDataComeFirstInTheNodesValueMemory) {
    // Type 7: a wired and a wireless node, each reserving 10 bytes of manufacturer data
    // before two "16" variables. Wired table 21, wireless 52, variables 83..206, maps 207, 235.
    const auto node = [](Xml n) {
        return n.set("Manufacturer_Specific_Data", "1")
            .set("MSD_Length", "10")
            .set("MSD_Offset", "3")
            .add(variable("x"))
            .add(variable("y"));
    };
    const auto b = compile(7, 0, ParGen().str(), network({node(wiredNode(5)), node(wirelessNode("7"))}));
    const auto& img = b->Bank2_Buf();
    // wired node: start 0, data 10/14, status 12/16; wireless node: start 18, data 28/32.
    EXPECT_EQ(le16(img, 21 + 21), 1u);
    EXPECT_EQ(img.at(21 + 23), 10);
    EXPECT_EQ(img.at(21 + 24), 3);
    EXPECT_EQ(le16(img, 21 + 25), 0u);
    EXPECT_EQ(le16(img, 52 + 25), 18u);
    const std::size_t vars = 83;
    const std::uint32_t data[] = {10, 14, 28, 32};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(le16(img, vars + 31 * i + 5), data[i]) << "variable " << i;
        EXPECT_EQ(le16(img, vars + 31 * i + 9), data[i] + 2) << "variable " << i;
    }
    ASSERT_EQ(le32(img, 5), 207u);
    ASSERT_EQ(le32(img, 17), 235u);
    const std::size_t entries[] = {207, 221, 235, 249};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(le16(img, entries[i] + 3), data[i]) << "map entry " << i;
}

TEST(NetworkImage, ManufacturerLengthWithoutRegisterReservesNothing) {
    const auto b =
        compile(2, 1, std::nullopt,
                network({wiredNode(5).set("MSD_Length", "10").add(variable()), wiredNode(6).add(variable())}));
    const auto& img = b->Bank2_Buf();
    EXPECT_EQ(le16(img, 21 + 25), 0u);
    EXPECT_EQ(le16(img, 52 + 25), 4u);  // 2 data + 2 status bytes later
}

struct AddressCase {
    const char* name;
    Xml node;
    std::uint8_t bytes[4];
    std::uint8_t idType;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class NodeAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(NodeAddress, InNodeRecordAndMapEntry) {
    const auto& c = GetParam();
    auto node = c.node;
    const auto b = compile(7, 0, ParGen().str(), network({node.add(variable())}));
    const auto& img = b->Bank2_Buf();
    EXPECT_EQ(img.at(21), c.idType);
    const std::size_t map = 83;  // the only map entry, in the wired or the wireless map
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(img.at(22 + i), c.bytes[i]) << "node record byte " << i;
        EXPECT_EQ(img.at(map + 5 + i), c.bytes[i]) << "map entry byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, NodeAddress,
    ::testing::Values(AddressCase{"Primary5", wiredNode(5), {0, 0, 0, 5}, 0},
                      AddressCase{"PrimaryKeepsLowByte", wiredNode(300), {0, 0, 0, 0x2C}, 0},
                      AddressCase{"SecondaryAsBcd",
                                  wiredNode(1).set("Node_ID_Type", "1").set("ID_Secondary", "12345678"),
                                  {0x12, 0x34, 0x56, 0x78},
                                  1},
                      AddressCase{"SecondaryBeyondEightDigits",
                                  wiredNode(1).set("Node_ID_Type", "1").set("ID_Secondary", "100000000"),
                                  {0, 0, 0, 0},
                                  1},
                      AddressCase{"LegacyIdIsSecondary",
                                  wiredNode(1).set("Node_ID_Type", "1").set("ID_Secondary", "55").set("ID", "87654321"),
                                  {0x87, 0x65, 0x43, 0x21},
                                  1},
                      AddressCase{"LegacyIdIsPrimary", wiredNode(1).set("ID", "0x10"), {0, 0, 0, 0x10}, 0},
                      AddressCase{"MissingPrimaryIsOne", wiredNode(1).remove("ID_Primary"), {0, 0, 0, 1}, 0},
                      AddressCase{"WirelessBigEndianNotBcd", wirelessNode("0x12345678"), {0x12, 0x34, 0x56, 0x78}, 0},
                      AddressCase{"WirelessDecimal", wirelessNode("305419896"), {0x12, 0x34, 0x56, 0x78}, 0},
                      AddressCase{"WirelessNotANumber", wirelessNode("12AB"), {0, 0, 0, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct WirePortCase {
    const char* name;
    int type;
    int variant;
    std::optional<std::string> parGen;
    std::size_t wiredNodes;
};

void PrintTo(const WirePortCase& c, std::ostream* os) { *os << c.name; }

class WirePort : public ::testing::TestWithParam<WirePortCase> {};

TEST_P(WirePort, DecidesWhetherWiredNodesAreCompiled) {
    const auto& c = GetParam();
    const auto b = compile(
        c.type, c.variant, c.parGen,
        network({wiredNode(5).add(variable()), wirelessNode("1").add(variable()), wiredNode(6).add(variable())}));
    const auto& img = b->Bank2_Buf();
    // The wireless table follows the wired one.
    EXPECT_EQ(le32(img, 13), 21 + 31 * c.wiredNodes);
    EXPECT_EQ(b->parameters().get8(TPar_Block::Key_Count), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Types, WirePort,
    ::testing::Values(WirePortCase{"Type7Present", 7, 0, ParGen().str(), 2},
                      WirePortCase{"Type7Absent", 7, 0, ParGen().set("Sel_Dev_MBus_Present", "0").str(), 0},
                      WirePortCase{"Type7NotANumber", 7, 0, ParGen().set("Sel_Dev_MBus_Present", "yes").str(), 0},
                      WirePortCase{"Type7WithoutParGen", 7, 0, std::nullopt, 0},
                      WirePortCase{"Type6Present", 6, 0, ParGen().str(), 2},
                      WirePortCase{"Type1007Absent", 1007, 0, ParGen().set("Sel_Dev_MBus_Present", "0").str(), 0},
                      WirePortCase{"Type2AlwaysWired", 2, 1, ParGen().set("Sel_Dev_MBus_Present", "0").str(), 2},
                      WirePortCase{"Type3WithoutParGen", 3, 1, std::nullopt, 2},
                      WirePortCase{"Type1AlwaysWired", 1, 1, ParGen().remove("Sel_Dev_MBus_Present").str(), 2},
                      // The second brand's edition compiles its wired nodes as type 1 does.
                      WirePortCase{"Type1001AlwaysWired", 1001, 0, ParGen().remove("Sel_Dev_MBus_Present").str(), 2},
                      WirePortCase{"Type1001WithoutParGen", 1001, 0, std::nullopt, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkImage, NodeEnableAndTypeTexts) {
    const auto b = compile(
        7, 0, ParGen().str(),
        network(
            {wiredNode(1).set("Node_Enable", "0").add(variable()), wiredNode(2).remove("Node_Enable").add(variable()),
             wiredNode(3).set("Node_Enable", "x").add(variable()), wiredNode(4).set("Node_Enable", "2").add(variable()),
             wiredNode(5).set("MBus_Type", "x").add(variable())}));
    const auto& img = b->Bank2_Buf();
    // Compiled: 2 (missing: enabled), 3 (unreadable: enabled), 5 (unreadable type: wired).
    ASSERT_EQ(le32(img, 13), 21u + 3 * 31);
    EXPECT_EQ(img.at(21 + 4), 2);
    EXPECT_EQ(img.at(52 + 4), 3);
    EXPECT_EQ(img.at(83 + 4), 5);
}

TEST(NetworkImage, NodeWithoutEnabledVariablesLeavesNoTrace) {
    const auto b =
        compile(7, 0, ParGen().str(),
                network({wirelessNode("1").add(variable()), wirelessNode("2").add(variable().set("Enable", "01")),
                         wirelessNode("3").add(variable())}));
    const auto& img = b->Bank2_Buf();
    EXPECT_EQ(b->parameters().get8(TPar_Block::Key_Count), 2);
    EXPECT_EQ(b->keys().entry(0).wMBus_Add, 1u);
    EXPECT_EQ(b->keys().entry(1).wMBus_Add, 3u);
    EXPECT_EQ(img.at(21 + 4), 1);
    EXPECT_EQ(img.at(52 + 4), 3);
    EXPECT_EQ(le16(img, 52 + 25), 4u);  // the earlier node keeps its value memory
}

TEST(NetworkImage, SecondPassShiftsEveryAddressOnly) {
    // The ESP32 pass of the dual-processor model: base address 3211264, start 1024. Every
    // stored address is 3212288 greater than in a pass from 0, the rest is the same.
    const auto project = network({wiredNode(5).add(variable().set("Type", "21").set("VIF_ASCII", "kWh")),
                                  wiredNode(6).set("Node_ID_Type", "1").set("ID_Secondary", "42").add(variable())});
    ProjectDocuments docs;
    docs.loadText(ParGen().str(), project);

    auto pass = [&](std::uint32_t base, std::size_t start) {
        TPar_Block par;
        KeyTable keys;
        ImageBuffer buffer("test", 200000);
        NetworkImageWriter writer(1, docs, par, keys);
        buffer.setUsedLength(writer.Write_Network_Image(base, start, buffer));
        return buffer.usedBytes().substr(start);
    };
    const std::string plain = pass(0, 0);
    const std::string shifted = pass(3211264, 1024);
    ASSERT_EQ(plain.size(), shifted.size());

    // Address fields: header 1, 5, 9, 13, 17; node records (21, 52) + 7; variable records
    // (83, 114) + 23.
    const std::vector<std::size_t> addresses{1, 5, 9, 13, 17, 21 + 7, 52 + 7, 83 + 23, 114 + 23};
    auto read32 = [](const std::string& s, std::size_t p) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[p]) | static_cast<std::uint8_t>(s[p + 1]) << 8 |
                                          static_cast<std::uint8_t>(s[p + 2]) << 16 |
                                          static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[p + 3])) << 24);
    };
    EXPECT_EQ(read32(shifted, 1), 3212288u + 21);
    std::string a = plain, b = shifted;
    for (const auto p : addresses) {
        EXPECT_EQ(read32(shifted, p), read32(plain, p) + 3212288u) << "address field at " << p;
        for (std::size_t i = 0; i < 4; ++i) a[p + i] = b[p + i] = 0;
    }
    EXPECT_EQ(a, b);
    EXPECT_EQ(static_cast<std::uint8_t>(shifted[0]), 64);
}

}  // namespace
}  // namespace cardenor::image::test
