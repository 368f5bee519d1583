// ParGen.xml: writing order, defaults, reading with per-element fallbacks.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/AtomicFile.h"
#include "params/ParGenDocument.h"
#include "params/ParGenPrint.h"

namespace fs = std::filesystem;
using cardenor::ParGenDocument;
using cardenor::ParGenFields;

namespace {

const int kAllTypes[] = {1, 1001, 2, 3, 4, 5, 6, 7, 1007};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path dataDir() { return fs::path(CARDENOR_TEST_DATA_DIR) / "params"; }

fs::path goldenDefaults(int type) { return dataDir() / "defaults" / ("ParGen_type" + std::to_string(type) + ".xml"); }

// Compares with a golden file; on a difference, writes <golden>.new and names the first offset.
void expectGolden(const std::string& actual, const fs::path& golden) {
    const std::string expected = readAll(golden);
    if (actual == expected) return;
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    std::ofstream(golden.string() + ".new", std::ios::binary) << actual;
    ADD_FAILURE() << golden << " differs at byte " << at << " (wrote " << golden.string() << ".new)\n"
                  << "expected: " << expected.substr(at, 60) << "\nactual:   " << actual.substr(at, 60);
}

// The element names of each type in writing order, written out independently of the writer.
std::vector<std::string> specOrder(int type) {
    const std::vector<std::string> eth = {"IP_1", "IP_2", "IP_3", "IP_4", "SM_1", "SM_2",      "SM_3",
                                          "SM_4", "GA_1", "GA_2", "GA_3", "GA_4", "Gat_Enable"};
    const std::vector<std::string> mod = {"Mod_Ser", "Mod_Baud", "Mod_Par", "Mod_Id", "Mod_StopBit", "Mod_Protocol"};
    const std::vector<std::string> mb = {"Meter_Baud", "Meter_Par", "Meter_Req_Type", "Meter_Req_Delay", "Node_State"};
    std::vector<std::string> out;
    auto add = [&](const std::vector<std::string>& v) { out.insert(out.end(), v.begin(), v.end()); };
    switch (type) {
        case 1:
        case 1001:
            add({"Sel_Dev", "Eth_Conn_DHCP_Cable"});
            add(eth);
            add({"TCP_Port", "TCP_Conn_TimeOut", "Reset_24H"});
            add(mb);
            add({"Enable_Use_Fix_C_Field", "Use_Fix_C_Field_Value", "Reply_Exception_Until_First_Read",
                 "MBus_Convert_Float_Option_Words_Order", "Meter_Extention_TimeOut"});
            break;
        case 2:
        case 3:
        case 4:
        case 5:
            if (type == 2 || type == 3) add({"Sel_Dev", "Sel_Dev_MBus_Present"});
            add(mod);
            add(mb);
            if (type == 2)
                add({"Enable_Use_Fix_C_Field", "Use_Fix_C_Field_Value", "MBus_Convert_Float_Option_Words_Order",
                     "Meter_Extention_TimeOut"});
            if (type == 4) add({"MBUS_Ser"});
            if (type == 2 || type == 3) {
                add(eth);
                add({"Reset_24H"});
            }
            break;
        case 6:
            add({"Sel_Dev_MBus_Present", "Mod_Ser", "Mod_Baud", "Mod_Par", "Mod_Id", "Mod_StopBit", "wMBus_Mode",
                 "wMBus_Radio_Channel", "MBus_Convert_Float_Option_Words_Order", "Meter_Extention_TimeOut"});
            add(mb);
            add(eth);
            add({"Reset_24H"});
            break;
        case 7:
        case 1007:
            add({"Sel_Dev_MBus_Present"});
            add(eth);
            add({"TCP_Port", "TCP_Conn_TimeOut", "Reset_24H", "wMBus_Mode", "wMBus_Radio_Channel",
                 "MBus_Convert_Float_Option_Words_Order", "Meter_Extention_TimeOut"});
            add(mb);
            break;
    }
    return out;
}

struct ParGenDocumentTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("cardenor-pargen-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override {
        cardenor::setAtomicWriteFailureAfterForTesting(-1);
        fs::remove_all(dir);
    }
    fs::path write(const std::string& bytes) {
        const auto file = dir / "ParGen.xml";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        return file;
    }
};

}  // namespace

