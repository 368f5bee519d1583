#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "common/AtomicFile.h"
#include "image/ImageBuildError.h"
#include "image/ImageBuilder.h"
#include "image/ProjectDocuments.h"
#include "network/NetworkDocument.h"
#include "network/NetworkModel.h"
#include "network/NetworkTestSupport.h"

using namespace cardenor;
using cardenor::test::networkData;
using cardenor::test::readFile;

namespace {

std::string withoutDocument(std::string text, const std::string& piece) {
    const auto at = text.find(piece);
    if (at != std::string::npos) text.erase(at, piece.size());
    return text;
}

// Whether Update Device of a type-7 build with the wired port present compiles the document.
bool compiles(const std::string& mbus) {
    const std::string parGen =
        "<GeneralParameter><Sel_Dev_MBus_Present>1</Sel_Dev_MBus_Present><IP_1>1</IP_1><IP_2>1</IP_2>"
        "<IP_3>1</IP_3><IP_4>1</IP_4><SM_1>1</SM_1><SM_2>1</SM_2><SM_3>1</SM_3><SM_4>1</SM_4><GA_1>1</GA_1>"
        "<GA_2>1</GA_2><GA_3>1</GA_3><GA_4>1</GA_4><Gat_Enable>0</Gat_Enable><TCP_Port>502</TCP_Port>"
        "<Meter_Baud>3</Meter_Baud><Meter_Par>1</Meter_Par><Meter_Req_Delay>100</Meter_Req_Delay></GeneralParameter>";
    try {
        image::ProjectDocuments docs;
        docs.loadText(parGen, mbus);
        image::ImageBuilder(7, 0).Build_Images(docs);
        return true;
    } catch (const image::ImageBuildError& e) {
        ADD_FAILURE() << e.what();
        return false;
    }
}

}  // namespace

TEST(NetworkDocumentWrite, Type2NodeIsWrittenExactlyAsOneLine) {
    TNodo node;
    node.Enable = 1;
    node.Description = "Heat meter";
    node.Node_Pri = 5;
    node.Node_Sec = 1;
    node.Node_State = 1;
    node.Ident_Num = 2;
    node.MSD_Length = 1;
    node.MBus_Type = 1;
    TVariabile energy;
    energy.Enable = true;
    energy.Description = "Energy";
    energy.Dimension = 2;
    energy.Modbus_Register = 10;
    energy.TP_Mod_Year = 1;
    energy.Position = 1;
    node.Var_List.push_back(energy);
    EXPECT_EQ(networkDocumentText({node}, 2), readFile(networkData("type2-one-node.xml")));
}

TEST(NetworkDocumentWrite, EmptyNetworkIsTheRootAndTheVersionComment) {
    EXPECT_EQ(networkDocumentText({}, 7), "<M-Bus_Network/><!--SW_VERSION = 1.523-->");
    EXPECT_EQ(networkDocumentText({}, 1001), "<M-Bus_Network/><!--SW_VERSION = 2.407-->");
    EXPECT_EQ(networkDocumentText({}, 4), "<M-Bus_Network/><!--SW_VERSION = 3.000-->");
}

