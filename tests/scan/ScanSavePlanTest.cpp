// What the scan window decides before saving a scan into the project's network: where added
// meters start, which meters the network already holds, per-node starts that follow one another,
// and whether a planned generation puts two values on one register.
#include <gtest/gtest.h>

#include "ScanNetworkTestSupport.h"
#include "network/NetworkDocument.h"
#include "scan/ScanSavePlan.h"

namespace cardenor::scan {
namespace {

using test::meterWithRecords;
using test::newDocument;
using test::TempFolder;
using test::wirelessMeter;

// A meter with a 32-bit value and a 16-bit value (3 registers) and one with an 8-digit BCD value
// (2 registers).
std::vector<TSlave_MBus> twoMeters() {
    return {meterWithRecords("04 13 15 CD 5B 07  02 FD 17 00 00", 3), meterWithRecords("0C 13 78 56 34 12", 4)};
}

TVariabile value(int reg, int dimension = 1) {
    TVariabile v;
    v.Enable = true;
    v.Description = "Value";
    v.Dimension = dimension;
    v.Modbus_Register = reg;
    v.Position = 1;
    return v;
}

TNodo wiredNode(int primary, std::vector<TVariabile> variables = {}, int idType = 0) {
    TNodo n;
    n.Enable = 1;
    n.Description = "Heat";
    n.Node_Pri = primary;
    n.Node_Sec = 1;
    n.Node_ID_Type = static_cast<std::uint8_t>(idType);
    n.MBus_Type = 1;
    n.Var_List = std::move(variables);
    return n;
}

TNodo radioNode(const std::string& manufacturer, const std::string& address) {
    TNodo n = wiredNode(1);
    n.Description = "Radio";
    n.MBus_Type = 0;
    n.wMBus_ManID = manufacturer;
    n.wMBus_Add = address;
    return n;
}

// The network as the document on disk holds it.
CurrentNetwork onDisk(const TempFolder& folder, const std::vector<TNodo>& nodes) {
    EXPECT_EQ(WriteNetworkDocument(folder.file("M_Bus.xml"), nodes, 7), "");
    return readCurrentNetwork(folder.file("M_Bus.xml"), 7);
}

// ---- the first free register

struct FreeCase {
    const char* name;
    std::vector<TNodo> nodes;
    int expected;
};

class FirstFree : public ::testing::TestWithParam<FreeCase> {};

TEST_P(FirstFree, FollowsTheHighestRegisterWithItsWidth) {
    EXPECT_EQ(firstFreeRegister(GetParam().nodes, 7), GetParam().expected);
}

TNodo withNodeRegisters(int state, int ident) {
    TNodo n = wiredNode(1);
    n.Node_State = state;
    n.Ident_Num = ident;
    return n;
}
TNodo withScale(int reg, int scale) {
    auto v = value(reg);
    v.Modbus_Scale = scale;
    return wiredNode(1, {v});
}
TNodo withTimePoint(int reg, int base) {
    auto v = value(reg);
    v.Type_Of_Data = 20;
    v.TP_Mod_Regs = true;
    v.TP_Mod_Year = base;
    return wiredNode(1, {v});
}
TNodo disabled(TNodo n) {
    n.Enable = 0;
    return n;
}

INSTANTIATE_TEST_SUITE_P(
    Claims, FirstFree,
    ::testing::Values(FreeCase{"Empty", {}, 1}, FreeCase{"Value16", {wiredNode(1, {value(10, 1)})}, 11},
                      FreeCase{"Value32", {wiredNode(1, {value(10, 2)})}, 12},
                      FreeCase{"Value64", {wiredNode(1, {value(10, 3)})}, 14},
                      FreeCase{"NodeState", {withNodeRegisters(30, 0)}, 31},
                      FreeCase{"IdentNumberTakesTwo", {withNodeRegisters(0, 30)}, 32},
                      FreeCase{"Scale", {withScale(10, 40)}, 41},
                      FreeCase{"TimePointBlockOfSix", {withTimePoint(10, 50)}, 56},
                      FreeCase{"DisabledNodeClaimsNothing", {wiredNode(1, {value(5)}), disabled(withScale(10, 90))}, 6},
                      FreeCase{"HighestOfSeveral", {wiredNode(1, {value(70, 2)}), wiredNode(2, {value(5)})}, 72}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- meters the network already holds

TEST(MetersInNetwork, WiredByTheScansKindOfAddress) {
    const auto meters = twoMeters();  // primary 3 and 4, both identification number 12345678
    const std::vector<TNodo> nodes{wiredNode(7), disabled(wiredNode(4)), wiredNode(3, {}, 1), radioNode("1", "3")};
    // Primary scan: only a node addressed by primary address 4 has one of them (disabled nodes count).
    EXPECT_EQ(wiredMetersInNetwork(meters, 0, nodes, 7), (std::vector<MeterInNetwork>{{1, 1}}));

    // Secondary scan: the node addressed by secondary address 12345678 has both meters.
    auto secondary = wiredNode(9, {}, 1);
    secondary.Node_Sec = 12345678;
    EXPECT_EQ(wiredMetersInNetwork(meters, 1, {wiredNode(3), secondary}, 7),
              (std::vector<MeterInNetwork>{{0, 1}, {1, 1}}));
    // A primary-addressed node with that secondary number is another node's business.
    auto byPrimary = secondary;
    byPrimary.Node_ID_Type = 0;
    EXPECT_TRUE(wiredMetersInNetwork(meters, 1, {byPrimary}, 7).empty());
}

TEST(MetersInNetwork, WirelessByManufacturerAndIdentification) {
    const std::vector<TSlave_wMBus> meters{wirelessMeter("04 13 15 CD 5B 07", 0x12345678),
                                           wirelessMeter("04 13 15 CD 5B 07", 0x12345679)};
    // 0x2C2D is 11309; the editor keeps what the user typed, hexadecimal included.
    const std::vector<TNodo> nodes{radioNode("11309", "305419897"), radioNode("$2C2D", "0x12345678"), wiredNode(1)};
    EXPECT_EQ(wirelessMetersInNetwork(meters, nodes, 7), (std::vector<MeterInNetwork>{{0, 1}, {1, 0}}));
    // Another manufacturer with the same address is another meter.
    EXPECT_TRUE(wirelessMetersInNetwork(meters, {radioNode("11310", "305419896")}, 7).empty());
    // On a model without wireless nodes there is none to hold them.
    EXPECT_TRUE(wirelessMetersInNetwork(meters, nodes, 2).empty());
}

TEST(MetersInNetwork, SkippingKeepsTheOthersInOrder) {
    std::vector<TSlave_MBus> meters = twoMeters();
    meters.push_back(meterWithRecords("02 FD 17 00 00", 9));
    const auto kept = withoutMeters(meters, {{1, 0}});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].Primary_Addresss, 3);
    EXPECT_EQ(kept[1].Primary_Addresss, 9);
}

// ---- per-node starts that follow one another

struct FollowCase {
    const char* name;
    bool nodeState, identNumber;
    bool secondValueUnticked;
    std::vector<int> expected;
};

class FollowingStarts : public ::testing::TestWithParam<FollowCase> {};

TEST_P(FollowingStarts, EachMeterStartsAfterTheOneBefore) {
    const auto& c = GetParam();
    auto meters = twoMeters();
    meters.push_back(meterWithRecords("02 FD 17 00 00", 9));
    if (c.secondValueUnticked) meters[0].List_Var[1].Enable = false;
    auto options = newDocument(14);
    options.En_NodeState = c.nodeState;
    options.En_IdeNum = c.identNumber;
    const auto starts = followingNodeStarts(options, false, meters, 7, 100);
    EXPECT_EQ(starts, c.expected);

    // Saved with these starts, the meters share no register.
    options.StartModnode = 1;
    options.SMN_Array = starts;
    const auto planned = planWiredSave(options, false, meters, 7, {});
    ASSERT_TRUE(planned.result.written()) << planned.result.error;
    EXPECT_TRUE(planned.conflicts.empty());
    EXPECT_EQ(planned.result.First_Register, 100);
}

INSTANTIATE_TEST_SUITE_P(Options, FollowingStarts,
                         ::testing::Values(FollowCase{"ValuesOnly", false, false, false, {100, 103, 105}},
                                           // The node state takes one register, the identification number two.
                                           FollowCase{"NodeState", true, false, false, {100, 104, 107}},
                                           FollowCase{"IdentNumber", false, true, false, {100, 105, 109}},
                                           FollowCase{"Both", true, true, false, {100, 106, 111}},
                                           // An unticked value takes no register of a node with its own start.
                                           FollowCase{"UntickedValue", false, false, true, {100, 102, 104}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FollowingStartsWireless, TheIdentificationNumbersTwoRegistersCount) {
    // The wireless generation steps 1 after the node state and 2 after the identification number,
    // which the converter publishes in two registers: the next meter starts after both.
    const std::vector<TSlave_wMBus> meters{wirelessMeter("", 0x1), wirelessMeter("", 0x2)};
    auto options = newDocument(14);
    options.En_NodeState = true;
    options.En_IdeNum = true;
    EXPECT_EQ(followingNodeStarts(options, false, meters, 7, 10), (std::vector<int>{10, 13}));
}

// ---- a planned generation against the network

class PlannedSaveTest : public ::testing::Test {
protected:
    TempFolder m_folder;
    // Registers 1 to 21 used: node registers 1 and 2..3, a 32-bit value at 20.
    std::vector<TNodo> network() const {
        auto node = wiredNode(7, {value(20, 2)});
        node.Node_State = 1;
        node.Ident_Num = 2;
        return {node};
    }
    TSaveConfXML appendAt(int start) const {
        auto options = newDocument(14, start);
        options.Append = 1;
        return options;
    }
};

TEST_F(PlannedSaveTest, AtTheFirstFreeRegisterNothingOverlaps) {
    const auto current = onDisk(m_folder, network());
    const int start = firstFreeRegister(current.read.nodes, 7);
    EXPECT_EQ(start, 22);
    const auto planned = planWiredSave(appendAt(start), false, twoMeters(), 7, current);
    ASSERT_TRUE(planned.result.written()) << planned.result.error;
    EXPECT_TRUE(planned.ok());
    EXPECT_EQ(planned.existingNodes, 1u);
    EXPECT_EQ(planned.nodes.size(), 3u);
    EXPECT_EQ(planned.result.First_Register, 22);
    EXPECT_EQ(planned.result.Last_Register, 26);
}

TEST_F(PlannedSaveTest, AStartOnUsedRegistersGivesEveryConflictWithTheNewMeters) {
    const auto current = onDisk(m_folder, network());
    // From 1: the first value on the node state, the BCD value of the second meter at 4, ...
    const auto planned = planWiredSave(appendAt(1), false, twoMeters(), 7, current);
    ASSERT_TRUE(planned.result.written());
    EXPECT_FALSE(planned.ok());
    ASSERT_FALSE(planned.conflicts.empty());
    const auto& first = planned.conflicts.front();
    EXPECT_EQ(first.reg, 1);
    EXPECT_EQ(first.first.node, 0u);
    EXPECT_EQ(first.first.use, RegisterUse::NodeState);
    EXPECT_EQ(first.second.node, 1u);
    EXPECT_EQ(first.second.use, RegisterUse::Value);
    EXPECT_EQ(planned.conflictingMeters(), (std::vector<std::size_t>{0}));

    // From 18 the first meter's second value lands on the value at 20.
    const auto later = planWiredSave(appendAt(18), false, twoMeters(), 7, current);
    ASSERT_EQ(later.conflicts.size(), 1u);
    EXPECT_EQ(later.conflicts[0].reg, 20);
    EXPECT_EQ(later.conflictingMeters(), (std::vector<std::size_t>{0}));
}

TEST_F(PlannedSaveTest, ConflictsTheNetworkAlreadyHadAreNotTheNewMeters) {
    auto nodes = network();
    nodes.push_back(wiredNode(8, {value(20)}));  // two values on 20 already
    const auto current = onDisk(m_folder, nodes);
    const auto planned = planWiredSave(appendAt(100), false, twoMeters(), 7, current);
    EXPECT_TRUE(planned.ok());
}

TEST_F(PlannedSaveTest, PerNodeStartsOverlappingEachOtherNameBothMeters) {
    auto options = newDocument(14);
    options.StartModnode = 1;
    options.SMN_Array = {100, 102, 300};  // the first meter takes 100 to 102
    auto meters = twoMeters();
    meters.push_back(meterWithRecords("02 FD 17 00 00", 9));
    const auto planned = planWiredSave(options, false, meters, 7, {});
    ASSERT_EQ(planned.conflicts.size(), 1u);
    EXPECT_EQ(planned.conflicts[0].reg, 102);
    EXPECT_EQ(planned.conflictingMeters(), (std::vector<std::size_t>{0, 1}));
}

TEST_F(PlannedSaveTest, ReplacingIgnoresTheNetworkOnDisk) {
    const auto current = onDisk(m_folder, network());
    auto options = newDocument(14, 1);
    const auto planned = planWiredSave(options, false, twoMeters(), 7, current);
    EXPECT_TRUE(planned.ok());
    EXPECT_EQ(planned.existingNodes, 0u);
    EXPECT_EQ(planned.nodes.size(), 2u);
}

TEST_F(PlannedSaveTest, AnUnreadableNetworkIsNotAddedTo) {
    m_folder.write("M_Bus.xml", "<M-Bus_Network><Nodo></M-Bus_Network>");
    const auto current = readCurrentNetwork(m_folder.file("M_Bus.xml"), 7);
    EXPECT_TRUE(current.exists);
    EXPECT_FALSE(current.read.ok());
    const auto planned = planWiredSave(appendAt(1), false, twoMeters(), 7, current);
    EXPECT_EQ(planned.result.status, ScanNetworkResult::Status::Failed);
    EXPECT_EQ(planned.result.error, current.read.error);
}

TEST_F(PlannedSaveTest, RegistersPastTheRangeAreRefusedByTheGeneration) {
    const auto current = onDisk(m_folder, network());
    const auto planned = planWiredSave(appendAt(59998), false, twoMeters(), 7, current);
    EXPECT_EQ(planned.result.status, ScanNetworkResult::Status::Failed);
    EXPECT_NE(planned.result.error.find("59999"), std::string::npos) << planned.result.error;
}

TEST(CurrentNetworkRead, AMissingDocumentIsAnEmptyNetwork) {
    TempFolder folder;
    const auto current = readCurrentNetwork(folder.file("M_Bus.xml"), 7);
    EXPECT_FALSE(current.exists);
    EXPECT_TRUE(current.read.ok());
    EXPECT_EQ(current.nodes(), 0u);
}

TEST(CurrentNetworkCount, NodesAndWirelessMeters) {
    const std::vector<TNodo> nodes{wiredNode(1), radioNode("1", "2"), disabled(radioNode("1", "3"))};
    EXPECT_EQ(countNodes(nodes, 7).nodes, 3u);
    EXPECT_EQ(countNodes(nodes, 7).wireless, 2u);
    EXPECT_EQ(countNodes(nodes, 2).wireless, 0u);  // a model without radio has wired nodes only
}

// ---- the register range the generation reports

TEST(GenerationRange, FromTheFirstToTheLastRegisterGiven) {
    std::string text;
    auto options = newDocument(14, 5);
    auto result = wiredNetworkText(options, false, twoMeters(), 7, {}, text);
    EXPECT_EQ(result.First_Register, 5);
    EXPECT_EQ(result.Last_Register, 9);  // 5..6, 7, 8..9

    options = test::perNode(14, {100, 50}, true, false);
    result = wiredNetworkText(options, false, twoMeters(), 7, {}, text);
    EXPECT_EQ(result.First_Register, 50);
    EXPECT_EQ(result.Last_Register, 103);  // state 100, values 101..103

    // Meters without registers: no range.
    options = newDocument(14, 5);
    result = wiredNetworkText(options, false, {meterWithRecords("", 3)}, 7, {}, text);
    EXPECT_EQ(result.First_Register, 0);
    EXPECT_EQ(result.Last_Register, 0);
}

}  // namespace
}  // namespace cardenor::scan