TEST(ParGenWriting, ElementsOfEveryTypeInThePartsOrder) {
    for (const int type : kAllTypes) {
        std::vector<std::string> names;
        for (const auto& [name, text] : cardenor::parGenElements(cardenor::parGenDefaults(type), type))
            names.push_back(name);
        EXPECT_EQ(names, specOrder(type)) << "type " << type;
    }
}

TEST(ParGenWriting, DefaultDocumentsMatchGoldenFiles) {
    for (const int type : kAllTypes) {
        SCOPED_TRACE("type " + std::to_string(type));
        expectGolden(cardenor::parGenToXml(cardenor::parGenDefaults(type), type), goldenDefaults(type));
    }
}

TEST(ParGenWriting, Type7DefaultDocumentByteForByte) {
    // The type-7 default document, root first, then the comment.
    const std::string expected =
        "<GeneralParameter><Sel_Dev_MBus_Present>0</Sel_Dev_MBus_Present><IP_1>192</IP_1><IP_2>168</IP_2>"
        "<IP_3>0</IP_3><IP_4>10</IP_4><SM_1>255</SM_1><SM_2>255</SM_2><SM_3>255</SM_3><SM_4>0</SM_4>"
        "<GA_1>192</GA_1><GA_2>168</GA_2><GA_3>0</GA_3><GA_4>1</GA_4><Gat_Enable>0</Gat_Enable>"
        "<TCP_Port>502</TCP_Port><TCP_Conn_TimeOut>2</TCP_Conn_TimeOut><Reset_24H>0</Reset_24H>"
        "<wMBus_Mode>0</wMBus_Mode><wMBus_Radio_Channel>0</wMBus_Radio_Channel>"
        "<MBus_Convert_Float_Option_Words_Order>0</MBus_Convert_Float_Option_Words_Order>"
        "<Meter_Extention_TimeOut>0</Meter_Extention_TimeOut><Meter_Baud>3</Meter_Baud><Meter_Par>1</Meter_Par>"
        "<Meter_Req_Type>0</Meter_Req_Type><Meter_Req_Delay>100</Meter_Req_Delay><Node_State>0xFF</Node_State>"
        "</GeneralParameter><!--SW_VERSION = 1.523-->";
    EXPECT_EQ(cardenor::parGenToXml(cardenor::parGenDefaults(7), 7), expected);
}

TEST(ParGenWriting, NoDeclarationAndVersionCommentPerType) {
    const std::pair<int, const char*> versions[] = {{1, "2.407"}, {1001, "2.407"}, {2, "3.215"},
                                                    {3, "2.012"}, {4, "3.000"},    {5, "3.000"},
                                                    {6, "1.522"}, {7, "1.523"},    {1007, "1.523"}};
    for (const auto& [type, version] : versions) {
        const auto xml = cardenor::parGenToXml(cardenor::parGenDefaults(type), type);
        EXPECT_EQ(xml.rfind("<GeneralParameter>", 0), 0u) << type;
        EXPECT_NE(xml.find(std::string("</GeneralParameter><!--SW_VERSION = ") + version + "-->"), std::string::npos)
            << type;
        EXPECT_EQ(xml.find('\n'), std::string::npos) << type;
    }
}

TEST(ParGenWriting, FixedValuesWhateverTheFieldsHold) {
    ParGenFields f;
    f.Mod_Ser = 0;
    f.Sel_Dev_MBus_Present = 0;
    f.Meter_Polls = cardenor::kPollsOnRequest;
    auto text = [&](int type, const std::string& name) {
        for (const auto& [n, t] : cardenor::parGenElements(f, type))
            if (n == name) return t;
        return std::string("<absent>");
    };
    EXPECT_EQ(text(5, "Mod_Ser"), "1");
    EXPECT_EQ(text(4, "Mod_Ser"), "0");
    EXPECT_EQ(text(2, "Sel_Dev_MBus_Present"), "1");
    EXPECT_EQ(text(3, "Sel_Dev_MBus_Present"), "1");
    EXPECT_EQ(text(6, "Sel_Dev_MBus_Present"), "0");
    for (const int type : {6, 7, 1007}) EXPECT_EQ(text(type, "Meter_Req_Type"), "0") << type;
}