TEST(NetworkDocumentRoundTrip, Type7WiredAndWirelessAttributeByAttribute) {
    const auto bytes = readFile(networkData("type7-mixed.xml"));
    const auto read = parseNetworkDocument(bytes, 7);
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.nodes.size(), 2u);

    const auto& wired = read.nodes[0];
    EXPECT_EQ(wired.Enable, 1);
    EXPECT_EQ(wired.Description, "Heat \"north\" & co");
    EXPECT_EQ(wired.Node_Pri, 12);
    EXPECT_EQ(wired.Node_Sec, 12345678);
    EXPECT_EQ(wired.Send_SNK, 1);
    EXPECT_EQ(wired.Reset_App, 1);
    EXPECT_EQ(wired.Node_State, 100);
    EXPECT_EQ(wired.Ident_Num, 101);
    EXPECT_EQ(wired.BCDtoINT_IN, 1);
    EXPECT_EQ(wired.Swap_Ident, 1);
    EXPECT_EQ(wired.Node_ID_Type, 1);
    EXPECT_EQ(wired.Var_List_Type, 1);
    EXPECT_EQ(wired.Cut_After, 249);
    EXPECT_EQ(wired.Manufacturer_Spec, 300);
    EXPECT_EQ(wired.MSD_Length, 200);
    EXPECT_EQ(wired.MSD_Offset, 41);
    EXPECT_EQ(wired.Access_Number, 102);
    EXPECT_EQ(wired.MBus_Type, 1);
    EXPECT_FALSE(isWirelessNode(wired, 7));
    EXPECT_EQ(nodeLabel(wired, 7), "ID 12345678 - Heat \"north\" & co");
    ASSERT_EQ(wired.Var_List.size(), 2u);

    const auto& time = wired.Var_List[0];
    EXPECT_TRUE(time.Enable);
    EXPECT_EQ(time.Description, "Time");
    EXPECT_EQ(time.Type_Of_Data, 20);
    EXPECT_EQ(time.Function_Field, 3);
    EXPECT_EQ(time.Dimension, 7);
    EXPECT_EQ(time.Unita, 10);
    EXPECT_EQ(time.Modbus_Register, 110);
    EXPECT_EQ(time.Modbus_Scale, 111);
    EXPECT_EQ(time.Storage_Number, 4294967295u);
    EXPECT_EQ(time.Tariff, 1048575);
    EXPECT_EQ(time.VIFE, 255);
    EXPECT_TRUE(time.BCDtoINT);
    EXPECT_EQ(time.VIF_ASCII, "kWh");
    EXPECT_EQ(time.Length, 191);
    EXPECT_TRUE(time.Conv_Float);
    EXPECT_TRUE(time.Force_Int32);
    EXPECT_TRUE(time.TP_Mod_Regs);
    EXPECT_EQ(time.TP_Mod_Year, 200);
    EXPECT_EQ(time.Position, 512);
    EXPECT_EQ(time.Post_Operation, 18);
    EXPECT_EQ(variableLabel(time), "VAR - Time");

    const auto& spare = wired.Var_List[1];
    EXPECT_FALSE(spare.Enable);
    EXPECT_EQ(spare.VIF_ASCII, "m³/h");
    EXPECT_EQ(spare.VIFE, 151);
    EXPECT_EQ(spare.Post_Operation, 16);

    const auto& radio = read.nodes[1];
    EXPECT_EQ(radio.Enable, 0);
    EXPECT_EQ(radio.MBus_Type, 0);
    EXPECT_TRUE(isWirelessNode(radio, 7));
    EXPECT_EQ(radio.wMBus_ManID, "0x2C2D");
    EXPECT_EQ(radio.wMBus_Add, "-2147483000");
    EXPECT_EQ(radio.wMBus_Ver, "$1B");
    EXPECT_EQ(radio.wMBus_DevType, "7");
    EXPECT_EQ(radio.wMBus_En_Key, 1);
    EXPECT_EQ(radio.wMBus_Key[0], "0x01");
    EXPECT_EQ(radio.wMBus_Key[9], "10");
    EXPECT_EQ(radio.wMBus_Key[15], "$FF");
    EXPECT_EQ(radio.RSSI, 132);
    EXPECT_EQ(radio.Access_Number, 133);
    EXPECT_EQ(nodeLabel(radio, 7), "wM-Bus Node - Address -2147483000 - Water radio");

    // Written back byte for byte: every attribute in its order, texts unchanged, VIFE 255 kept.
    EXPECT_EQ(networkDocumentText(read.nodes, 7), bytes);
}

TEST(NetworkDocumentRoundTrip, Type2WiredOnlyNetwork) {
    const auto bytes = readFile(networkData("type2-one-node.xml"));
    const auto read = parseNetworkDocument(bytes, 2);
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.nodes.size(), 1u);
    EXPECT_EQ(read.nodes[0].Node_Pri, 5);
    EXPECT_EQ(read.nodes[0].MBus_Type, 1);
    EXPECT_EQ(nodeLabel(read.nodes[0], 2), "ID 5 - Heat meter");
    EXPECT_EQ(networkDocumentText(read.nodes, 2), bytes);
}

TEST(NetworkDocumentRoundTrip, Type7DocumentOpenedByAWiredModelKeepsWiredDataOnly) {
    const auto read = parseNetworkDocument(readFile(networkData("type7-mixed.xml")), 3);
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.nodes.size(), 2u);
    // The wireless node becomes a wired node with its stored primary address.
    EXPECT_EQ(read.nodes[1].MBus_Type, 1);
    EXPECT_EQ(read.nodes[1].wMBus_Add, "");
    EXPECT_EQ(read.nodes[1].RSSI, 0);
    EXPECT_EQ(nodeLabel(read.nodes[1], 3), "ID 1 - Water radio");
    const auto text = networkDocumentText(read.nodes, 3);
    for (const char* attribute : {"MBus_Type", "wMBus_", "RSSI"})
        EXPECT_EQ(text.find(attribute), std::string::npos) << attribute;
    EXPECT_NE(text.find("<!--SW_VERSION = 2.012-->"), std::string::npos);
    EXPECT_NE(text.find("Access_Number=\"133\""), std::string::npos);
}

