#include <gtest/gtest.h>

#include "network/NetworkCodeTables.h"
#include "network/NetworkDocument.h"
#include "network/NetworkModel.h"
#include "network/NetworkTestSupport.h"
#include "network/NewIdEntries.h"
#include "network/NodePanel.h"
#include "network/VariablePanel.h"

using namespace cardenor;

TEST(CodeTables, EntriesAsShown) {
    EXPECT_EQ(codes::Type_Of_Data.size(), 26u);
    EXPECT_EQ(codes::Type_Of_Data[2], "Volume (m³)");
    EXPECT_EQ(codes::Type_Of_Data[17], "Averaging Duration ");
    EXPECT_EQ(codes::Type_Of_Data[19], "Type of  Data in VIFE");
    EXPECT_EQ(codes::Type_Of_Data[codes::kTypeTimePoint], "Time Point");
    EXPECT_EQ(codes::Type_Of_Data[codes::kTypeVifAscii], "VIF is in ASCII");
    EXPECT_EQ(codes::Type_Of_Data[25], "Bus Address");
    EXPECT_EQ(codes::VIFE.size(), 152u);
    EXPECT_EQ(codes::VIFE[0], "Not Selected");
    EXPECT_EQ(codes::VIFE[68], "Cold/Worm Temperature Limit °C");
    EXPECT_EQ(codes::VIFE[125], "Premature end of record ");
    EXPECT_EQ(codes::VIFE[151], "Overflow values");
    // Divisions 16 to 18 come after the multiplications.
    EXPECT_EQ(codes::Post_Operation[6], " : 1000000");
    EXPECT_EQ(codes::Post_Operation[7], " * 10");
    EXPECT_EQ(codes::Post_Operation[15], " * 1000000000");
    EXPECT_EQ(codes::Post_Operation[16], " : 10000000");
    EXPECT_EQ(codes::Post_Operation[18], " : 1000000000");
    EXPECT_EQ(codes::Dimension[6], "32 Real");
    EXPECT_EQ(codes::Dimension[codes::kDimVariableLength], "Variable Length");
    EXPECT_EQ(codes::Function_Field[1], "Minimum Value");
    EXPECT_EQ(codes::MBus_Type[0], "wM-Bus");
    EXPECT_EQ(codes::Var_List_Type[1], "By Position");
    struct Vife {
        int stored, entry;
    } const vifes[] = {{0, 0}, {151, 151}, {152, 0}, {255, 0}};
    for (const auto& v : vifes) EXPECT_EQ(codes::vifeEntry(static_cast<std::uint8_t>(v.stored)), v.entry);
}

TEST(Labels, NodesAndVariables) {
    auto wired = test::makeWired("Boiler", 5);
    EXPECT_EQ(nodeLabel(wired, 7), "ID 5 - Boiler");
    wired.Node_ID_Type = 1;
    wired.Node_Sec = 12345678;
    EXPECT_EQ(nodeLabel(wired, 2), "ID 12345678 - Boiler");
    const auto radio = test::makeWireless("Water", "0x1234");
    EXPECT_EQ(nodeLabel(radio, 7), "wM-Bus Node - Address 0x1234 - Water");
    EXPECT_EQ(nodeLabel(radio, 1007), "wM-Bus Node - Address 0x1234 - Water");
    EXPECT_EQ(nodeLabel(radio, 5), "ID 0 - Water");  // no radio on this model: a wired node
    EXPECT_EQ(wiredNodeLabel("05", "Boiler"), "ID 05 - Boiler");
    EXPECT_EQ(variableLabel(test::makeVar("Energy", 1)), "VAR - Energy");
}

TEST(Panels, NodeRoundTripAndWirelessOverrides) {
    auto radio = test::makeWireless("Water", "0x1234", 30, 31, 32);
    radio.wMBus_En_Key = 1;
    radio.wMBus_Key[3] = "0x44";
    radio.Access_Number = 33;
    radio.Var_List_Type = 1;
    auto panel = NodePanel::fromNode(radio, 7);
    EXPECT_EQ(panel.MBus_Type, 0);
    EXPECT_EQ(panel.wMBus_NodeState, "30");
    EXPECT_EQ(panel.wMBus_RSSI, "32");
    EXPECT_EQ(panel.wMBus_Access_Number, "33");
    EXPECT_EQ(panel.toNode(7), radio);

    // The wireless panel's registers win over the hidden wired ones.
    panel.Node_State = "999";
    panel.wMBus_NodeState = "40";
    EXPECT_EQ(panel.toNode(7).Node_State, 40);
    // Switched to wired: the wired fields count and the wireless texts stay stored.
    panel.MBus_Type = 1;
    const auto wired = panel.toNode(7);
    EXPECT_EQ(wired.MBus_Type, 1);
    EXPECT_EQ(wired.Node_State, 999);
    EXPECT_EQ(wired.wMBus_Add, "0x1234");
    EXPECT_EQ(wired.wMBus_Key[3], "0x44");
    // Models without a radio store a wired node without wireless data.
    const auto plain = panel.toNode(2);
    EXPECT_EQ(plain.MBus_Type, 1);
    EXPECT_EQ(plain.wMBus_Add, "");
    EXPECT_EQ(plain.wMBus_En_Key, 0);
    // Unchecked numbers that are not numbers store 0.
    panel.MSD_Length = "abc";
    EXPECT_EQ(panel.toNode(7).MSD_Length, 0);
}