TEST(ParGenWriting, MeterReqTypeRulesPerType) {
    using cardenor::meterReqTypeText;
    for (const int type : {1, 1001, 2, 3, 4, 5}) EXPECT_EQ(meterReqTypeText(0, type), "1") << type;
    for (const int type : {2, 3}) {
        EXPECT_EQ(meterReqTypeText(1, type), "0");
        EXPECT_EQ(meterReqTypeText(2, type), "2");
        EXPECT_EQ(meterReqTypeText(-1, type), "2");  // type 2's empty choice after a passive text
    }
    for (const int type : {1, 1001, 4, 5}) {
        EXPECT_EQ(meterReqTypeText(1, type), "0");
        EXPECT_EQ(meterReqTypeText(-1, type), "0");
    }
    for (const int type : {6, 7, 1007}) EXPECT_EQ(meterReqTypeText(0, type), "0");
}

TEST(ParGenWriting, NumbersAreWrittenAsTyped) {
    ParGenFields f = cardenor::parGenDefaults(7);
    f.TCP_Port = " +0x1F6";
    f.Node_State = "";
    f.IP_1 = "a<b&c";
    const auto doc = ParGenDocument::parse(cardenor::parGenToXml(f, 7));
    EXPECT_EQ(doc.text("TCP_Port"), " +0x1F6");
    EXPECT_EQ(doc.text("Node_State"), "");
    EXPECT_EQ(doc.text("IP_1"), "a<b&c");
}

TEST_F(ParGenDocumentTest, RoundTripOfDefaultsForEveryType) {
    for (const int type : kAllTypes) {
        const auto file = dir / ("ParGen" + std::to_string(type) + ".xml");
        ASSERT_EQ(cardenor::saveParGen(file, cardenor::parGenDefaults(type), type), "");
        EXPECT_EQ(readAll(file), readAll(goldenDefaults(type))) << type;
        const auto doc = ParGenDocument::load(file);
        ASSERT_TRUE(doc.exists());
        EXPECT_EQ(doc.fields(type), cardenor::parGenDefaults(type)) << type;
    }
}

TEST_F(ParGenDocumentTest, RoundTripOfEditedValuesForEveryType) {
    for (const int type : kAllTypes) {
        ParGenFields f = cardenor::parGenDefaults(type);
        f.Sel_Dev = 1;
        f.Sel_Dev_MBus_Present = 1;
        f.Eth_Conn_DHCP_Cable = true;
        f.IP_1 = "10";
        f.SM_4 = "128";
        f.GA_4 = "254";
        f.Gat_Enable = true;
        f.TCP_Port = "1502";
        f.TCP_Conn_TimeOut = "1440";
        f.Reset_24H = true;
        f.Meter_Baud = 7;
        f.Meter_Par = 2;
        f.Meter_Polls = cardenor::pollsFixedCyclic(type) ? cardenor::kPollsCyclic : (type == 3 ? 2 : 1);
        f.Meter_Req_Delay = "0x10";
        f.Node_State = "7";
        f.Enable_Use_Fix_C_Field = true;
        f.Use_Fix_C_Field_Value = 1;
        f.Reply_Exception_Until_First_Read = true;
        f.MBus_Convert_Float_Option_Words_Order = 1;
        f.Meter_Extention_TimeOut = "5000";
        f.MBUS_Ser = 0;
        f.Mod_Ser = type == 5 ? 1 : 0;
        f.Mod_Baud = 2;
        f.Mod_Par = 1;
        f.Mod_Id = "247";
        f.Mod_StopBit = 1;
        f.Mod_Protocol = 4;
        f.wMBus_Mode = 4;
        f.wMBus_Radio_Channel = 8;
        const auto file = dir / "ParGen.xml";
        ASSERT_EQ(cardenor::saveParGen(file, f, type), "");
        const auto back = ParGenDocument::load(file).fields(type);
        // Only the elements of the type come back; the rest keep their defaults.
        const auto written = cardenor::parGenElements(f, type);
        EXPECT_EQ(cardenor::parGenElements(back, type), written) << type;
    }
}