TEST(NetworkDocumentRead, LegacyAddressAndUnknownAttributesOfAScan) {
    const auto read = parseNetworkDocument(readFile(networkData("scan-generated.xml")), 7);
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.nodes.size(), 1u);
    const auto& node = read.nodes[0];
    EXPECT_EQ(node.Node_Sec, 7);  // ID with Node_ID_Type 1, whatever ID_Primary and ID_Secondary say
    EXPECT_EQ(node.Node_Pri, 1);
    ASSERT_EQ(node.Var_List.size(), 1u);
    EXPECT_EQ(node.Var_List[0].Position, 1);  // defaults of the missing attributes
    EXPECT_EQ(node.Var_List[0].Unita, 0);
    const auto text = networkDocumentText(read.nodes, 7);
    EXPECT_NE(text.find("ID_Primary=\"1\" ID_Secondary=\"7\""), std::string::npos);
    for (const char* gone :
         {" ID=", "Secondary_address", "NS_VarType", "IN_VarType", "BACnet_EngUnits", "BACnet_DataType", "SWAP="})
        EXPECT_EQ(text.find(gone), std::string::npos) << gone;
}

TEST(NetworkDocumentRead, LegacyPrimaryAddress) {
    const auto read = parseNetworkDocument(
        R"(<M-Bus_Network><Nodo ID="$0F" Node_ID_Type="0" ID_Primary="3" ID_Secondary="4" Descrizione="A"/></M-Bus_Network>)",
        2);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.nodes[0].Node_Pri, 15);
    EXPECT_EQ(read.nodes[0].Node_Sec, 1);
}

TEST(NetworkDocumentRead, GarbageNumbersTakeTheirDefaults) {
    const auto read = parseNetworkDocument(readFile(networkData("garbage-numbers.xml")), 7);
    ASSERT_TRUE(read.ok()) << read.error;
    const auto& n = read.nodes.at(0);
    EXPECT_EQ(n.Enable, 1);      // "yes"
    EXPECT_EQ(n.Node_Pri, 1);    // "five"
    EXPECT_EQ(n.Node_Sec, 1);    // " 7 ": a trailing blank is not a number
    EXPECT_EQ(n.Send_SNK, 0);    // empty
    EXPECT_EQ(n.Node_State, 0);  // "0x"
    EXPECT_EQ(n.Ident_Num, 0);   // "12a"
    EXPECT_EQ(n.Cut_After, 0);   // "-"
    EXPECT_EQ(n.MBus_Type, 1);   // "x": a wired node
    EXPECT_EQ(n.wMBus_En_Key, 0);
    EXPECT_EQ(n.RSSI, 0);  // "1e3"
    const auto& v = n.Var_List.at(0);
    EXPECT_FALSE(v.Enable);  // "true"
    EXPECT_EQ(v.Modbus_Scale, 0);
    EXPECT_EQ(v.Storage_Number, 4294967295u);  // "-1" read as a 64-bit number, low 32 bits
    EXPECT_EQ(v.Tariff, 0);                    // beyond 32 bits
    EXPECT_EQ(v.VIFE, 0);                      // 256 keeps its low 8 bits
    EXPECT_EQ(v.Length, 0);
    EXPECT_EQ(v.TP_Mod_Year, 0);
    EXPECT_EQ(v.Position, 70000 % 65536);  // low 16 bits
    EXPECT_EQ(v.Post_Operation, 0);
}

