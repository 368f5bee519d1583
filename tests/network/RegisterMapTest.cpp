#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "i18n/MessageTable.h"
#include "network/NetworkTestSupport.h"
#include "network/RegisterMap.h"
#include "network/TNodo.h"

namespace cardenor {
namespace {

using test::makeVar;
using test::makeWired;
using test::makeWireless;
using U = RegisterUse;

constexpr int kType = 7;

// The conflicts as (register, node, variable, use) of both claims, for compact expectations.
struct Seen {
    int reg;
    std::size_t nodeA;
    int varA;
    U useA;
    std::size_t nodeB;
    int varB;
    U useB;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> seen(const std::vector<TNodo>& nodes) {
    std::vector<Seen> out;
    for (const auto& c : findRegisterConflicts(nodes, kType))
        out.push_back(
            {c.reg, c.first.node, c.first.variable, c.first.use, c.second.node, c.second.variable, c.second.use});
    return out;
}

// A network with two nodes: node 0 holds the registers under test as its own, node 1 the other
// side of each pair.
struct PairCase {
    const char* name;
    std::vector<TNodo> nodes;
    std::vector<Seen> expected;
};

std::vector<PairCase> pairCases() {
    auto withVars = [](TNodo n, std::vector<TVariabile> vars) {
        n.Var_List = std::move(vars);
        return n;
    };
    TNodo accessNode = makeWired("B", 2);
    accessNode.Access_Number = 30;
    TVariabile floatVar = makeVar("F", 100);
    floatVar.Dimension = 1;
    floatVar.Conv_Float = true;  // published on 100 and 101
    return {
        {"value on value",
         {withVars(makeWired("A", 1), {makeVar("x", 10)}), withVars(makeWired("B", 2), {makeVar("y", 10)})},
         {{10, 0, 0, U::Value, 1, 0, U::Value}}},
        {"scale on value",
         {withVars(makeWired("A", 1), {makeVar("x", 10, 20)}), withVars(makeWired("B", 2), {makeVar("y", 20)})},
         {{20, 0, 0, U::Scale, 1, 0, U::Value}}},
        {"scale on scale",
         {withVars(makeWired("A", 1), {makeVar("x", 10, 20)}), withVars(makeWired("B", 2), {makeVar("y", 11, 20)})},
         {{20, 0, 0, U::Scale, 1, 0, U::Scale}}},
        {"value inside a time-point block",
         {withVars(makeWired("A", 1), {makeVar("t", 1, 0, 100)}), withVars(makeWired("B", 2), {makeVar("y", 105)})},
         {{105, 0, 0, U::TimePoint, 1, 0, U::Value}}},
        {"value just after a time-point block",
         {withVars(makeWired("A", 1), {makeVar("t", 1, 0, 100)}), withVars(makeWired("B", 2), {makeVar("y", 106)})},
         {}},
        {"overlapping time-point blocks",
         {withVars(makeWired("A", 1), {makeVar("t", 1, 0, 100)}),
          withVars(makeWired("B", 2), {makeVar("u", 2, 0, 95)})},
         {{100, 0, 0, U::TimePoint, 1, 0, U::TimePoint}}},
        {"node state on a value",
         {makeWired("A", 1, 10), withVars(makeWired("B", 2), {makeVar("y", 10)})},
         {{10, 0, -1, U::NodeState, 1, 0, U::Value}}},
        {"identification number on a scale",
         {makeWired("A", 1, 0, 12), withVars(makeWired("B", 2), {makeVar("y", 5, 12)})},
         {{12, 0, -1, U::IdentNumber, 1, 0, U::Scale}}},
        {"node state of one node on the identification number of another",
         {makeWired("A", 1, 7), makeWired("B", 2, 0, 7)},
         {{7, 0, -1, U::NodeState, 1, -1, U::IdentNumber}}},
        {"wireless RSSI on a wired value",
         {makeWireless("W", "1", 0, 0, 40), withVars(makeWired("B", 2), {makeVar("y", 40)})},
         {{40, 0, -1, U::Rssi, 1, 0, U::Value}}},
        {"access number in a time-point block",
         {withVars(makeWired("A", 1), {makeVar("t", 1, 0, 28)}), accessNode},
         {{30, 0, 0, U::TimePoint, 1, -1, U::AccessNumber}}},
        {"wireless node state on wireless identification number",
         {makeWireless("W", "1", 9), makeWireless("V", "2", 0, 9)},
         {{9, 0, -1, U::NodeState, 1, -1, U::IdentNumber}}},
        {"one variable's scale equal to its register",
         {withVars(makeWired("A", 1), {makeVar("x", 10, 10)})},
         {{10, 0, 0, U::Value, 0, 0, U::Scale}}},
        {"the second register of a wide value is not compared",
         {withVars(makeWired("A", 1), {floatVar}), withVars(makeWired("B", 2), {makeVar("y", 101)})},
         {}},
    };
}

TEST(RegisterConflicts, EveryKindOfRegisterPair) {
    for (const auto& c : pairCases()) EXPECT_EQ(seen(c.nodes), c.expected) << c.name;
}

TEST(RegisterConflicts, DisabledNodesAndVariablesClaimNothing) {
    auto a = makeWired("A", 1, 10);
    auto b = makeWired("B", 2);
    b.Var_List = {makeVar("y", 10), makeVar("z", 11, 0, 0, /*enable=*/false)};
    auto c = makeWired("C", 3, 11, 0, /*enable=*/false);
    c.Var_List = {makeVar("w", 10)};
    EXPECT_EQ(seen({a, b, c}), (std::vector<Seen>{{10, 0, -1, U::NodeState, 1, 0, U::Value}}));
    a.Enable = 0;
    EXPECT_TRUE(seen({a, b, c}).empty());
    // RSSI is a register of wireless nodes only: a wired node's stored RSSI claims nothing.
    auto wired = makeWired("D", 4);
    wired.RSSI = 10;
    EXPECT_TRUE(seen({wired, b}).empty());
}

// A network saved twice from one scan: every register of the copy is claimed twice, and every
// one of those conflicts is reported, by register, each pair in document order.
TEST(RegisterConflicts, EveryConflictIsReportedInRegisterOrder) {
    auto meter = makeWired("EFE", 1, 1, 2);
    meter.Var_List = {makeVar("Volume", 4), makeVar("Flow", 6, 8)};
    auto copy = meter;
    copy.Node_Pri = 2;
    const auto conflicts = findRegisterConflicts({meter, copy}, kType);
    ASSERT_EQ(conflicts.size(), 5u);
    std::vector<int> regs;
    for (const auto& c : conflicts) {
        regs.push_back(c.reg);
        EXPECT_EQ(c.first.node, 0u);
        EXPECT_EQ(c.second.node, 1u);
        EXPECT_EQ(c.first.use, c.second.use);
    }
    EXPECT_EQ(regs, (std::vector<int>{1, 2, 4, 6, 8}));
    EXPECT_EQ(findRegisterConflicts({meter, copy}, kType, 2).size(), 2u);
    // Three nodes on one register: three pairs.
    EXPECT_EQ(findRegisterConflicts({meter, copy, copy}, kType).size(), 15u);
}

TEST(RegisterMap, HighestRegisterCountsWidthsBlocksAndNodeRegisters) {
    auto a = makeWired("A", 1, 3, 1);  // identification number on 1 and 2, state on 3
    EXPECT_EQ(highestRegisterUsed({a}, kType), 3);
    auto v64 = makeVar("big", 10);
    v64.Dimension = 3;  // 64 bits: 10..13
    a.Var_List = {v64};
    EXPECT_EQ(highestRegisterUsed({a}, kType), 13);
    a.Var_List.push_back(makeVar("tp", 5, 0, 20));  // 20..25
    EXPECT_EQ(highestRegisterUsed({a}, kType), 25);
    a.Var_List.push_back(makeVar("scaled", 14, 40));
    EXPECT_EQ(highestRegisterUsed({a}, kType), 40);
    auto off = makeWired("B", 2, 900, 0, /*enable=*/false);
    EXPECT_EQ(highestRegisterUsed({a, off}, kType), 40);
    EXPECT_EQ(highestRegisterUsed({}, kType), 0);
}

TEST(RegisterMap, ConflictTextsNameTheRegisterAndBothOwners) {
    const MessageTable m;
    auto a = makeWired("EFE", 1, 10);
    auto b = makeWired("KAM", 2);
    b.Var_List = {makeVar("x", 3), makeVar("Volume", 10)};
    const std::vector<TNodo> nodes{a, b};
    const auto conflicts = findRegisterConflicts(nodes, kType);
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflictText(m, nodes, conflicts[0]),
              "Register 10 is used twice: node 1 \"EFE\" (Node State) and node 2 \"KAM\", variable 2 \"Volume\" "
              "(Modbus Register)");
    std::vector<RegisterConflict> seven(7, conflicts[0]);
    const auto summary = conflictSummary(m, nodes, seven, 5);
    EXPECT_EQ(summary.substr(0, summary.find('\n')),
              "7 register conflicts: two values on one Modbus register give the PLC wrong readings.");
    EXPECT_NE(summary.find("\n... and 2 more"), std::string::npos);
    EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 6);
}

}  // namespace
}  // namespace cardenor