TEST(Panels, VariableRoundTrip) {
    auto v = test::makeVar("Clock", 120, 0, 100);
    v.Storage_Number = 4294967295u;
    v.VIFE = 42;
    v.Position = 7;
    auto panel = VariablePanel::fromVariable(v);
    EXPECT_EQ(panel.Storage_Number, "4294967295");
    EXPECT_EQ(panel.toVariable(), v);
    // VIFE 255 shows "Not Selected" and is stored as entry 0 once modified.
    v.VIFE = 255;
    panel = VariablePanel::fromVariable(v);
    EXPECT_EQ(panel.VIFE, 0);
    EXPECT_EQ(panel.toVariable().VIFE, 0);
    panel.Length = "x";
    panel.TP_Mod_Year = "";
    EXPECT_EQ(panel.toVariable().Length, 0);
    EXPECT_EQ(panel.toVariable().TP_Mod_Year, 0);
}

TEST(Paste, NodeWithThreeVariables) {
    auto copy = test::makeWired("Boiler", 5, 10, 11);
    copy.Send_SNK = 1;
    copy.Manufacturer_Spec = 60;
    copy.Var_List = {test::makeVar("A", 50, 51), test::makeVar("B", 52), test::makeVar("T", 53, 0, 100)};
    auto e = NewIdEntries::forNode(copy, 7);
    EXPECT_EQ(e.Form_Type, 1);
    ASSERT_EQ(e.blocks.size(), 3u);
    EXPECT_TRUE(e.blocks[2].usesTimePoint);
    EXPECT_EQ(e.blocks[0].Modbus_Scale, "51");
    e.Node_Pri = "06";
    e.Node_State = "20";
    e.blocks[0].Modbus_Register = "150";
    e.blocks[2].TP_Mod_Year = "200";
    const auto pasted = e.pastedNode(copy, 7);
    EXPECT_EQ(pasted.Node_Pri, 6);
    EXPECT_EQ(pasted.Node_State, 20);
    EXPECT_EQ(pasted.Ident_Num, 11);
    EXPECT_EQ(pasted.Send_SNK, 1);
    EXPECT_EQ(pasted.Manufacturer_Spec, 60);
    ASSERT_EQ(pasted.Var_List.size(), 3u);
    EXPECT_EQ(pasted.Var_List[0].Modbus_Register, 150);
    EXPECT_EQ(pasted.Var_List[0].Modbus_Scale, 51);
    EXPECT_EQ(pasted.Var_List[2].TP_Mod_Year, 200);
    EXPECT_EQ(e.pastedNodeLabel(copy), "ID 06 - Boiler");

    auto radio = test::makeWireless("Water", "0x1234", 30, 31, 32);
    radio.Node_Pri = 9;
    auto w = NewIdEntries::forNode(radio, 7);
    EXPECT_EQ(w.Form_Type, 3);
    w.wMBus_Add = "0x9999";
    w.RSSI = "40";
    w.Node_Pri = "77";
    const auto pastedRadio = w.pastedNode(radio, 7);
    EXPECT_EQ(pastedRadio.wMBus_Add, "0x9999");
    EXPECT_EQ(pastedRadio.RSSI, 40);
    EXPECT_EQ(pastedRadio.Node_Pri, 9);  // a wireless node keeps the copy's addresses
    EXPECT_EQ(w.pastedNodeLabel(radio), "wM-Bus Node - Address 0x9999 - Water");

    // Without a radio every copy pastes as a wired node.
    EXPECT_EQ(NewIdEntries::forNode(radio, 2).Form_Type, 1);
}

// A new node's page starts from what the document gives a node element without attributes.
TEST(Panels, NewNodeStartsFromTheDocumentDefaults) {
    for (const int type : {7, 2, 4}) {
        const auto p = NodePanel::defaults(type);
        EXPECT_TRUE(p.Enable) << type;
        EXPECT_EQ(p.MBus_Type, 1) << type;  // wired
        EXPECT_EQ(p.Node_ID_Type, 0) << type;
        EXPECT_EQ(p.Node_Pri, "1");
        EXPECT_EQ(p.Node_Sec, "1");
        for (const auto* field :
             {&p.Node_State, &p.Ident_Num, &p.Manufacturer_Spec, &p.MSD_Length, &p.MSD_Offset, &p.Access_Number,
              &p.wMBus_NodeState, &p.wMBus_Ident, &p.wMBus_RSSI, &p.wMBus_Access_Number})
            EXPECT_EQ(*field, "0") << type;
        EXPECT_EQ(p.Cut_After, 0);
        EXPECT_EQ(p.wMBus_ManID, "");
        EXPECT_FALSE(p.wMBus_En_Key);

        const auto read = parseNetworkDocument("<M-Bus_Network><Nodo/></M-Bus_Network>", type);
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(p.toNode(type), read.nodes.at(0)) << type;
    }
}