TEST(NetworkDocumentRead, OnlyTheExactTextOneIsAVariableFlag) {
    struct Case {
        const char* text;
        bool enabled;
    } const cases[] = {{"1", true}, {"true", false}, {"01", false}, {" 1", false}, {"", false}};
    for (const auto& c : cases) {
        const std::string doc = std::string(R"(<M-Bus_Network><Nodo Descrizione="N"><Variabile Enable=")") + c.text +
                                R"(" Desc="V" Type="0" Fun_Field="0" Dim="0" ModReg="1" BCDtoINT=")" + c.text +
                                R"("/></Nodo></M-Bus_Network>)";
        const auto read = parseNetworkDocument(doc, 7);
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read.nodes[0].Var_List[0].Enable, c.enabled) << c.text;
        EXPECT_EQ(read.nodes[0].Var_List[0].BCDtoINT, c.enabled) << c.text;
    }
    // A node without Node_Enable is enabled; MBus_Type missing means wired.
    const auto read = parseNetworkDocument(R"(<M-Bus_Network><Nodo Descrizione="N"/></M-Bus_Network>)", 7);
    EXPECT_EQ(read.nodes.at(0).Enable, 1);
    EXPECT_EQ(read.nodes.at(0).MBus_Type, 1);
}

TEST(NetworkDocumentRead, MissingRequiredNumberNamesTheNodeAndLoadsNothing) {
    const std::string good = R"(<Nodo Descrizione="First"/>)";
    const std::string fullVar = R"(Enable="1" Desc="Energy" Type="0" Fun_Field="0" Dim="2" ModReg="10")";
    struct Case {
        const char* drop;      // attribute removed from the second node's variable
        const char* expected;  // text the error must contain
    } const cases[] = {
        {R"( Type="0")", "\"Type\" is missing or not a number (Type of Data)"},
        {R"( Fun_Field="0")", "\"Fun_Field\" is missing or not a number (Function Field)"},
        {R"( Dim="2")", "\"Dim\" is missing or not a number (Dimension (bit))"},
        {R"( ModReg="10")", "\"ModReg\" is missing or not a number (Modbus Register)"},
    };
    for (const auto& c : cases) {
        const std::string doc = "<M-Bus_Network>" + good + R"(<Nodo Descrizione="Boiler"><Variabile )" +
                                withoutDocument(fullVar, c.drop) + "/></Nodo></M-Bus_Network>";
        const auto read = parseNetworkDocument(doc, 7);
        EXPECT_FALSE(read.ok()) << c.drop;
        EXPECT_TRUE(read.nodes.empty()) << "half-loaded without " << c.drop;
        EXPECT_NE(read.error.find("node 2 (\"Boiler\"), variable 1 (\"Energy\")"), std::string::npos) << read.error;
        EXPECT_NE(read.error.find(c.expected), std::string::npos) << read.error;
        EXPECT_NE(read.error.find("every enabled variable of an enabled node needs it"), std::string::npos)
            << read.error;
    }
}

// What the image compiler skips, the editor reads too: a variable it does not compile needs
// no numbers, and a node or variable needs no description.
TEST(NetworkDocumentRead, IncompleteElementsTheConverterDoesNotReadAreTolerated) {
    struct Case {
        const char* name;
        const char* doc;
        std::size_t variables;
    } const cases[] = {
        {"disabled variable without numbers",
         R"(<M-Bus_Network><Nodo Descrizione="N"><Variabile Enable="0" Desc="spare"/></Nodo></M-Bus_Network>)", 1},
        {"variable without Enable",
         R"(<M-Bus_Network><Nodo Descrizione="N"><Variabile Desc="spare" ModReg="x"/></Nodo></M-Bus_Network>)", 1},
        {"enabled variable of a disabled node",
         R"(<M-Bus_Network><Nodo Node_Enable="0" Descrizione="N"><Variabile Enable="1"/></Nodo></M-Bus_Network>)", 1},
        {"Node_Enable whose low byte is 1",
         R"(<M-Bus_Network><Nodo Node_Enable="257" Descrizione="N"><Variabile Enable="1"/></Nodo></M-Bus_Network>)", 1},
        {"node and variable without descriptions",
         R"(<M-Bus_Network><Nodo><Variabile Enable="1" Type="0" Fun_Field="0" Dim="2" ModReg="10" ModScale="0"/></Nodo></M-Bus_Network>)",
         1},
        {"unknown element under a node",
         R"(<M-Bus_Network><Nodo Descrizione="N"><Note text="checked 2024"/></Nodo></M-Bus_Network>)", 1},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(compiles(c.doc)) << c.name;
        const auto read = parseNetworkDocument(c.doc, 7);
        ASSERT_TRUE(read.ok()) << c.name << ": " << read.error;
        ASSERT_EQ(read.nodes.size(), 1u) << c.name;
        EXPECT_EQ(read.nodes[0].Var_List.size(), c.variables) << c.name;
        // What was read is written back and reads the same.
        const auto again = parseNetworkDocument(networkDocumentText(read.nodes, 7), 7);
        ASSERT_TRUE(again.ok()) << c.name << ": " << again.error;
        EXPECT_EQ(again.nodes, read.nodes) << c.name;
    }
    const auto read = parseNetworkDocument(
        R"(<M-Bus_Network><Nodo Node_Enable="0" Descrizione="N"><Variabile Enable="1" Desc="V" Type="x"/></Nodo></M-Bus_Network>)",
        7);
    ASSERT_TRUE(read.ok()) << read.error;
    const auto& v = read.nodes.at(0).Var_List.at(0);
    EXPECT_EQ(v.Type_Of_Data, 0);  // the document's default for what cannot be read
    EXPECT_EQ(v.Modbus_Register, 0);
    EXPECT_EQ(v.Position, 1);
    EXPECT_EQ(read.nodes[0].Node_Pri, 1);
}