TEST_F(ParGenDocumentTest, MissingFileGivesDefaults) {
    const auto doc = ParGenDocument::load(dir / "nothing-here.xml");
    EXPECT_FALSE(doc.exists());
    for (const int type : kAllTypes) EXPECT_EQ(doc.fields(type), cardenor::parGenDefaults(type));
    EXPECT_EQ(cardenor::parGenDefaults(7).Meter_Polls, cardenor::kPollsCyclic);
    EXPECT_EQ(cardenor::parGenDefaults(1).Meter_Polls, cardenor::kPollsOnRequest);
}

TEST_F(ParGenDocumentTest, GatEnableTrueReadsAsOff) {
    const auto f =
        ParGenDocument::load(write("<GeneralParameter><Gat_Enable>true</Gat_Enable></GeneralParameter>")).fields(7);
    EXPECT_FALSE(f.Gat_Enable);
    EXPECT_TRUE(ParGenDocument::parse("<G><Gat_Enable>1</Gat_Enable></G>").fields(7).Gat_Enable);
}

TEST_F(ParGenDocumentTest, Type1MeterReqTypeMissingIsOnRequestEmptyIsCyclic) {
    EXPECT_EQ(ParGenDocument::load(dataDir() / "documents" / "type1_no_req_type.xml").fields(1).Meter_Polls,
              cardenor::kPollsOnRequest);
    EXPECT_EQ(ParGenDocument::load(dataDir() / "documents" / "type1_empty_req_type.xml").fields(1).Meter_Polls,
              cardenor::kPollsCyclic);
}

TEST_F(ParGenDocumentTest, MeterReqTypeReadingPerType) {
    auto polls = [](const char* text, int type) {
        return ParGenDocument::parse(std::string("<G><Meter_Req_Type>") + text + "</Meter_Req_Type></G>")
            .fields(type)
            .Meter_Polls;
    };
    for (const int type : {2, 3}) {
        EXPECT_EQ(polls("1", type), 0);
        EXPECT_EQ(polls("0", type), 1);
        EXPECT_EQ(polls("2", type), 2);
        EXPECT_EQ(polls("x", type), 2);
        EXPECT_EQ(ParGenDocument::parse("<G/>").fields(type).Meter_Polls, 0);
    }
    for (const int type : {1, 1001, 4, 5}) {
        EXPECT_EQ(polls("1", type), 0);
        EXPECT_EQ(polls("0", type), 1);
        EXPECT_EQ(polls("2", type), 1);
    }
    for (const int type : {6, 7, 1007}) EXPECT_EQ(polls("1", type), cardenor::kPollsCyclic);
}

TEST_F(ParGenDocumentTest, Type5AlwaysHoldsModSer1) {
    const auto file = write("<GeneralParameter><Mod_Ser>0</Mod_Ser><Mod_Baud>3</Mod_Baud></GeneralParameter>");
    const auto f = ParGenDocument::load(file).fields(5);
    EXPECT_EQ(f.Mod_Ser, 1);
    EXPECT_EQ(f.Mod_Baud, 3);
    ASSERT_EQ(cardenor::saveParGen(file, f, 5), "");
    EXPECT_NE(readAll(file).find("<Mod_Ser>1</Mod_Ser>"), std::string::npos);
}

