// Network generation from a scan: the nodes and variables written for the meters found, their
// attributes in order, and the Modbus registers given to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScanNetworkTestSupport.h"
#include "network/NetworkDocument.h"

namespace cardenor::scan {
namespace {

using test::corpusMeter;
using test::Generated;
using test::meterWithRecords;
using test::newDocument;
using test::perNode;
using test::wired;
using test::wireless;
using test::wirelessMeter;

using Names = std::vector<std::string>;
using Numbers = std::vector<long long>;

TVariable_MBus record(std::uint8_t dataField, int nbyte, std::uint16_t type, bool enabled = true) {
    TVariable_MBus v;
    v.dimension = dataField;
    v.nbyte = nbyte;
    v.type_data = type;
    v.Enable = enabled;
    return v;
}

// ---- Whole documents, written out from the attribute tables -------------------------------

TEST(ScanNetworkDocument, WiredMeterWithPerNodeRegisters) {
    TSlave_MBus meter;
    meter.Primary_Addresss = 5;
    meter.Secondary_Addresss = "12345678";
    meter.descManufacture = "PAD";

    auto volume = record(12, 4, 2);  // 8-digit BCD, maximum value, subunit 1, storage 2, tariff 3
    volume.function_fild = 1;
    volume.device = 1;
    volume.storage_number = 2;
    volume.tarif = 3;
    volume.Desc_Type_Data = "Volume m3";
    volume.Is_BCD = true;
    auto text = record(13, 6, 21);  // six characters of variable length with a plain-text unit
    text.Desc_Type_Data = "VIF in ASCII";
    text.VIF_ASCII = "kWh";
    auto unknown = record(2, 2, 65535, false);  // unticked, minimum value, a unit text it does not use
    unknown.function_fild = 2;
    unknown.Desc_Type_Data = "Unknown";
    unknown.VIF_ASCII = "junk";
    meter.List_Var = {volume, text, unknown};

    auto in = perNode(14, {100}, true, true);
    in.SND_NKE = 1;
    const auto [result, document] = wired(in, {meter}, true);

    ASSERT_TRUE(result.written()) << result.error;
    EXPECT_EQ(document,
              "<M-Bus_Network>"
              "<Nodo Node_Enable=\"1\" ID_Primary=\"5\" ID_Secondary=\"12345678\" Node_ID_Type=\"0\" "
              "Descrizione=\"PAD\" Send_SND_NKE=\"1\" Reset_App=\"0\" Cut_After=\"2\" MBus_Type=\"1\" "
              "Node_State=\"100\" Ident_Num=\"101\">"
              "<Variabile Enable=\"1\" Position=\"1\" Desc=\"Volume m3 (U1S2T3)\" Type=\"2\" VIF_ASCII=\"\" "
              "Fun_Field=\"2\" Length=\"0\" ModReg=\"103\" Dim=\"2\" Unit=\"1\" StoNumber=\"2\" Tariff=\"3\" "
              "VIFE=\"0\" ModScale=\"0\" BCDtoINT=\"1\" SWAP=\"0\"/>"
              "<Variabile Enable=\"1\" Position=\"2\" Desc=\"VIF in ASCII (U0S0T0)\" Type=\"21\" VIF_ASCII=\"kWh\" "
              "Fun_Field=\"0\" Length=\"6\" ModReg=\"105\" Dim=\"7\" Unit=\"0\" StoNumber=\"0\" Tariff=\"0\" "
              "VIFE=\"0\" ModScale=\"0\" BCDtoINT=\"0\" SWAP=\"0\"/>"
              "<Variabile Enable=\"0\" Position=\"3\" Desc=\"Unknown (U0S0T0)\" Type=\"65535\" VIF_ASCII=\"\" "
              "Fun_Field=\"1\" Length=\"0\" ModReg=\"109\" Dim=\"1\" Unit=\"0\" StoNumber=\"0\" Tariff=\"0\" "
              "VIFE=\"0\" ModScale=\"0\" BCDtoINT=\"0\" SWAP=\"0\"/>"
              "</Nodo></M-Bus_Network><!--SW_VERSION = 1.523-->");
    EXPECT_EQ(result.Nodes_Written, 1);
    EXPECT_EQ(result.Variables_Written, 3);
    EXPECT_EQ(result.Next_Register, 109);  // the unticked record left no gap
}

TEST(ScanNetworkDocument, WirelessMeterWithPerNodeRegisters) {
    TSlave_wMBus meter;
    meter.ALA_Manufacturer = 0x2C2D;
    meter.ALA_Manu_str = "KAM";
    meter.ALA_Address = static_cast<std::int32_t>(0x90000001u);
    meter.ALA_Version = 27;
    meter.ALA_DeviceType = 22;
    meter.Enable_Key = true;
    for (int b = 0; b < 16; ++b) meter.Key[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(0x11 * b);
    meter.Key[16] = 0xEE;  // the spare byte is not part of the key

    TVariable_MBus filler;
    filler.Real_Wireless_Var = false;
    auto energy = record(4, 4, 0);
    energy.Desc_Type_Data = "Energy Wh";
    auto disabled = record(2, 2, 2, false);
    disabled.Desc_Type_Data = "Volume m3";
    auto flags = record(1, 1, 19);
    flags.Desc_Type_Data = "Error flags";
    flags.Type_Data_Vife = 18;
    meter.List_Var = {filler, energy, disabled, flags};

    const auto [result, document] = wireless(perNode(14, {100}, true, true), {meter}, false);

    ASSERT_TRUE(result.written()) << result.error;
    std::string keys;
    for (int b = 0; b < 16; ++b)
        keys += " wMBus_Key_" + std::to_string(b + 1) + "=\"" + std::to_string(0x11 * b) + "\"";
    EXPECT_EQ(document,
              "<M-Bus_Network>"
              "<Nodo Node_Enable=\"1\" ID_Primary=\"1\" ID_Secondary=\"1\" Node_ID_Type=\"0\" Descrizione=\"KAM\" "
              "Send_SND_NKE=\"0\" Reset_App=\"0\" Cut_After=\"2\" Node_State=\"100\" Ident_Num=\"101\" "
              "MBus_Type=\"0\" wMBus_ManID=\"11309\" wMBus_Add=\"0x90000001\" wMBus_Ver=\"27\" "
              "wMBus_DevType=\"22\" wMBus_En_Key=\"1\"" +
                  keys +
                  ">"
                  "<Variabile Enable=\"1\" Position=\"2\" Desc=\"Energy Wh (U0S0T0)\" Type=\"0\" VIF_ASCII=\"\" "
                  "Fun_Field=\"0\" Length=\"0\" ModReg=\"103\" Dim=\"2\" Unit=\"0\" StoNumber=\"0\" Tariff=\"0\" "
                  "VIFE=\"0\" ModScale=\"0\" BCDtoINT=\"0\" SWAP=\"0\"/>"
                  "<Variabile Enable=\"0\" Position=\"3\" Desc=\"Volume m3 (U0S0T0)\" Type=\"2\" VIF_ASCII=\"\" "
                  "Fun_Field=\"0\" Length=\"0\" ModReg=\"105\" Dim=\"1\" Unit=\"0\" StoNumber=\"0\" Tariff=\"0\" "
                  "VIFE=\"0\" ModScale=\"0\" BCDtoINT=\"0\" SWAP=\"0\"/>"
                  "<Variabile Enable=\"1\" Position=\"4\" Desc=\"Error flags (U0S0T0)\" Type=\"19\" VIF_ASCII=\"\" "
                  "Fun_Field=\"0\" Length=\"0\" ModReg=\"105\" Dim=\"0\" Unit=\"0\" StoNumber=\"0\" Tariff=\"0\" "
                  "VIFE=\"18\" ModScale=\"0\" BCDtoINT=\"0\" SWAP=\"0\"/>"
                  "</Nodo></M-Bus_Network><!--SW_VERSION = 1.523-->");
    EXPECT_EQ(result.Next_Register, 106);
}

TEST(ScanNetworkDocument, TheCommentNamesTheModel) {
    const std::vector<TSlave_MBus> meters{meterWithRecords("02 FD 17 00 00")};
    for (const int type : {1, 2, 3, 6, 7, 1007}) {
        const auto [result, document] = wired(newDocument(0), meters, false, type);
        ASSERT_TRUE(result.written()) << type;
        const auto tail = "<!--SW_VERSION = " + networkDocumentVersion(type) + "-->";
        EXPECT_TRUE(document.ends_with("</M-Bus_Network>" + tail)) << document;
        EXPECT_TRUE(document.starts_with("<M-Bus_Network><Nodo ")) << document;
    }
    EXPECT_EQ(networkDocumentVersion(2), "3.215");
}

// ---- Registers ----------------------------------------------------------------------------

TEST(ScanNetworkRegisters, ThreeRecordsOneAfterAnother) {
    // 32-bit volume, 8-digit BCD volume, 16-bit error flags.
    const auto meter = meterWithRecords("04 13 15 CD 5B 07  0C 13 78 56 34 12  02 FD 17 00 00");
    const auto [result, document] = wired(newDocument(14, 1), {meter});
    ASSERT_TRUE(result.written());
    const Generated doc(document);
    EXPECT_EQ(Generated::column(doc.node(0), "ModReg"), (Numbers{1, 3, 5}));
    EXPECT_EQ(Generated::column(doc.node(0), "Dim"), (Numbers{2, 2, 1}));
    EXPECT_EQ(result.Next_Register, 6);
}

TEST(ScanNetworkRegisters, RunningCounterCarriesOverMeters) {
    const std::vector<TSlave_MBus> meters{meterWithRecords("04 13 15 CD 5B 07", 1),
                                          meterWithRecords("07 13 01 00 00 00 00 00 00 00  02 13 00 00", 2)};
    const auto [result, document] = wired(newDocument(14, 40), meters);
    const Generated doc(document);
    EXPECT_EQ(Generated::column(doc.node(0), "ModReg"), (Numbers{40}));
    EXPECT_EQ(Generated::column(doc.node(1), "ModReg"), (Numbers{42, 46}));
    EXPECT_EQ(result.Next_Register, 47);
    // Without per-node start registers the nodes get no node registers.
    EXPECT_FALSE(doc.node(0).attribute("Node_State"));
    EXPECT_FALSE(doc.node(0).attribute("Ident_Num"));
}

struct NodeRegisterCase {
    const char* name;
    bool nodeState, identNumber;
    long long state, ident, firstValue;
};

void PrintTo(const NodeRegisterCase& c, std::ostream* os) { *os << c.name; }

class WiredNodeRegisters : public ::testing::TestWithParam<NodeRegisterCase> {};
class WirelessNodeRegisters : public ::testing::TestWithParam<NodeRegisterCase> {};

TEST_P(WiredNodeRegisters, StartAtTheNodesOwnRegister) {
    const auto& c = GetParam();
    const auto meter = meterWithRecords("04 13 15 CD 5B 07  02 FD 17 00 00");
    const auto [result, document] = wired(perNode(14, {100}, c.nodeState, c.identNumber), {meter});
    const Generated doc(document);
    EXPECT_EQ(doc.node(0).attribute("Node_State").as_llong(-1), c.state);
    EXPECT_EQ(doc.node(0).attribute("Ident_Num").as_llong(-1), c.ident);
    EXPECT_EQ(Generated::column(doc.node(0), "ModReg"), (Numbers{c.firstValue, c.firstValue + 2}));
}

TEST_P(WirelessNodeRegisters, StartAtTheNodesOwnRegister) {
    const auto& c = GetParam();
    const auto meter = wirelessMeter("04 13 15 CD 5B 07  02 FD 17 00 00", 0x12345678);
    const auto [result, document] = wireless(perNode(14, {100}, c.nodeState, c.identNumber), {meter});
    const Generated doc(document);
    EXPECT_EQ(doc.node(0).attribute("Node_State").as_llong(-1), c.state);
    EXPECT_EQ(doc.node(0).attribute("Ident_Num").as_llong(-1), c.ident);
    EXPECT_EQ(Generated::column(doc.node(0), "ModReg"), (Numbers{c.firstValue, c.firstValue + 2}));
}

// Wired: the node state takes one register, the identification number two.
INSTANTIATE_TEST_SUITE_P(Options, WiredNodeRegisters,
                         ::testing::Values(NodeRegisterCase{"Both", true, true, 100, 101, 103},
                                           NodeRegisterCase{"NodeState", true, false, 100, 0, 101},
                                           NodeRegisterCase{"IdentNumber", false, true, 0, 100, 102},
                                           NodeRegisterCase{"Neither", false, false, 0, 0, 100}),
                         [](const auto& info) { return std::string(info.param.name); });
// Wireless: the same, so the first value never lands on the identification number's second register.
INSTANTIATE_TEST_SUITE_P(Options, WirelessNodeRegisters,
                         ::testing::Values(NodeRegisterCase{"Both", true, true, 100, 101, 103},
                                           NodeRegisterCase{"NodeState", true, false, 100, 0, 101},
                                           NodeRegisterCase{"IdentNumber", false, true, 0, 100, 102},
                                           NodeRegisterCase{"Neither", false, false, 0, 0, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScanNetworkRegisters, EveryMeterStartsAtItsOwnRegister) {
    const std::vector<TSlave_MBus> meters{meterWithRecords("04 13 15 CD 5B 07  04 13 00 00 00 00", 1),
                                          meterWithRecords("02 13 00 00", 2), meterWithRecords("01 13 00", 3)};
    auto in = perNode(1, {300, 100, 200}, true, false);
    in.Mod_Start = 7;  // not used in per-node mode
    const auto [result, document] = wired(in, meters);
    const Generated doc(document);
    EXPECT_EQ(doc.node(0).attribute("Node_State").as_int(), 300);
    EXPECT_EQ(Generated::column(doc.node(0), "ModReg"), (Numbers{301, 303}));
    EXPECT_EQ(doc.node(1).attribute("Node_State").as_int(), 100);
    EXPECT_EQ(Generated::column(doc.node(1), "ModReg"), (Numbers{101}));
    EXPECT_EQ(doc.node(2).attribute("Node_State").as_int(), 200);
    EXPECT_EQ(Generated::column(doc.node(2), "ModReg"), (Numbers{201}));
    EXPECT_EQ(result.Next_Register, 202);
}

TEST(ScanNetworkRegisters, UntickedRecordsKeepTheirRegistersOnlyWithARunningCounter) {
    auto meter =
        meterWithRecords("04 13 15 CD 5B 07  04 13 00 00 00 00  02 FD 17 00 00  07 13 00 00 00 00 00 00 00 00");
    meter.List_Var[1].Enable = false;  // 32 bits
    meter.List_Var[3].Enable = false;  // 64 bits, the last record

    const auto [running, runningText] = wired(newDocument(14, 10), {meter});
    const Generated r(runningText);
    EXPECT_EQ(Generated::column(r.node(0), "ModReg"), (Numbers{10, 12, 14, 15}));
    EXPECT_EQ(Generated::column(r.node(0), "Enable"), (Numbers{1, 0, 1, 0}));
    EXPECT_EQ(running.Next_Register, 19);

    // Per node the unticked record takes the register the next one gets, and keeps its own Dim.
    const auto [packed, packedText] = wired(perNode(14, {10}, false, false), {meter});
    const Generated p(packedText);
    EXPECT_EQ(Generated::column(p.node(0), "ModReg"), (Numbers{10, 12, 12, 13}));
    EXPECT_EQ(Generated::column(p.node(0), "Dim"), (Numbers{2, 2, 1, 3}));
    EXPECT_EQ(packed.Next_Register, 13);
}

TEST(ScanNetworkRegisters, UntickedWirelessRecordsLeaveNoGapPerNode) {
    auto meter = wirelessMeter("04 13 15 CD 5B 07  04 13 00 00 00 00  02 FD 17 00 00", 0x11223344);
    meter.List_Var[1].Enable = false;

    const auto [running, runningText] = wireless(newDocument(14, 10), {meter});
    EXPECT_EQ(Generated::column(Generated(runningText).node(0), "ModReg"), (Numbers{10, 12, 14}));

    const auto [packed, packedText] = wireless(perNode(14, {10}, false, false), {meter});
    EXPECT_EQ(Generated::column(Generated(packedText).node(0), "ModReg"), (Numbers{10, 12, 12}));
    EXPECT_EQ(packed.Next_Register, 13);
}

TEST(ScanNetworkRegisters, RecordsWithoutDataTakeTheOneRegisterTheyAreCompiledInto) {
    // A record without data (data field 0) between two values: the converter publishes it in one
    // register, so the next value starts after it instead of sharing its register.
    const auto meter = meterWithRecords("04 13 15 CD 5B 07  00 13  02 FD 17 00 00");
    const auto [result, document] = wired(newDocument(14, 1), {meter});
    const Generated doc(document);
    EXPECT_EQ(Generated::column(doc.node(0), "Dim"), (Numbers{2, 255, 1}));
    EXPECT_EQ(Generated::column(doc.node(0), "ModReg"), (Numbers{1, 3, 4}));
}

TEST(ScanNetworkRegisters, VariableLengthTextOfSixCharacters) {
    // Fabrication number as six ASCII characters (LVAR 06), then a 16-bit value.
    const auto meter = meterWithRecords("0D 78 06 31 32 33 34 35 36  02 FD 17 00 00");
    const auto [result, document] = wired(newDocument(14, 1), {meter});
    const Generated doc(document);
    const auto vars = Generated::variables(doc.node(0));
    ASSERT_EQ(vars.size(), 2u);
    EXPECT_EQ(vars[0].attribute("Dim").as_int(), 7);
    EXPECT_EQ(vars[0].attribute("Length").as_int(), 6);
    EXPECT_EQ(vars[1].attribute("ModReg").as_int(), 5);  // four registers
    EXPECT_EQ(vars[1].attribute("Length").as_int(), 0);
}

TEST(ScanNetworkRegisters, RegistersOutsideTheNetworksRangeAreRefused) {
    const auto meter = meterWithRecords("04 13 15 CD 5B 07  02 FD 17 00 00");
    {
        const auto [result, document] = wired(newDocument(14, 59998), {meter});
        EXPECT_EQ(result.status, ScanNetworkResult::Status::Failed);
        EXPECT_NE(result.error.find("60000"), std::string::npos) << result.error;
        EXPECT_NE(result.error.find("variable 2"), std::string::npos) << result.error;
        EXPECT_TRUE(document.empty());
    }
    {
        const auto [result, document] = wired(newDocument(14, 59997), {meter});
        EXPECT_TRUE(result.written()) << result.error;  // 59997 and 59999
    }
    {
        const auto [result, document] = wired(newDocument(14, 0), {meter});
        EXPECT_EQ(result.status, ScanNetworkResult::Status::Failed);
    }
    {
        const auto [result, document] = wired(perNode(14, {59999}, true, true), {meter});
        EXPECT_EQ(result.status, ScanNetworkResult::Status::Failed);
        EXPECT_NE(result.error.find("identification number"), std::string::npos) << result.error;
    }
    {
        // One start register for two meters.
        const auto [result, document] = wired(perNode(14, {100}, false, false), {meter, meter});
        EXPECT_EQ(result.status, ScanNetworkResult::Status::Failed);
        EXPECT_NE(result.error.find("meter 2"), std::string::npos) << result.error;
    }
}

// ---- Node attributes -----------------------------------------------------------------------

struct CodeCase {
    int code;
    int StartModnode;
    Names attributes;
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << "code " << c.code << (c.StartModnode ? ", per node" : ""); }

class WiredNodeAttributes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(WiredNodeAttributes, DependOnTheScanDeviceCode) {
    const auto& c = GetParam();
    auto in = c.StartModnode ? perNode(c.code, {100}, true, true) : newDocument(c.code);
    const auto [result, document] = wired(in, {meterWithRecords("02 FD 17 00 00")});
    ASSERT_TRUE(result.written());
    EXPECT_EQ(Generated::names(Generated(document).node(0)), c.attributes);
}

const Names kPlain{"Node_Enable", "ID_Primary",   "ID_Secondary", "Node_ID_Type",
                   "Descrizione", "Send_SND_NKE", "Reset_App",    "Cut_After"};
Names with(Names names, std::initializer_list<const char*> more) {
    names.insert(names.end(), more.begin(), more.end());
    return names;
}
const Names kLegacy{"Node_Enable", "ID",           "ID_Primary", "ID_Secondary", "Node_ID_Type",
                    "Descrizione", "Send_SND_NKE", "Reset_App",  "Cut_After"};

INSTANTIATE_TEST_SUITE_P(
    Codes, WiredNodeAttributes,
    ::testing::Values(CodeCase{0, 0, kPlain}, CodeCase{0, 1, with(kPlain, {"Node_State", "Ident_Num"})},
                      CodeCase{1, 1, with(kPlain, {"Node_State", "Ident_Num"})}, CodeCase{9, 0, kPlain},
                      CodeCase{9, 1, with(kPlain, {"Node_State", "Ident_Num"})}, CodeCase{5, 0, kLegacy},
                      CodeCase{5, 1, kLegacy}, CodeCase{13, 0, with(kPlain, {"MBus_Type"})},
                      CodeCase{14, 0, with(kPlain, {"MBus_Type"})},
                      CodeCase{14, 1, with(kPlain, {"MBus_Type", "Node_State", "Ident_Num"})}),
    [](const auto& info) {
        return "Code" + std::to_string(info.param.code) + (info.param.StartModnode ? "PerNode" : "Running");
    });

TEST(ScanNetworkNode, WirelessNodeRegistersOnlyForTheCodesThatHaveThem) {
    const auto meter = wirelessMeter("02 FD 17 00 00", 1);
    for (const int code : {0, 13, 14}) {
        const auto [result, document] = wireless(perNode(code, {100}, true, false), {meter});
        EXPECT_EQ(Generated(document).node(0).attribute("Node_State").as_int(-1), 100) << code;
        const auto [running, runningText] = wireless(newDocument(code), {meter});
        EXPECT_FALSE(Generated(runningText).node(0).attribute("Node_State")) << code;
    }
}

TEST(ScanNetworkNode, AddressesAndOptionsOfAWiredScan) {
    auto meter = corpusMeter("kamstrup_382_005");  // address 120, identification number 14839120
    auto in = newDocument(14);
    in.Node_ID_Type = 1;
    in.SND_NKE = 1;
    in.Reset_App = 1;
    in.Cut_After = 5;
    const auto [result, document] = wired(in, {meter});
    const Generated doc(document);
    const auto node = doc.node(0);
    EXPECT_STREQ(node.attribute("ID_Primary").value(), "120");
    EXPECT_STREQ(node.attribute("ID_Secondary").value(), "14839120");
    EXPECT_STREQ(node.attribute("Node_ID_Type").value(), "1");
    EXPECT_STREQ(node.attribute("Descrizione").value(), "KAM");
    EXPECT_STREQ(node.attribute("Send_SND_NKE").value(), "1");
    EXPECT_STREQ(node.attribute("Reset_App").value(), "1");
    EXPECT_STREQ(node.attribute("Cut_After").value(), "4");
}

TEST(ScanNetworkNode, IdentificationNumbersAreWrittenAsTheirDecimalDigits) {
    auto meter = meterWithRecords("02 FD 17 00 00");
    meter.Secondary_Addresss = "00012345";
    auto [result, document] = wired(newDocument(14), {meter});
    EXPECT_STREQ(Generated(document).node(0).attribute("ID_Secondary").value(), "12345");
    meter.Secondary_Addresss = "500023E";  // not BCD: shown as read
    std::tie(result, document) = wired(newDocument(14), {meter});
    EXPECT_STREQ(Generated(document).node(0).attribute("ID_Secondary").value(), "500023E");
}

TEST(ScanNetworkNode, LegacyAddressIsTheAddressTheMeterWasScannedBy) {
    auto meter = meterWithRecords("02 FD 17 00 00", 7);  // identification number 12345678
    auto in = newDocument(5);
    auto [result, document] = wired(in, {meter}, false, 4);
    EXPECT_STREQ(Generated(document).node(0).attribute("ID").value(), "7");
    auto read = parseNetworkDocument(document, 4);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.nodes[0].Node_Pri, 7);

    in.Node_ID_Type = 1;
    std::tie(result, document) = wired(in, {meter}, false, 4);
    EXPECT_STREQ(Generated(document).node(0).attribute("ID").value(), "12345678");
    read = parseNetworkDocument(document, 4);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.nodes[0].Node_Sec, 12345678);  // the meter found, not its primary address
}

struct CutCase {
    int telegrams;
    int stored;
    bool limited;
};

TEST(ScanNetworkNode, NodesReadAsManyTelegramsAsTheScan) {
    const auto meter = meterWithRecords("02 FD 17 00 00");
    for (const auto& c : {CutCase{3, 2, false}, CutCase{1, 0, false}, CutCase{0, 0, false}, CutCase{-4, 0, false},
                          CutCase{250, 249, false}, CutCase{251, 249, true}, CutCase{100000, 249, true}}) {
        auto in = newDocument(14);
        in.Cut_After = c.telegrams;
        const auto [result, document] = wired(in, {meter});
        EXPECT_EQ(Generated(document).node(0).attribute("Cut_After").as_int(-1), c.stored) << c.telegrams;
        EXPECT_EQ(result.Cut_After_Limited, c.limited) << c.telegrams;
    }
    // Wireless meters are read three telegrams at a time, whatever the wired option says.
    auto in = newDocument(14);
    in.Cut_After = 9;
    const auto [result, document] = wireless(in, {wirelessMeter("02 FD 17 00 00", 1)});
    EXPECT_EQ(Generated(document).node(0).attribute("Cut_After").as_int(-1), 2);
}

TEST(ScanNetworkNode, TicksBecomeEnableFlags) {
    auto first = meterWithRecords("04 13 15 CD 5B 07  02 FD 17 00 00", 1);
    auto second = meterWithRecords("02 FD 17 00 00", 2);
    first.List_Var[0].Enable = false;
    second.Enable = false;
    const auto [result, document] = wired(newDocument(14), {first, second});
    const Generated doc(document);
    EXPECT_STREQ(doc.node(0).attribute("Node_Enable").value(), "1");
    EXPECT_EQ(Generated::column(doc.node(0), "Enable"), (Numbers{0, 1}));
    EXPECT_STREQ(doc.node(1).attribute("Node_Enable").value(), "0");
    EXPECT_EQ(Generated::column(doc.node(1), "Enable"), (Numbers{1}));

    auto radio = wirelessMeter("04 13 15 CD 5B 07  02 FD 17 00 00", 1);
    radio.Enable = false;
    radio.List_Var[1].Enable = false;
    const auto [wresult, wdocument] = wireless(newDocument(14), {radio});
    const Generated w(wdocument);
    EXPECT_STREQ(w.node(0).attribute("Node_Enable").value(), "0");
    EXPECT_EQ(Generated::column(w.node(0), "Enable"), (Numbers{1, 0}));
}

TEST(ScanNetworkNode, WirelessIdentityAndKey) {
    auto meter = wirelessMeter("02 FD 17 00 00", static_cast<std::int32_t>(0xFFFFFFFEu), "ABC", 0x0443);
    meter.ALA_Version = 0xFF;
    meter.ALA_DeviceType = 0x07;
    auto [result, document] = wireless(newDocument(14), {meter});
    const Generated first(document);
    auto node = first.node(0);
    EXPECT_STREQ(node.attribute("Descrizione").value(), "ABC");
    EXPECT_STREQ(node.attribute("wMBus_ManID").value(), "1091");
    EXPECT_STREQ(node.attribute("wMBus_Add").value(), "0xFFFFFFFE");  // never negative; the same 4 bytes
    EXPECT_STREQ(node.attribute("wMBus_Ver").value(), "255");
    EXPECT_STREQ(node.attribute("wMBus_DevType").value(), "7");
    EXPECT_STREQ(node.attribute("wMBus_En_Key").value(), "0");
    EXPECT_STREQ(node.attribute("wMBus_Key_16").value(), "0");
    EXPECT_STREQ(node.attribute("MBus_Type").value(), "0");

    meter.ALA_Address = 0x7FFFFFFF;
    meter.Enable_Key = true;
    meter.Key = {0xFF, 0x00, 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0xFE, 0x00};
    std::tie(result, document) = wireless(newDocument(14), {meter});
    const Generated doc(document);
    node = doc.node(0);
    EXPECT_STREQ(node.attribute("wMBus_Add").value(), "2147483647");
    EXPECT_STREQ(node.attribute("wMBus_En_Key").value(), "1");
    EXPECT_STREQ(node.attribute("wMBus_Key_1").value(), "255");
    EXPECT_STREQ(node.attribute("wMBus_Key_3").value(), "128");
    EXPECT_STREQ(node.attribute("wMBus_Key_16").value(), "254");
    EXPECT_FALSE(node.attribute("wMBus_Key_17"));

    // The network editor reads the node back as a wireless node with that key.
    const auto read = parseNetworkDocument(document, 7);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.nodes[0].MBus_Type, 0);
    EXPECT_EQ(read.nodes[0].wMBus_Add, "2147483647");
    EXPECT_EQ(read.nodes[0].wMBus_Key[0], "255");
    EXPECT_EQ(read.nodes[0].wMBus_Key[15], "254");
}

// ---- Variable attributes -------------------------------------------------------------------

TEST(ScanNetworkVariable, FunctionFieldFollowsTheEditorsList) {
    // Instantaneous, maximum, minimum, value during error.
    const auto meter = meterWithRecords("02 13 00 00  12 13 00 00  22 13 00 00  32 13 00 00");
    const auto [result, document] = wired(newDocument(14), {meter});
    EXPECT_EQ(Generated::column(Generated(document).node(0), "Fun_Field"), (Numbers{0, 2, 1, 3}));
}

TEST(ScanNetworkVariable, BcdRecordsAreConvertedOnlyWithTheOption) {
    // 8-digit BCD, 32-bit binary, 12-digit BCD, 2-digit BCD.
    const auto meter = meterWithRecords("0C 13 78 56 34 12  04 13 00 00 00 00  0E 13 00 00 00 00 00 00  09 FD 17 00");
    const auto [plain, plainText] = wired(newDocument(14), {meter}, false);
    EXPECT_EQ(Generated::column(Generated(plainText).node(0), "BCDtoINT"), (Numbers{0, 0, 0, 0}));
    const auto [checked, checkedText] = wired(newDocument(14), {meter}, true);
    EXPECT_EQ(Generated::column(Generated(checkedText).node(0), "BCDtoINT"), (Numbers{1, 0, 1, 1}));
    EXPECT_EQ(Generated::column(Generated(checkedText).node(0), "Dim"), (Numbers{2, 2, 5, 0}));
}

TEST(ScanNetworkVariable, DescriptionUnitStorageTariffAndExtension) {
    // Real meter: an electricity meter with tariffs and subunits, and a humidity sensor whose
    // units are plain text.
    const auto meter = corpusMeter("electricity-meter-1");
    const auto [result, document] = wired(newDocument(14), {meter});
    const Generated doc(document);
    const auto vars = Generated::variables(doc.node(0));
    ASSERT_EQ(vars.size(), meter.List_Var.size());
    for (std::size_t i = 0; i < vars.size(); ++i) {
        const auto& v = meter.List_Var[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(vars[i].attribute("Position").as_llong(), static_cast<long long>(i + 1));
        EXPECT_EQ(std::string(vars[i].attribute("Desc").value()), v.Desc_Type_Data + " (U" + std::to_string(v.device) +
                                                                      "S" + std::to_string(v.storage_number) + "T" +
                                                                      std::to_string(v.tarif) + ")");
        EXPECT_EQ(vars[i].attribute("Type").as_llong(), v.type_data);
        EXPECT_EQ(vars[i].attribute("Unit").as_llong(), v.device);
        EXPECT_EQ(vars[i].attribute("StoNumber").as_llong(), v.storage_number);
        EXPECT_EQ(vars[i].attribute("Tariff").as_llong(), v.tarif);
        EXPECT_EQ(vars[i].attribute("VIFE").as_llong(), v.Type_Data_Vife);
    }
    // The first record: DIF 8C DIFE 10 (tariff 1), VIF 04 (energy, 10 Wh).
    EXPECT_EQ(std::string(vars[0].attribute("Desc").value()), "Energy Wh (U0S0T1)");
    // A record of subunit 1 (DIFE 40).
    EXPECT_TRUE(std::any_of(vars.begin(), vars.end(), [](auto v) { return v.attribute("Unit").as_int() == 1; }));
    // Records without a known quantity carry the type 65535.
    EXPECT_TRUE(std::any_of(vars.begin(), vars.end(), [](auto v) { return v.attribute("Type").as_int() == 65535; }));

    const auto humidity = corpusMeter("elv_temp_humid");
    const auto [hresult, hdocument] = wired(newDocument(14), {humidity});
    const Generated hdoc(hdocument);
    const auto hvars = Generated::variables(hdoc.node(0));
    int plainTextUnits = 0;
    for (std::size_t i = 0; i < hvars.size(); ++i) {
        const bool ascii = humidity.List_Var[i].type_data == 21;
        EXPECT_EQ(std::string(hvars[i].attribute("VIF_ASCII").value()), ascii ? humidity.List_Var[i].VIF_ASCII : "");
        plainTextUnits += ascii;
    }
    EXPECT_EQ(plainTextUnits, 3);
    EXPECT_STREQ(hvars[1].attribute("VIF_ASCII").value(), "%RH");
}

TEST(ScanNetworkVariable, WirelessPlaceholdersKeepTheirPlaceButAreNotWritten) {
    // Two idle fillers, a value, a filler, a value.
    const auto meter = wirelessMeter("2F 2F  04 13 15 CD 5B 07  2F  02 FD 17 00 00", 5);
    ASSERT_EQ(meter.List_Var.size(), 5u);
    const auto [result, document] = wireless(newDocument(14, 20), {meter});
    const Generated doc(document);
    const auto node = doc.node(0);
    EXPECT_EQ(Generated::column(node, "Position"), (Numbers{3, 5}));
    EXPECT_EQ(Generated::column(node, "ModReg"), (Numbers{20, 22}));
    EXPECT_EQ(result.Variables_Written, 2);
}

// ---- Outcomes -------------------------------------------------------------------------------

TEST(ScanNetworkOutcome, NothingFoundWritesNothing) {
    const auto [w, wtext] = wired(newDocument(14), {});
    EXPECT_EQ(w.status, ScanNetworkResult::Status::NothingToWrite);
    EXPECT_FALSE(w.written());
    EXPECT_TRUE(wtext.empty());
    const auto [r, rtext] = wireless(newDocument(14), {});
    EXPECT_EQ(r.status, ScanNetworkResult::Status::NothingToWrite);
    EXPECT_TRUE(rtext.empty());
}

TEST(ScanNetworkOutcome, MetersWithoutRecordsAreCounted) {
    auto encrypted = wirelessMeter("", 9);
    encrypted.Cripted = true;
    const auto [result, document] = wireless(newDocument(14), {encrypted, wirelessMeter("02 FD 17 00 00", 10)});
    ASSERT_TRUE(result.written());
    EXPECT_EQ(result.Nodes_Written, 2);
    EXPECT_EQ(result.Nodes_Without_Variables, 1);
    EXPECT_TRUE(Generated::variables(Generated(document).node(0)).empty());
}

TEST(ScanNetworkOutcome, WirelessNodesOnlyOnTheWirelessModels) {
    const std::vector<TSlave_wMBus> meters{wirelessMeter("02 FD 17 00 00", 1)};
    for (const int type : {6, 7, 1007}) EXPECT_TRUE(wireless(newDocument(0), meters, false, type).first.written());
    for (const int type : {1, 2, 3, 4, 5, 1001})
        EXPECT_EQ(wireless(newDocument(0), meters, false, type).first.status, ScanNetworkResult::Status::Failed);
    EXPECT_EQ(wired(newDocument(0), {meterWithRecords("02 FD 17 00 00")}, false, 8).first.status,
              ScanNetworkResult::Status::Failed);
}

// ---- Adding to the current document ----------------------------------------------------------

const char* const kCurrent =
    "<M-Bus_Network>"
    "<Nodo Node_Enable=\"1\" ID_Primary=\"1\" ID_Secondary=\"1\" Descrizione=\"Heat &amp; cold\" Custom=\"kept\">"
    "<Variabile Enable=\"1\" Desc=\"Energy\" Type=\"0\" Fun_Field=\"0\" Dim=\"2\" ModReg=\"10\" ModScale=\"0\"/>"
    "</Nodo>"
    "<Nodo Node_Enable=\"0\" ID_Primary=\"2\" ID_Secondary=\"1\" Descrizione=\"Second\"/>"
    "</M-Bus_Network><!--SW_VERSION = 1.523-->";

TEST(ScanNetworkAppend, NewNodesFollowTheExistingOnes) {
    auto in = newDocument(14, 500);
    in.Append = 1;
    const auto [result, document] =
        wired(in, {meterWithRecords("04 13 15 CD 5B 07  02 FD 17 00 00", 9)}, false, 7, kCurrent);
    ASSERT_TRUE(result.written()) << result.error;
    const Generated doc(document);
    ASSERT_EQ(doc.nodes().size(), 3u);
    EXPECT_STREQ(doc.node(0).attribute("Descrizione").value(), "Heat & cold");
    EXPECT_STREQ(doc.node(0).attribute("Custom").value(), "kept");
    EXPECT_EQ(Generated::column(doc.node(0), "ModReg"), (Numbers{10}));
    EXPECT_STREQ(doc.node(1).attribute("Descrizione").value(), "Second");
    EXPECT_STREQ(doc.node(2).attribute("ID_Primary").value(), "9");
    EXPECT_EQ(Generated::column(doc.node(2), "ModReg"), (Numbers{500, 502}));
    // One root, one version comment, in their places.
    EXPECT_TRUE(document.starts_with("<M-Bus_Network><Nodo Node_Enable=\"1\" ID_Primary=\"1\"")) << document;
    EXPECT_TRUE(document.ends_with("</Nodo></M-Bus_Network><!--SW_VERSION = 1.523-->")) << document;
    EXPECT_EQ(document.find("SW_VERSION"), document.rfind("SW_VERSION"));
}

TEST(ScanNetworkAppend, AnyRootNameAndAnEmptyRootTakeTheNodes) {
    auto in = newDocument(14, 1);
    in.Append = 1;
    for (const char* current : {"<M-Bus_Network/><!--SW_VERSION = 1.523-->", "<!-- hand made --><Net></Net>"}) {
        const auto [result, document] = wired(in, {meterWithRecords("02 FD 17 00 00")}, false, 7, current);
        ASSERT_TRUE(result.written()) << current;
        EXPECT_EQ(Generated(document).nodes().size(), 1u) << document;
    }
}

TEST(ScanNetworkAppend, DeclaredEncodingFollowsTheBytesWritten) {
    // A hand-saved Latin-1 document: its "°" must survive, and the declaration must now say UTF-8.
    std::string current =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><M-Bus_Network>"
        "<Nodo Descrizione=\"Flow \xB0"
        "C\"/></M-Bus_Network>";
    auto in = newDocument(14, 1);
    in.Append = 1;
    const auto [result, document] = wired(in, {meterWithRecords("02 FD 17 00 00")}, false, 7, current);
    ASSERT_TRUE(result.written()) << result.error;
    EXPECT_TRUE(document.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << document;
    const auto read = parseNetworkDocument(document, 7);
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.nodes.size(), 2u);
    EXPECT_EQ(read.nodes[0].Description,
              "Flow \xC2\xB0"
              "C");
}

TEST(ScanNetworkAppend, ACurrentDocumentThatIsNotANetworkIsRefused) {
    auto in = newDocument(14, 1);
    in.Append = 1;
    for (const char* current : {"", "<M-Bus_Network><Nodo></M-Bus_Network>", "<!-- only a comment -->", "garbage"}) {
        const auto [result, document] = wired(in, {meterWithRecords("02 FD 17 00 00")}, false, 7, current);
        EXPECT_EQ(result.status, ScanNetworkResult::Status::Failed) << current;
        EXPECT_TRUE(result.error.starts_with("Cannot add to M_Bus.xml: ")) << result.error;
        EXPECT_TRUE(document.empty());
    }
}

}  // namespace
}  // namespace cardenor::scan