TEST(NetworkDocumentRead, CommentsInstructionsAndTextBetweenElementsAreSkipped) {
    const std::string doc =
        "<M-Bus_Network><!-- plant room --><Nodo Descrizione=\"A\"><!-- meter 1 --><Variabile Enable=\"1\" "
        "Desc=\"E\" Type=\"0\" Fun_Field=\"0\" Dim=\"2\" ModReg=\"10\" ModScale=\"0\"/><?note x?>loose text<Variabile "
        "Enable=\"0\" Desc=\"F\"/></Nodo>stray<Nodo Descrizione=\"B\"/></M-Bus_Network>";
    EXPECT_TRUE(compiles(doc));
    const auto read = parseNetworkDocument(doc, 7);
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.nodes.size(), 2u);
    ASSERT_EQ(read.nodes[0].Var_List.size(), 2u);
    EXPECT_EQ(read.nodes[0].Var_List[0].Description, "E");
    EXPECT_EQ(read.nodes[0].Var_List[1].Description, "F");
    EXPECT_EQ(read.nodes[1].Description, "B");
}

TEST(NetworkDocumentRead, RepeatedAttributeKeepsItsFirstValueAndOrderDoesNotMatter) {
    const auto read = parseNetworkDocument(
        R"(<M-Bus_Network><Nodo Node_State="7" Descrizione="A" ID_Secondary="9" Node_ID_Type="1" Node_State="8">)"
        R"(<Variabile ModReg="40" Dim="1" Fun_Field="2" Type="3" Desc="V" Enable="1" Position="5"/></Nodo></M-Bus_Network>)",
        7);
    ASSERT_TRUE(read.ok()) << read.error;
    const auto& n = read.nodes.at(0);
    EXPECT_EQ(n.Node_State, 7);
    EXPECT_EQ(n.Node_Sec, 9);
    EXPECT_EQ(n.Node_ID_Type, 1);
    const auto& v = n.Var_List.at(0);
    EXPECT_EQ(v.Modbus_Register, 40);
    EXPECT_EQ(v.Dimension, 1);
    EXPECT_EQ(v.Function_Field, 2);
    EXPECT_EQ(v.Type_Of_Data, 3);
    EXPECT_EQ(v.Position, 5);
}

TEST(NetworkDocumentRead, LegacyAddressReadWhateverItsPlaceAmongTheAttributes) {
    // "ID" before "Node_ID_Type": the kind is known only at the end of the element.
    const auto read = parseNetworkDocument(
        R"(<M-Bus_Network><Nodo ID="7" ID_Primary="3" Descrizione="A" Node_ID_Type="1"/></M-Bus_Network>)", 7);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.nodes[0].Node_Sec, 7);
    EXPECT_EQ(read.nodes[0].Node_Pri, 1);
}

TEST(NetworkDocumentRead, LongValuesAreQuotedShortInMessages) {
    const std::string longName(100000, 'n');
    const auto read = parseNetworkDocument("<M-Bus_Network><Nodo Descrizione=\"" + longName +
                                               "\"><Variabile Enable=\"1\" Desc=\"V\"/></Nodo></M-Bus_Network>",
                                           7);
    ASSERT_FALSE(read.ok());
    EXPECT_LT(read.error.size(), 300u) << read.error.size();
    EXPECT_NE(read.error.find("(100000 characters)"), std::string::npos) << read.error;
}