TEST_F(ParGenDocumentTest, PerElementDefaultsAndOddValues) {
    const auto doc = ParGenDocument::load(dataDir() / "documents" / "type7_odd_values.xml");
    ASSERT_TRUE(doc.exists());  // root name not compared; declaration and comment before it are fine
    const auto f = doc.fields(7);
    EXPECT_EQ(f.Sel_Dev_MBus_Present, 1);
    EXPECT_FALSE(f.Gat_Enable);                        // "true" is not "1"
    EXPECT_FALSE(f.Reset_24H);                         // " 1" is not "1"
    EXPECT_EQ(f.wMBus_Mode, 4);                        // "$4" is a number
    EXPECT_EQ(f.wMBus_Radio_Channel, 0);               // 9: no such entry, default
    EXPECT_EQ(f.Meter_Baud, 3);                        // not a number: default
    EXPECT_EQ(f.Meter_Par, 1);                         // -1: no such entry, default
    EXPECT_EQ(f.Meter_Polls, cardenor::kPollsCyclic);  // type 7 does not read it
    EXPECT_EQ(f.Meter_Req_Delay, " 0x10");             // numbers unchanged
    EXPECT_EQ(f.TCP_Port, "");                         // empty element: empty text
    EXPECT_EQ(f.IP_1, "10");                           // first element of the name
    EXPECT_EQ(f.Node_State, "");
    EXPECT_EQ(f.IP_2, "168");  // missing: default
    EXPECT_EQ(f.SM_1, "255");
    EXPECT_EQ(f.TCP_Conn_TimeOut, "2");
}

TEST_F(ParGenDocumentTest, DocumentOfAnotherTypeIsReadWithoutHarm) {
    // A type-1 document with its own values, read as each other type.
    ParGenFields t1 = cardenor::parGenDefaults(1);
    t1.Sel_Dev = 1;
    t1.IP_1 = "10";
    t1.TCP_Port = "600";
    t1.Meter_Baud = 5;
    t1.Meter_Polls = 1;
    const auto file = dir / "ParGen.xml";
    ASSERT_EQ(cardenor::saveParGen(file, t1, 1), "");
    const auto doc = ParGenDocument::load(file);

    const auto as7 = doc.fields(7);
    EXPECT_EQ(as7.IP_1, "10");
    EXPECT_EQ(as7.TCP_Port, "600");
    EXPECT_EQ(as7.Meter_Baud, 5);
    EXPECT_EQ(as7.Sel_Dev, 0);  // not an element of type 7
    EXPECT_EQ(as7.wMBus_Mode, 0);
    EXPECT_EQ(as7.Meter_Polls, cardenor::kPollsCyclic);

    const auto as4 = doc.fields(4);
    EXPECT_EQ(as4.IP_1, "192");  // type 4 has no Ethernet elements
    EXPECT_EQ(as4.Meter_Baud, 5);
    EXPECT_EQ(as4.Meter_Polls, cardenor::kPollsCyclic);  // "0" read by type 4 rules
    EXPECT_EQ(as4.MBUS_Ser, 1);
    EXPECT_EQ(as4.Mod_Ser, 1);

    // And a type-6 document read as type 1.
    ASSERT_EQ(cardenor::saveParGen(file, cardenor::parGenDefaults(6), 6), "");
    const auto as1 = ParGenDocument::load(file).fields(1);
    EXPECT_EQ(as1.Meter_Polls, cardenor::kPollsCyclic);
    EXPECT_EQ(as1.TCP_Port, "502");
}

TEST_F(ParGenDocumentTest, SaveIsAtomic) {
    const auto file = dir / "ParGen.xml";
    ASSERT_EQ(cardenor::saveParGen(file, cardenor::parGenDefaults(7), 7), "");
    const auto before = readAll(file);
    ParGenFields changed = cardenor::parGenDefaults(7);
    changed.TCP_Port = "1502";
    cardenor::setAtomicWriteFailureAfterForTesting(10);
    EXPECT_NE(cardenor::saveParGen(file, changed, 7), "");
    EXPECT_EQ(readAll(file), before);
    cardenor::setAtomicWriteFailureAfterForTesting(-1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
}

TEST_F(ParGenDocumentTest, SaveIntoMissingFolderFailsWithReason) {
    EXPECT_NE(cardenor::saveParGen(dir / "no" / "such" / "ParGen.xml", cardenor::parGenDefaults(7), 7), "");
}
