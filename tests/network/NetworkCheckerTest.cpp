/*
 * Exercises NetworkChecker, which validates register, address and field entries against a sample
 * network of four nodes built by sampleNetwork. Each Fixture test gets a fresh checker over its
 * own MessageTable and node vector, so changes a test makes to nodes or to the selection stay
 * inside that test. Most tests run a table of cases through Check_Registers, Check_Node_ID and
 * Check_Node_ID2, Controllo_Dati_New_Var, Controllo_Dati_New_Nodo or Check_NewID. They compare the
 * returned message indices, in order, with the expected ones. setSelection sets which node or
 * variable counts as the one being modified before a check runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "network/NetworkChecker.h"
#include "network/NetworkTestSupport.h"

using namespace cardenor;
using test::makeVar;
using test::makeWired;
using test::makeWireless;

namespace {

// The network the register and address checks search:
//   0 "Boiler"  wired, primary 5, state 10, ident 11: "Energy" 50/51, "Clock" at 120 with time point 100..105
//   1 "Spare"   wired, primary 6, disabled: "Hidden" at 300
//   2 "Radio"   wireless, state 30, ident 31, RSSI 32, stored primary 9: "Flow" at 400, "Off" at 410 disabled
//   3 "Sec"     wired, secondary 7
std::vector<TNodo> sampleNetwork() {
    auto boiler = makeWired("Boiler", 5, 10, 11);
    boiler.Var_List = {makeVar("Energy", 50, 51), makeVar("Clock", 120, 0, 100)};
    auto spare = makeWired("Spare", 6, 20, 21, false);
    spare.Var_List = {makeVar("Hidden", 300)};
    auto radio = makeWireless("Radio", "12345678", 30, 31, 32);
    // The wireless node keeps a primary address of its own; the NodeAddresses and paste cases
    // expect that this 9 blocks nothing.
    radio.Node_Pri = 9;
    radio.Var_List = {makeVar("Flow", 400), makeVar("Off", 410, 0, 0, false)};
    // Built wired with primary 1 and then switched to secondary addressing, so only its secondary
    // 7 should count in the address checks.
    auto sec = makeWired("Sec", 1);
    sec.Node_ID_Type = 1;
    sec.Node_Sec = 7;
    return {boiler, spare, radio, sec};
}

// Members are constructed in declaration order, so messages and nodes exist before checker is
// built from them. The checker keeps reading nodes after construction:
// DisablingTheNodeFreesItsRegisters edits nodes[0] and gets a different result.
struct Fixture : ::testing::Test {
    MessageTable messages;
    std::vector<TNodo> nodes = sampleNetwork();
    // The third argument is in the position of the model type that NodeCheckByModel varies. With
    // 7, the node checks include the manufacturer-specific and access fields, and MBus_Type
    // chooses between the wired and wireless forms.
    NetworkChecker checker{messages, nodes, 7};

    // Flattens a result into its message indices in order, so one vector comparison also checks
    // how many messages came back.
    static std::vector<int> indices(const CheckResult& r) {
        std::vector<int> out;
        for (const auto& m : r.messages) out.push_back(m.index);
        return out;
    }
};

// Builds the expected text for a clash with a node-level register: nodeText(REG, "Boiler", "Node
// State") gives Error!! ModBus Register already used in the Node "Boiler" (Node State).
std::string nodeText(const char* first, const char* node, const char* what) {
    return std::string(first) + " already used in the Node \"" + node + "\" (" + what + ")";
}
// Same shape for a clash with a variable's register, with the variable named after the node.
std::string varText(const char* first, const char* node, const char* var, const char* what) {
    return std::string(first) + " already used in the Node \"" + node + "\", Variable \"" + var + "\" (" + what + ")";
}

}  // namespace

using RegisterChecks = Fixture;

// Check_Registers takes a value register R, a scale register S and the first register B of a
// six-register time-point block, with 0 meaning none for each. Each case expects one index and
// text, or nothing. The block spans B..B+5: B=95 reaches 100, the start of Clock's block, while
// B=106 lies past its end at 105. B=28 covers both Radio's state 30 and its RSSI 32, and the
// expected message names the state.
TEST_F(RegisterChecks, EveryConflictFamilyIsFoundAndComposed) {
    constexpr const char* REG = "Error!! ModBus Register";
    constexpr const char* SCALE = "Error!! ModBus Register Scale";
    constexpr const char* TP = "Error!! Time Point Registers";
    struct Case {
        int R, S, B;
        int index;  // 0: no conflict
        std::string text;
    } const cases[] = {
        // The value's register against node registers and variables.
        {10, 0, 0, 177, nodeText(REG, "Boiler", "Node State")},
        {11, 0, 0, 179, nodeText(REG, "Boiler", "Identification Number")},
        {32, 0, 0, 370, nodeText(REG, "Radio", "RSSI")},
        {50, 0, 0, 189, varText(REG, "Boiler", "Energy", "Modbus Register")},
        {51, 0, 0, 192, varText(REG, "Boiler", "Energy", "Modbus Register Scale")},
        {105, 0, 0, 195, varText(REG, "Boiler", "Clock", "Time Point")},
        {100, 0, 0, 195, varText(REG, "Boiler", "Clock", "Time Point")},
        {106, 0, 0, 0, ""},
        {99, 0, 0, 0, ""},
        {400, 0, 0, 189, varText(REG, "Radio", "Flow", "Modbus Register")},
        // The scale register.
        {500, 10, 0, 181, nodeText(SCALE, "Boiler", "Node State")},
        {500, 11, 0, 183, nodeText(SCALE, "Boiler", "Identification Number")},
        {500, 32, 0, 372, nodeText(SCALE, "Radio", "RSSI")},
        {500, 50, 0, 198, varText(SCALE, "Boiler", "Energy", "Modbus Register")},
        {500, 51, 0, 201, varText(SCALE, "Boiler", "Energy", "Modbus Register Scale")},
        {500, 103, 0, 204, varText(SCALE, "Boiler", "Clock", "Time Point")},
        // The new time-point block.
        {500, 0, 5, 185, nodeText(TP, "Boiler", "Node State")},
        {500, 0, 11, 187, nodeText(TP, "Boiler", "Identification Number")},
        {500, 0, 28, 185, nodeText(TP, "Radio", "Node State")},
        {500, 0, 32, 374, nodeText(TP, "Radio", "RSSI")},
        {500, 0, 48, 207, varText(TP, "Boiler", "Energy", "Modbus Register")},
        {500, 0, 51, 210, varText(TP, "Boiler", "Energy", "Modbus Register Scale")},
        {500, 0, 95, 213, varText(TP, "Boiler", "Clock", "Time Point")},   // overlaps at its start
        {500, 0, 103, 216, varText(TP, "Boiler", "Clock", "Time Point")},  // overlaps at its end
        {500, 0, 106, 0, ""},
        // Disabled nodes and variables occupy nothing; 0 means none.
        {20, 0, 0, 0, ""},
        {300, 21, 0, 0, ""},
        {410, 0, 0, 0, ""},
        {500, 0, 0, 0, ""},
        // Only the first register of a wide value counts.
        {401, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        // The last argument true treats the value as new, so no existing variable is left out of
        // the search; this test never calls setSelection.
        const auto found = checker.Check_Registers(c.R, c.S, c.B, true);
        if (c.index == 0) {
            // Google Test evaluates the streamed text only when the expectation fails, that is
            // only when found holds a value, so found->text is never read from an empty result.
            EXPECT_FALSE(found) << c.R << "/" << c.S << "/" << c.B << ": " << found->text;
        } else {
            // ASSERT_TRUE stops the test on a missing result, so the dereferences below never see
            // an empty one.
            ASSERT_TRUE(found) << c.R << "/" << c.S << "/" << c.B;
            EXPECT_EQ(found->index, c.index) << c.R << "/" << c.S << "/" << c.B;
            EXPECT_EQ(found->text, c.text);
        }
    }
}

// setSelection(0, 0) selects Energy of Boiler. With false the selected variable is skipped, so its
// own registers 50/51 do not clash; true searches it as well.
TEST_F(RegisterChecks, TheVariableBeingModifiedIsLeftOut) {
    checker.setSelection(0, 0);
    EXPECT_FALSE(checker.Check_Registers(50, 51, 0, false));
    ASSERT_TRUE(checker.Check_Registers(50, 51, 0, true));  // a copy of it with the same register
    // Another variable of the same node is still searched.
    ASSERT_TRUE(checker.Check_Registers(120, 0, 0, false));
    // 120 is Clock's register in the same node, so the selection hides only the one variable, not
    // its node. The index is the same 189 as a variable-register clash in the table above.
    EXPECT_EQ(checker.Check_Registers(120, 0, 0, false)->index, 189);
}

TEST_F(RegisterChecks, DisablingTheNodeFreesItsRegisters) {
    ASSERT_TRUE(checker.Check_Registers(10, 0, 0, true));
    nodes[0].Enable = 0;
    EXPECT_FALSE(checker.Check_Registers(10, 0, 0, true));
    nodes[0].Enable = 2;  // only 1 enables a node
    EXPECT_FALSE(checker.Check_Registers(10, 0, 0, true));
}

// A block starting at 2147483647 would end past the int range. The check must still report no
// clash for a block at 59995, the highest start FieldRulesInOrder accepts.
TEST_F(RegisterChecks, HugeStoredTimePointDoesNotOverflow) {
    nodes[0].Var_List[1].TP_Mod_Year = 2147483647;
    EXPECT_FALSE(checker.Check_Registers(500, 0, 59995, true));
}

// Check_Node_ID is the editor's address check and Check_Node_ID2 the paste dialog's; ID is the
// address, and type is 0 for primary, 1 for secondary. The editor reports 242 with no variable
// selected and 241 when one is. The paste check reports 240 in every case, including for the node
// the selection points at.
TEST_F(RegisterChecks, NodeAddresses) {
    struct Case {
        int IND_NODO, IND_VAR, ID, type;
        int editorIndex;  // Check_Node_ID; 0: free
        int pasteIndex;   // Check_Node_ID2; 0: free
    } const cases[] = {
        {-1, -1, 5, 0, 242, 240},                            // taken primary
        {-1, -1, 5, 1, 0, 0},                                // a secondary 5 never collides with a primary 5
        {-1, -1, 7, 0, 0, 0},                                // nor a primary 7 with a secondary 7
        {-1, -1, 7, 1, 242, 240}, {-1, -1, 6, 0, 242, 240},  // disabled nodes take part
        {-1, -1, 9, 0, 0, 0},                                // a wireless node's stored primary address never blocks
        {0, -1, 5, 0, 0, 240},   // the node being modified is left out (not by the paste dialog)
        {0, 1, 5, 0, 241, 240},  // the node of the selected variable is not
        {3, -1, 5, 0, 242, 240},
    };
    for (const auto& c : cases) {
        checker.setSelection(c.IND_NODO, c.IND_VAR);
        const auto editor = checker.Check_Node_ID(c.ID, c.type);
        const auto paste = checker.Check_Node_ID2(c.ID, c.type);
        // Both results are turned into an index, with 0 for none, so one comparison covers both
        // found and free cases.
        EXPECT_EQ(editor ? editor->index : 0, c.editorIndex) << c.IND_NODO << "," << c.IND_VAR << " " << c.ID;
        EXPECT_EQ(paste ? paste->index : 0, c.pasteIndex) << c.ID;
        if (editor) {
            EXPECT_EQ(editor->text, "Error!! ID Node is already used");
        }
    }
}

using VariableCheck = Fixture;

// Controllo_Dati_New_Var checks the panel fields in a fixed order and returns at most one message,
// the first failure. A register must lie in 1..59999, a scale in 0..59999 and differ from the
// register. Hexadecimal input is accepted, as "$1F4" and "0xFFFFFFFF" show. A network clash comes
// back with the same index Check_Registers gives, 189 or 213.
TEST_F(VariableCheck, FieldRulesInOrder) {
    using Edit = std::function<void(VariablePanel&)>;
    struct Case {
        const char* what;
        Edit edit;
        int index;  // 0: passes
    } const cases[] = {
        {"plain", [](VariablePanel&) {}, 0},
        {"hex register", [](VariablePanel& p) { p.Modbus_Register = "$1F4"; }, 0},
        {"empty register", [](VariablePanel& p) { p.Modbus_Register = ""; }, 219},
        {"register 0", [](VariablePanel& p) { p.Modbus_Register = "0"; }, 219},
        {"register 60000", [](VariablePanel& p) { p.Modbus_Register = "60000"; }, 219},
        {"register text", [](VariablePanel& p) { p.Modbus_Register = "5x"; }, 219},
        {"register 59999", [](VariablePanel& p) { p.Modbus_Register = "59999"; }, 0},
        {"first failure only",
         [](VariablePanel& p) {
             // Both register and scale are invalid here, yet only the register's 219 is expected.
             p.Modbus_Register = "0";
             p.Modbus_Scale = "";
         },
         219},
        {"empty scale", [](VariablePanel& p) { p.Modbus_Scale = ""; }, 220},
        {"scale -1", [](VariablePanel& p) { p.Modbus_Scale = "-1"; }, 220},
        {"scale 60000", [](VariablePanel& p) { p.Modbus_Scale = "60000"; }, 220},
        {"scale equals register", [](VariablePanel& p) { p.Modbus_Scale = "500"; }, 221},
        {"storage max", [](VariablePanel& p) { p.Storage_Number = "4294967295"; }, 0},
        {"storage hex max", [](VariablePanel& p) { p.Storage_Number = "0xFFFFFFFF"; }, 0},
        {"storage beyond", [](VariablePanel& p) { p.Storage_Number = "4294967296"; }, 222},
        {"storage -1", [](VariablePanel& p) { p.Storage_Number = "-1"; }, 222},
        {"tariff max", [](VariablePanel& p) { p.Tariff = "0xFFFFF"; }, 0},
        {"tariff beyond", [](VariablePanel& p) { p.Tariff = "0x100000"; }, 223},
        {"length 191",
         [](VariablePanel& p) {
             p.Dimension = 7;
             p.Length = "191";
         },
         0},
        {"length 192",
         [](VariablePanel& p) {
             p.Dimension = 7;
             p.Length = "192";
         },
         224},
        {"length unchecked",
         [](VariablePanel& p) {
             p.Dimension = 2;
             p.Length = "999";
         },
         0},
        {"year 0",
         [](VariablePanel& p) {
             // Type_Of_Data 20 together with TP_Mod_Regs turns on the time-point start check,
             // which accepts 1..59995. The two cases after the next one show that, without either
             // of them, TP_Mod_Year is not checked at all.
             p.Type_Of_Data = 20;
             p.TP_Mod_Regs = true;
             p.TP_Mod_Year = "0";
         },
         225},
        {"year 59996",
         [](VariablePanel& p) {
             p.Type_Of_Data = 20;
             p.TP_Mod_Regs = true;
             p.TP_Mod_Year = "59996";
         },
         225},
        {"year 59995",
         [](VariablePanel& p) {
             p.Type_Of_Data = 20;
             p.TP_Mod_Regs = true;
             p.TP_Mod_Year = "59995";
         },
         0},
        {"no time point unchecked",
         [](VariablePanel& p) {
             p.TP_Mod_Regs = true;
             p.TP_Mod_Year = "0";
         },
         0},
        {"box off",
         [](VariablePanel& p) {
             p.Type_Of_Data = 20;
             p.TP_Mod_Year = "x";
         },
         0},
        {"register in block",
         [](VariablePanel& p) {
             // A block at 495 spans 495..500 and so contains the panel's own value register 500.
             p.Type_Of_Data = 20;
             p.TP_Mod_Regs = true;
             p.TP_Mod_Year = "495";
         },
         226},
        {"scale in block",
         [](VariablePanel& p) {
             // The block 600..605 contains the scale 605, which gives the scale's own index 227.
             p.Type_Of_Data = 20;
             p.TP_Mod_Regs = true;
             p.TP_Mod_Year = "600";
             p.Modbus_Scale = "605";
         },
         227},
        {"position 0", [](VariablePanel& p) { p.Position = "0"; }, 228},
        {"position 513", [](VariablePanel& p) { p.Position = "513"; }, 228},
        {"position 512", [](VariablePanel& p) { p.Position = "512"; }, 0},
        {"register taken", [](VariablePanel& p) { p.Modbus_Register = "50"; }, 189},
        {"new time point overlapping",
         [](VariablePanel& p) {
             // The same clash as Check_Registers with B=95, found against Clock's existing block
             // at 100.
             p.Type_Of_Data = 20;
             p.TP_Mod_Regs = true;
             p.TP_Mod_Year = "95";
         },
         213},
    };
    // Each case starts from a fresh panel with register 500 and scale 0, both free in the sample
    // network; the other fields keep their defaults, which pass.
    for (const auto& c : cases) {
        VariablePanel p;
        p.Modbus_Register = std::string("500");  // not a literal: GCC 12 warns falsely on that at -O2
        p.Modbus_Scale = std::string("0");
        c.edit(p);
        // The second argument is true, as in the register table, so no existing variable is left
        // out of the search.
        const auto r = checker.Controllo_Dati_New_Var(p, true);
        EXPECT_EQ(r.ok, c.index == 0) << c.what;
        EXPECT_EQ(indices(r), c.index ? std::vector<int>{c.index} : std::vector<int>{}) << c.what;
    }
}

// Texts are looked up in the MessageTable by index, so setting 219 replaces the wording the
// register failure reports.
TEST_F(VariableCheck, MessagesComeFromTheTable) {
    messages.set(219, "Registro non valido");
    VariablePanel p;
    p.Modbus_Register = "0";
    const auto r = checker.Controllo_Dati_New_Var(p, true);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "Registro non valido");
}

using NodeCheck = Fixture;

namespace {
// A wired node that passes every check on the fixture network. Primary 8 is unused, and the
// register fields set to 0 do not count as equal to each other. With Manufacturer_Spec 0,
// MSD_Length and MSD_Offset are not checked.
NodePanel wiredPanel() {
    NodePanel p;
    p.Enable = true;
    p.Description = "New";
    p.MBus_Type = 1;
    p.Node_Pri = "8";
    p.Node_Sec = "1";
    p.Node_State = "0";
    p.Ident_Num = "0";
    p.Manufacturer_Spec = "0";
    p.MSD_Length = "1";
    p.MSD_Offset = "0";
    p.Access_Number = "0";
    return p;
}
// The wireless form. Node_Pri and Access_Number hold text, yet the plain case passes, so these
// wired fields are not checked when MBus_Type is 0. The key bytes "zz" are not numbers and only
// matter once wMBus_En_Key is set.
NodePanel wirelessPanel() {
    NodePanel p = wiredPanel();
    p.MBus_Type = 0;
    p.Node_Pri = "not shown";
    p.Access_Number = "not shown";
    p.wMBus_ManID = "0x2C2D";
    p.wMBus_Add = "0x80000001";
    p.wMBus_Ver = "1";
    p.wMBus_DevType = "7";
    p.wMBus_Key.fill("zz");
    p.wMBus_NodeState = "0";
    p.wMBus_Ident = "0";
    p.wMBus_RSSI = "0";
    p.wMBus_Access_Number = "0";
    return p;
}
}  // namespace

// Unlike the variable check, Controllo_Dati_New_Nodo goes on after a failure and returns every
// message in order. The primary range is 0..255, and the secondary goes up to 99999999 when it is
// the selected kind; the other address need only be a number or empty. With Manufacturer_Spec
// nonzero, MSD_Length must be 1..241, an offset of 241 fails, and length plus offset must not
// exceed 241.
TEST_F(NodeCheck, WiredNode) {
    using Edit = std::function<void(NodePanel&)>;
    struct Case {
        const char* what;
        Edit edit;
        std::vector<int> expected;
    } const cases[] = {
        {"plain", [](NodePanel&) {}, {}},
        {"primary 256", [](NodePanel& p) { p.Node_Pri = "256"; }, {229}},
        {"primary -1", [](NodePanel& p) { p.Node_Pri = "-1"; }, {229}},
        {"secondary max",
         [](NodePanel& p) {
             p.Node_ID_Type = 1;
             p.Node_Sec = "99999999";
         },
         {}},
        {"secondary beyond",
         [](NodePanel& p) {
             p.Node_ID_Type = 1;
             p.Node_Sec = "100000000";
         },
         {230}},
        {"only the selected kind is range-checked", [](NodePanel& p) { p.Node_Sec = "100000000"; }, {}},
        {"the other address must be a number", [](NodePanel& p) { p.Node_Sec = "abc"; }, {230}},
        {"the other address may be empty", [](NodePanel& p) { p.Node_Sec = ""; }, {}},
        {"the other primary may be empty",
         [](NodePanel& p) {
             p.Node_ID_Type = 1;
             p.Node_Sec = "12345678";
             p.Node_Pri = "";
         },
         {}},
        {"taken address", [](NodePanel& p) { p.Node_Pri = "5"; }, {242}},
        {"taken address, check goes on",
         [](NodePanel& p) {
             // 242 comes first and the state failure follows it, so the address search runs before
             // the state check and does not end it.
             p.Node_Pri = "5";
             p.Node_State = "60000";
         },
         {242, 231}},
        {"secondary 5 is free",
         [](NodePanel& p) {
             p.Node_ID_Type = 1;
             p.Node_Sec = "5";
         },
         {}},
        {"state 60000", [](NodePanel& p) { p.Node_State = "60000"; }, {231}},
        {"ident text", [](NodePanel& p) { p.Ident_Num = "x"; }, {232}},
        {"state equals ident",
         [](NodePanel& p) {
             p.Node_State = "40";
             p.Ident_Num = "40";
         },
         {233}},
        {"msd 60000", [](NodePanel& p) { p.Manufacturer_Spec = "60000"; }, {234}},
        {"msd equals ident",
         [](NodePanel& p) {
             p.Manufacturer_Spec = "40";
             p.Ident_Num = "40";
         },
         {235}},
        {"msd equals state",
         [](NodePanel& p) {
             p.Manufacturer_Spec = "40";
             p.Node_State = "40";
         },
         {236}},
        {"msd length 0",
         [](NodePanel& p) {
             p.Manufacturer_Spec = "50";
             p.MSD_Length = "0";
         },
         {237}},
        {"msd length 242",
         [](NodePanel& p) {
             p.Manufacturer_Spec = "50";
             p.MSD_Length = "242";
         },
         {237}},
        {"msd offset 241",
         [](NodePanel& p) {
             p.Manufacturer_Spec = "50";
             p.MSD_Offset = "241";
         },
         {238}},
        {"msd sum 241",
         [](NodePanel& p) {
             p.Manufacturer_Spec = "50";
             p.MSD_Length = "200";
             p.MSD_Offset = "41";
         },
         {}},
        {"msd sum 242",
         [](NodePanel& p) {
             p.Manufacturer_Spec = "50";
             p.MSD_Length = "200";
             p.MSD_Offset = "42";
         },
         {239}},
        {"msd 0 leaves length alone",
         [](NodePanel& p) {
             // With Manufacturer_Spec left at 0, neither length nor offset is checked, even when
             // both are invalid.
             p.MSD_Length = "999";
             p.MSD_Offset = "abc";
         },
         {}},
        {"access 60000", [](NodePanel& p) { p.Access_Number = "60000"; }, {384}},
        {"access equals ident",
         [](NodePanel& p) {
             p.Access_Number = "40";
             p.Ident_Num = "40";
         },
         {385}},
        {"access equals state",
         [](NodePanel& p) {
             p.Access_Number = "40";
             p.Node_State = "40";
         },
         {386}},
        {"access equals msd",
         [](NodePanel& p) {
             p.Access_Number = "40";
             p.Manufacturer_Spec = "40";
         },
         {387}},
    };
    // Each case edits a fresh copy of the valid wired panel.
    for (const auto& c : cases) {
        NodePanel p = wiredPanel();
        c.edit(p);
        const auto r = checker.Controllo_Dati_New_Nodo(p);
        EXPECT_EQ(r.ok, c.expected.empty()) << c.what;
        EXPECT_EQ(indices(r), c.expected) << c.what;
    }
}

// setSelection(0, -1) marks node 0 as the one being modified, so its own primary 5 is allowed.
// With a variable of node 0 selected, the panel counts as a new node, and 5 clashes with index
// 241.
TEST_F(NodeCheck, ModifyingANodeKeepsItsOwnAddress) {
    NodePanel p = wiredPanel();
    p.Node_Pri = "5";
    checker.setSelection(0, -1);
    EXPECT_TRUE(checker.Controllo_Dati_New_Nodo(p).ok);
    checker.setSelection(0, 1);  // a variable of that node selected: adding a node with its address
    EXPECT_EQ(indices(checker.Controllo_Dati_New_Nodo(p)), std::vector<int>{241});
}

// Wireless addresses accept hexadecimal, decimal up to 4294967295 and a negative decimal within
// the signed 32-bit range; empty, non-numeric and wider-than-32-bit values give 323. Once
// wMBus_En_Key is set, each of the 16 key bytes must be 0..255, and both "$FF" and "0xFF" are
// allowed. A failing byte 1 gives 326 and a failing byte 16 gives 341. Each pair among ident,
// state, RSSI and access must differ, and each pair has its own index.
TEST_F(NodeCheck, WirelessNode) {
    using Edit = std::function<void(NodePanel&)>;
    struct Case {
        const char* what;
        Edit edit;
        std::vector<int> expected;
    } const cases[] = {
        {"plain, key bytes ignored while the key is off", [](NodePanel&) {}, {}},
        {"address that is no number", [](NodePanel& p) { p.wMBus_Add = "anything"; }, {323}},
        {"address empty", [](NodePanel& p) { p.wMBus_Add = ""; }, {323}},
        {"address beyond 32 bits", [](NodePanel& p) { p.wMBus_Add = "0x100000000"; }, {323}},
        {"address as an older document keeps it", [](NodePanel& p) { p.wMBus_Add = "-2023406815"; }, {}},
        {"address in decimal up to FFFFFFFF", [](NodePanel& p) { p.wMBus_Add = "4294967295"; }, {}},
        {"manufacturer beyond", [](NodePanel& p) { p.wMBus_ManID = "0x10000"; }, {322}},
        {"version 256", [](NodePanel& p) { p.wMBus_Ver = "256"; }, {324}},
        {"device type 256", [](NodePanel& p) { p.wMBus_DevType = "256"; }, {325}},
        {"key on, byte 1 is text", [](NodePanel& p) { p.wMBus_En_Key = true; }, {326}},
        {"key on, byte 16 is 256",
         [](NodePanel& p) {
             // All bytes are made valid first, so only byte 16, at position 15, fails.
             p.wMBus_En_Key = true;
             p.wMBus_Key.fill("$FF");
             p.wMBus_Key[15] = "256";
         },
         {341}},
        {"key on, all bytes fit",
         [](NodePanel& p) {
             p.wMBus_En_Key = true;
             p.wMBus_Key.fill("0xFF");
         },
         {}},
        {"state", [](NodePanel& p) { p.wMBus_NodeState = "60000"; }, {231}},
        {"ident", [](NodePanel& p) { p.wMBus_Ident = "-2"; }, {232}},
        {"rssi", [](NodePanel& p) { p.wMBus_RSSI = "60000"; }, {367}},
        {"access", [](NodePanel& p) { p.wMBus_Access_Number = "60000"; }, {380}},
        {"ident = state",
         [](NodePanel& p) {
             p.wMBus_Ident = "9";
             p.wMBus_NodeState = "9";
         },
         {233}},
        {"ident = rssi",
         [](NodePanel& p) {
             p.wMBus_Ident = "9";
             p.wMBus_RSSI = "9";
         },
         {368}},
        {"ident = access",
         [](NodePanel& p) {
             p.wMBus_Ident = "9";
             p.wMBus_Access_Number = "9";
         },
         {381}},
        {"state = rssi",
         [](NodePanel& p) {
             p.wMBus_NodeState = "9";
             p.wMBus_RSSI = "9";
         },
         {369}},
        {"state = access",
         [](NodePanel& p) {
             p.wMBus_NodeState = "9";
             p.wMBus_Access_Number = "9";
         },
         {382}},
        {"rssi = access",
         [](NodePanel& p) {
             p.wMBus_RSSI = "9";
             p.wMBus_Access_Number = "9";
         },
         {383}},
        {"msd against the wireless ident",
         [](NodePanel& p) {
             // On this form Manufacturer_Spec is compared with the wireless ident, and the clash
             // gives the same 235 as against Ident_Num on the wired form.
             p.wMBus_Ident = "9";
             p.Manufacturer_Spec = "9";
         },
         {235}},
        {"msd sum 242",
         [](NodePanel& p) {
             p.Manufacturer_Spec = "50";
             p.MSD_Length = "241";
             p.MSD_Offset = "1";
         },
         {239}},
        {"address of a wired node is not asked", [](NodePanel& p) { p.Node_Pri = "5"; }, {}},
    };
    for (const auto& c : cases) {
        NodePanel p = wirelessPanel();
        c.edit(p);
        const auto r = checker.Controllo_Dati_New_Nodo(p);
        EXPECT_EQ(r.ok, c.expected.empty()) << c.what;
        EXPECT_EQ(indices(r), c.expected) << c.what;
    }
}

// Builds a checker for each model type and variant over an empty network. A Manufacturer_Spec of
// 99999 is out of range and fails only where msdChecked is set. With Manufacturer_Spec back at 0,
// an Access_Number of 99999 fails under the same condition, so on these models the two fields are
// checked or skipped together.
TEST(NodeCheckByModel, HiddenFieldsAreNotChecked) {
    MessageTable messages;
    std::vector<TNodo> none;
    struct Case {
        int type, variant;
        bool msdChecked;
    } const cases[] = {{4, 0, false},   {5, 0, false}, {1, 0, false}, {1001, 0, false}, {1, 1, true},
                       {1001, 1, true}, {2, 0, true},  {3, 0, true},  {7, 0, true}};
    for (const auto& c : cases) {
        NetworkChecker checker(messages, none, c.type, c.variant);
        NodePanel p = wiredPanel();
        p.Manufacturer_Spec = "99999";
        p.MBus_Type = 0;  // no effect on models without a radio
        // Model 7 reads MBus_Type, as the wireless fixture cases show, so the wired form is set
        // for it so that these wired fields are the ones checked.
        if (c.type == 7) p.MBus_Type = 1;
        const auto r = checker.Controllo_Dati_New_Nodo(p);
        EXPECT_EQ(r.ok, !c.msdChecked) << c.type << "/" << c.variant;
        p.Manufacturer_Spec = std::string("0");
        p.Access_Number = "99999";
        EXPECT_EQ(checker.Controllo_Dati_New_Nodo(p).ok, !c.msdChecked) << c.type << "/" << c.variant;
    }
}

using PasteCheck = Fixture;

// Check_NewID validates the paste dialog: one row per variable block, plus node fields when
// Form_Type is 1 (wired) or 3 (wireless). With the default Form_Type 2, no node address is
// examined. Unlike the variable panel, a time-point start of 0 passes, and TP_Mod_Year is searched
// only when usesTimePoint is set. Every block's clash is kept, and a failing address does not stop
// the rows from being checked.
TEST_F(PasteCheck, DialogEntries) {
    using Edit = std::function<void(NewIdEntries&)>;
    struct Case {
        const char* what;
        Edit edit;
        std::vector<int> expected;
    } const cases[] = {
        {"free variable", [](NewIdEntries&) {}, {}},
        {"register taken", [](NewIdEntries& e) { e.blocks[0].Modbus_Register = "50"; }, {189}},
        {"time point row ignored without a time point", [](NewIdEntries& e) { e.blocks[0].TP_Mod_Year = "10"; }, {}},
        {"time point row searched with one",
         [](NewIdEntries& e) {
             // A block at 10 covers Boiler's state register 10, which gives the time-point clash
             // 185 seen in the register table.
             e.blocks[0].TP_Mod_Year = "10";
             e.blocks[0].usesTimePoint = true;
         },
         {185}},
        {"time point 0 allowed", [](NewIdEntries& e) { e.blocks[0].TP_Mod_Year = "0"; }, {}},
        {"register 0", [](NewIdEntries& e) { e.blocks[0].Modbus_Register = "0"; }, {270}},
        {"scale 60000", [](NewIdEntries& e) { e.blocks[0].Modbus_Scale = "60000"; }, {271}},
        {"time point 59996", [](NewIdEntries& e) { e.blocks[0].TP_Mod_Year = "59996"; }, {272}},
        {"every block is searched",
         [](NewIdEntries& e) {
             // Both rows clash, 50 with Energy's register and 120 with Clock's, and each adds its
             // own 189.
             e.blocks[0].Modbus_Register = "50";
             e.blocks.push_back(e.blocks[0]);
             e.blocks[1].Modbus_Register = "120";
         },
         {189, 189}},
        {"wired node, taken address, rows still checked",
         [](NewIdEntries& e) {
             // 240 is the paste dialog's address index, as in NodeAddresses; the row at 400 then
             // still clashes with Radio's Flow.
             e.Form_Type = 1;
             e.Node_Pri = "5";
             e.blocks[0].Modbus_Register = "400";
         },
         {240, 189}},
        {"wired node, address range stops",
         [](NewIdEntries& e) {
             e.Form_Type = 1;
             e.Node_Pri = "256";
         },
         {268}},
        {"wired node, secondary range",
         [](NewIdEntries& e) {
             e.Form_Type = 1;
             e.Node_ID_Type = 1;
             e.Node_Sec = "100000000";
         },
         {269}},
        {"wired node, wireless primary never blocks",
         [](NewIdEntries& e) {
             e.Form_Type = 1;
             e.Node_Pri = "9";
         },
         {}},
        {"wireless node, address that is no number",
         [](NewIdEntries& e) {
             e.Form_Type = 3;
             e.wMBus_Add = "x";
         },
         {323}},
        {"wireless node, address in hexadecimal",
         [](NewIdEntries& e) {
             e.Form_Type = 3;
             e.wMBus_Add = "0x87654321";
         },
         {}},
        {"node state must be a number",
         [](NewIdEntries& e) {
             e.Form_Type = 3;
             e.Node_State = "";
         },
         {231}},
        {"pasted variables against each other",
         [](NewIdEntries& e) {
             // The two rows are equal except for their descriptions, so the second clashes with
             // the first.
             e.Form_Type = 1;
             e.blocks.push_back(e.blocks[0]);
             e.blocks[1].Description = "Second";
         },
         {189}},
        {"disabled copy: its variables occupy nothing",
         [](NewIdEntries& e) {
             // With nodeEnabled false, the same duplicated rows produce no message.
             e.Form_Type = 1;
             e.nodeEnabled = false;
             e.blocks.push_back(e.blocks[0]);
         },
         {}},
    };
    for (const auto& c : cases) {
        NewIdEntries e;
        // A baseline in which every field passes, so that each case reports only what its own edit
        // causes.
        e.Form_Type = 2;
        e.Node_Pri = "8";
        e.Node_Sec = "1";
        e.Node_State = "0";
        e.Ident_Num = "0";
        e.RSSI = "0";
        e.nodeDescription = "Copy";
        e.nodeEnabled = true;
        e.blocks.push_back({"700", "0", "1", "First", false, true});
        c.edit(e);
        const auto r = checker.Check_NewID(e);
        EXPECT_EQ(r.ok, c.expected.empty()) << c.what;
        EXPECT_EQ(indices(r), c.expected) << c.what;
    }
}

// NewIdEntries::forNode fills the dialog from Boiler, with a block for each of its variables. The
// edits move the address, Energy's scale and Clock's time point off anything in use. The only
// clash left is the two rows sharing 700, and its message names the copied node and variable,
// Boiler and Energy, not the new copy.
TEST_F(PasteCheck, PastedVariablesConflictNamesTheCopiedNode) {
    NewIdEntries e = NewIdEntries::forNode(nodes[0], 7);
    e.Node_Pri = "8";
    e.blocks[0].Modbus_Register = "700";
    e.blocks[0].Modbus_Scale = "0";
    e.blocks[1].Modbus_Register = "700";
    e.blocks[1].TP_Mod_Year = "900";
    const auto r = checker.Check_NewID(e);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text,
              "Error!! ModBus Register already used in the Node \"Boiler\", Variable \"Energy\" (Modbus Register)");
}
