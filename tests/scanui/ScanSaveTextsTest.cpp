// The words of the scan window's save: the replace question, the meters already in the network,
// refused starts, the notice after saving and the wired port.
#include <gtest/gtest.h>

#include "i18n/MessageTable.h"
#include "scanui/ScanSaveTexts.h"

namespace cardenor::scanui {
namespace {

const MessageTable kMessages;

TNodo node(const std::string& description) {
    TNodo n;
    n.Enable = 1;
    n.Description = description;
    n.MBus_Type = 1;
    return n;
}

TEST(ScanSaveTexts, ReplaceQuestionSaysWhatIsLost) {
    EXPECT_EQ(replaceQuestion(kMessages, {7, 0}),
              "M_Bus.xml holds 7 node(s) now. Writing a new document in its place loses all of them.\n"
              "Write a new document anyway?");
    EXPECT_EQ(replaceQuestion(kMessages, {7, 2}),
              "M_Bus.xml holds 7 node(s) now, 2 of them wireless meters. Writing a new document in its place loses "
              "all of them.\nWrite a new document anyway?");
    EXPECT_EQ(unreadableReplaceQuestion(kMessages, "line 3: bad"),
              "M_Bus.xml cannot be read as a network: line 3: bad\n"
              "A new document in its place replaces it. Write a new document anyway?");
}

TEST(ScanSaveTexts, MetersInTheNetworkAreListedWithTheirNodes) {
    const std::vector<TNodo> nodes{node("Heat"), node("")};
    const std::vector<std::string> labels{"1 - 78563412", "2 - 11111111", "5 - 22222222"};
    EXPECT_EQ(metersInNetworkQuestion(kMessages, labels, {{0, 0}, {2, 1}}, nodes),
              "The network already holds these meters:\n- 1 - 78563412: node 1 \"Heat\"\n- 5 - 22222222: node 2\n"
              "Skip them, add them again anyway, or cancel the save?");
    // Past the lines shown, how many more.
    EXPECT_EQ(metersInNetworkQuestion(kMessages, labels, {{0, 0}, {1, 0}, {2, 1}}, nodes, 1),
              "The network already holds these meters:\n- 1 - 78563412: node 1 \"Heat\"\n... and 2 more\n"
              "Skip them, add them again anyway, or cancel the save?");
    EXPECT_EQ(metersInNetworkChoices(kMessages), (std::vector<std::string>{"Skip Them", "Add Anyway", "Cancel"}));
}

scan::PlannedSave planWithConflicts(std::size_t existing, std::size_t count) {
    scan::PlannedSave planned;
    planned.nodes = {node("Old"), node("TEC"), node("PAD")};
    planned.existingNodes = existing;
    for (std::size_t i = 0; i < count; ++i) {
        RegisterConflict c;
        c.reg = 12 + static_cast<int>(i);
        c.first = {RegisterUse::NodeState, existing == 0 ? 1u : 0u, -1, c.reg, c.reg, 1};
        c.second = {RegisterUse::Value, 2, -1, c.reg, c.reg, 1};
        planned.conflicts.push_back(c);
    }
    return planned;
}

TEST(ScanSaveTexts, ARefusedStartNamesTheFirstConflictAndTheFreeRegister) {
    const auto text = startConflictText(kMessages, 10, planWithConflicts(1, 3), 40);
    EXPECT_EQ(text.rfind("Error!! Start register 10 puts the new meters on Modbus registers the network already "
                         "uses: Register 12 is used twice: node 1 \"Old\" (Node State) and ",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\n... and 2 more\nThe first free register is 40."), std::string::npos) << text;
    // Two new meters on one register: the start is not the cause.
    const auto own = startConflictText(kMessages, 1, planWithConflicts(0, 1), 1);
    EXPECT_EQ(own.rfind("Error!! The meters found would share Modbus registers: Register 12 is used twice: node 2", 0),
              0u)
        << own;
}

TEST(ScanSaveTexts, RefusedRowsAreNamed) {
    // Meters 0 (node 1) and 1 (node 2) of a new document share register 12.
    const auto two = rowConflictText(kMessages, planWithConflicts(0, 1));
    EXPECT_EQ(two.rfind("Error rows 2, 3!! These start registers put meters on Modbus registers already in use: "
                        "Register 12 is used twice: node 2 \"TEC\" (Node State)",
                        0),
              0u)
        << two;
    // One new meter on a register of the network: one row.
    const auto one = rowConflictText(kMessages, planWithConflicts(2, 1));
    EXPECT_EQ(one.rfind("Error row 1!! These start registers", 0), 0u) << one;
}

TEST(ScanSaveTexts, TheSavedNoticeSaysWhatWasWrittenAndWhere) {
    ScanSaveResult saved;
    saved.saved = true;
    saved.meters = 5;
    saved.variables = 41;
    saved.firstRegister = 22;
    saved.lastRegister = 96;
    EXPECT_EQ(savedSummary(kMessages, saved, "/p/M_Bus.xml"),
              "Saved: 5 meter(s) and 41 variable(s) on Modbus registers 22 to 96, in /p/M_Bus.xml.");
    saved.variables = 0;
    saved.firstRegister = saved.lastRegister = 0;
    EXPECT_EQ(savedSummary(kMessages, saved, "/p/M_Bus.xml"),
              "Saved: 5 meter(s) and 0 variable(s), no Modbus register, in /p/M_Bus.xml.");
}

TEST(ScanSaveTexts, TheWiredPortNotice) {
    EXPECT_EQ(wiredPortNotice(kMessages, WiredPortState::Present), "");
    EXPECT_EQ(wiredPortNotice(kMessages, WiredPortState::NotPresent),
              "The converter will not read the wired meters: \"M-Bus on Wire\" is \"Not Present\" in ParGen.xml.");
    EXPECT_EQ(wiredPortNotice(kMessages, WiredPortState::NoParGen),
              "The converter will not read the wired meters: ParGen.xml is missing, and without it the wired M-Bus "
              "port counts as \"Not Present\".");
}

}  // namespace
}  // namespace cardenor::scanui