TEST(NetworkDocumentRead, FilesThatCannotBeRead) {
    const auto read = ReadNetworkDocument(networkData("bad-modreg.xml"), 7);
    EXPECT_TRUE(read.nodes.empty());
    EXPECT_NE(read.error.find("Cannot read bad-modreg.xml: "), std::string::npos) << read.error;
    EXPECT_NE(read.error.find("node 1 (\"Boiler\"), variable 1 (\"Energy\"): the attribute \"ModReg\""),
              std::string::npos)
        << read.error;

    // Without a description the node is still read (the compiler needs none).
    const auto tolerated = ReadNetworkDocument(networkData("missing-descrizione.xml"), 7);
    ASSERT_TRUE(tolerated.ok()) << tolerated.error;
    EXPECT_EQ(tolerated.nodes.at(0).Description, "");
    EXPECT_EQ(tolerated.nodes.at(0).Node_Pri, 5);
}

TEST(NetworkDocumentRead, FolderOrSpecialFileWhereTheDocumentBelongs) {
    namespace fs = std::filesystem;
    const auto dir = fs::temp_directory_path() / ("cardenor-network-kind-" + std::to_string(::getpid()));
    fs::create_directories(dir / "M_Bus.xml");
    const auto folder = ReadNetworkDocument(dir / "M_Bus.xml", 7);
    EXPECT_EQ(folder.error, "Cannot read M_Bus.xml: it is a folder, not a file");
    const auto fifo = dir / "pipe.xml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A pipe is never opened: the read answers at once instead of waiting for a writer.
    const auto special = ReadNetworkDocument(fifo, 7);
    EXPECT_NE(special.error.find("not a regular file"), std::string::npos) << special.error;
    EXPECT_TRUE(special.nodes.empty());
    fs::remove_all(dir);
}

TEST(NetworkDocumentRead, BrokenDocuments) {
    struct Case {
        const char* doc;
        const char* expected;
    } const cases[] = {
        {"", "well-formed"},
        {"<M-Bus_Network><Nodo Descrizione=\"A\">", "well-formed"},
        {"not xml at all", "well-formed"},
        {"<!-- only a comment -->", "no document element"},
        // The position is given as an editor shows it: line and column.
        {"<M-Bus_Network>\r\n  <Nodo Descrizione=\"A\">\n  </Nod>\n</M-Bus_Network>",
         "not a well-formed XML document: start-end tags mismatch at line 3, column"},
        {"<M-Bus_Network><Nodo Descrizione=\"A\" Descrizione></M-Bus_Network>", "at line 1, column"},
    };
    for (const auto& c : cases) {
        const auto read = parseNetworkDocument(c.doc, 7);
        EXPECT_FALSE(read.ok()) << c.doc;
        EXPECT_TRUE(read.nodes.empty()) << c.doc;
        EXPECT_NE(read.error.find(c.expected), std::string::npos) << c.doc << " -> " << read.error;
    }
}

TEST(NetworkDocumentRead, RootIsTheFirstElementWhateverItsName) {
    const auto read = parseNetworkDocument(
        "<?xml version=\"1.0\"?><!-- c --><Other>\n  <X Descrizione=\"A\"/>\n  <Y Descrizione=\"B\"/>\n</Other>", 2);
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.nodes.size(), 2u);
    EXPECT_EQ(read.nodes[1].Description, "B");
}

TEST(NetworkDocumentFile, MissingFileIsAnEmptyNetworkAndWriteReplacesAtomically) {
    namespace fs = std::filesystem;
    const auto dir = fs::temp_directory_path() / ("cardenor-network-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto file = dir / "M_Bus.xml";

    const auto none = ReadNetworkDocument(file, 7);
    EXPECT_TRUE(none.ok());
    EXPECT_TRUE(none.nodes.empty());

    std::vector<TNodo> nodes{test::makeWired("Line\n\t<A> & \"B\" ü", 3)};
    nodes[0].Var_List.push_back(test::makeVar("x\ty", 40, 41, 300));
    EXPECT_EQ(WriteNetworkDocument(file, nodes, 7), "");
    const auto back = ReadNetworkDocument(file, 7);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.nodes, nodes);

    // A write that fails half-way keeps the previous document.
    const auto before = readFile(file);
    setAtomicWriteFailureAfterForTesting(10);
    EXPECT_NE(WriteNetworkDocument(file, {}, 7), "");
    setAtomicWriteFailureAfterForTesting(-1);
    EXPECT_EQ(readFile(file), before);
    fs::remove_all(dir);
}
