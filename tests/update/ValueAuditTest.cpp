// The editors' value checks over documents written elsewhere: every value the communication
// parameters editor or the network editor would refuse, with what the image holds instead. The
// images themselves are compiled exactly as before.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "i18n/MessageTable.h"
#include "image/ProjectDocuments.h"
#include "image/ProjectImageBuild.h"
#include "image/ProjectText.h"
#include "update/ValueAudit.h"

namespace cardenor::test {
namespace {

using image::test::ParGen;
using image::test::Xml;

// What one refused value must say: where (node, variable), the name, the text, what the image
// holds and the editor's message.
struct Expected {
    std::size_t node;
    std::size_t variable;
    std::string name;
    std::string value;
    std::string held;
    int message;
};

std::vector<RefusedValue> audit(int type, int variant, const std::optional<std::string>& parGen,
                                const std::optional<std::string>& mbus) {
    image::ProjectDocuments docs;
    docs.loadText(parGen, mbus);
    const auto compiled = image::compileProjectDocuments(type, variant, docs);
    EXPECT_TRUE(compiled.ok) << compiled.error;
    auto values = auditParGen(docs, type, variant);
    for (auto& v : auditNetwork(docs, compiled.nodes, type, variant)) values.push_back(std::move(v));
    return values;
}

std::vector<Expected> summary(const std::vector<RefusedValue>& values) {
    std::vector<Expected> out;
    for (const auto& v : values) out.push_back({v.node, v.variable, v.name, v.value, v.held, v.message});
    return out;
}

void expectSame(const std::vector<Expected>& got, const std::vector<Expected>& want, const std::string& label) {
    ASSERT_EQ(got.size(), want.size()) << label;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].node, want[i].node) << label << " #" << i;
        EXPECT_EQ(got[i].variable, want[i].variable) << label << " #" << i;
        EXPECT_EQ(got[i].name, want[i].name) << label << " #" << i;
        EXPECT_EQ(got[i].value, want[i].value) << label << " #" << i;
        EXPECT_EQ(got[i].held, want[i].held) << label << " #" << i;
        EXPECT_EQ(got[i].message, want[i].message) << label << " #" << i;
    }
}

std::string oneNode(const Xml& node) { return image::test::network({node}); }
Xml wired() { return image::test::wiredNode(5, "Heat").add(image::test::variable("Energy")); }
Xml wiredWith(const Xml& variable) { return image::test::wiredNode(5, "Heat").add(variable); }
Xml radio() { return image::test::wirelessNode("0x12345678", "Water").add(image::test::variable("Volume")); }

struct ParGenCase {
    const char* label;
    int type;
    int variant;
    ParGen parGen;
    std::vector<Expected> expected;
};

TEST(ValueAudit, CommunicationParametersTheEditorRefuses) {
    const ParGenCase cases[] = {
        {"port 65536", 7, 0, ParGen().set("TCP_Port", "65536"), {{0, 0, "TCP_Port", "65536", "0", 122}}},
        {"port 10000", 7, 0, ParGen().set("TCP_Port", "10000"), {{0, 0, "TCP_Port", "10000", "10000", 122}}},
        {"IP 256", 7, 0, ParGen().set("IP_1", "256"), {{0, 0, "IP_1", "256", "0", 110}}},
        {"IP -1", 7, 0, ParGen().set("IP_1", "-1"), {{0, 0, "IP_1", "-1", "255", 110}}},
        {"mask octet 3", 7, 0, ParGen().set("SM_3", "300"), {{0, 0, "SM_3", "300", "44", 116}}},
        {"gateway in use",
         7,
         0,
         ParGen().set("Gat_Enable", "1").set("GA_2", "999"),
         {{0, 0, "GA_2", "999", "231", 119}}},
        {"gateway not in use", 7, 0, ParGen().set("GA_2", "999"), {}},
        {"time-out", 7, 0, ParGen().set("TCP_Conn_TimeOut", "1"), {{0, 0, "TCP_Conn_TimeOut", "1", "60000 ms", 123}}},
        {"delay", 7, 0, ParGen().set("Meter_Req_Delay", "65536"), {{0, 0, "Meter_Req_Delay", "65536", "0", 124}}},
        {"delay without wired M-Bus",
         7,
         0,
         ParGen().set("Sel_Dev_MBus_Present", "0").set("Meter_Req_Delay", "65536"),
         {}},
        {"node state", 7, 0, ParGen().set("Node_State", "256"), {{0, 0, "Node_State", "256", "0", 125}}},
        {"extension time-out",
         7,
         0,
         ParGen().set("Meter_Extention_TimeOut", "5001"),
         {{0, 0, "Meter_Extention_TimeOut", "5001", "5001", 394}}},
        {"several, in the editor's order",
         7,
         0,
         ParGen().set("Node_State", "-1").set("IP_4", "1000"),
         {{0, 0, "IP_4", "1000", "232", 113}, {0, 0, "Node_State", "-1", "255", 125}}},
        {"slave id", 6, 0, ParGen().set("Mod_Id", "300"), {{0, 0, "Mod_Id", "300", "44", 285}}},
        {"type 6 address", 6, 0, ParGen().set("IP_2", "256"), {{0, 0, "IP_2", "256", "0", 287}}},
        {"two stop bits with parity",
         6,
         0,
         ParGen().set("Mod_StopBit", "1").set("Mod_Par", "1"),
         {{0, 0, "Mod_StopBit", "1", "1", 351}}},
        {"type 1 delay",
         1,
         0,
         ParGen().set("Meter_Req_Delay", "864001"),
         {{0, 0, "Meter_Req_Delay", "864001", "12033", 124}}},
        {"type 1 time-out only with variant 1", 1, 0, ParGen().set("TCP_Conn_TimeOut", "1"), {}},
        {"type 4 delay",
         4,
         0,
         ParGen().set("Meter_Req_Delay", "70000"),
         {{0, 0, "Meter_Req_Delay", "70000", "4464", 124}}},
        {"single bank carries no extension time-out", 4, 0, ParGen().set("Meter_Extention_TimeOut", "6000"), {}},
        {"not a number is the compiler's to tell", 7, 0, ParGen().set("TCP_Conn_TimeOut", "abc"), {}},
    };
    for (const auto& c : cases)
        expectSame(summary(audit(c.type, c.variant, c.parGen.str(), oneNode(wired()))), c.expected, c.label);
}

TEST(ValueAudit, EditorDefaultsAreAcceptedOnEveryModel) {
    for (const int type : {1, 1001, 2, 3, 4, 5, 6, 7, 1007})
        for (const int variant : {0, 1})
            EXPECT_TRUE(
                audit(type, variant, ParGen().set("Sel_Dev", std::to_string(variant)).str(), oneNode(wired())).empty())
                << type << "/" << variant;
}

struct NetworkCase {
    const char* label;
    int type;
    Xml node;
    std::vector<Expected> expected;
};

TEST(ValueAudit, NetworkValuesTheEditorRefuses) {
    using image::test::variable;
    const NetworkCase cases[] = {
        {"register 65536",
         7,
         wiredWith(variable("Energy").set("ModReg", "65536")),
         {{1, 1, "ModReg", "65536", "0", 219}}},
        {"register 0", 7, wiredWith(variable("Energy").set("ModReg", "0")), {{1, 1, "ModReg", "0", "0", 219}}},
        {"scale 60000",
         7,
         wiredWith(variable("Energy").set("ModScale", "60000")),
         {{1, 1, "ModScale", "60000", "60000", 220}}},
        {"storage number 2^32",
         7,
         wiredWith(variable("Energy").set("StoNumber", "4294967296")),
         {{1, 1, "StoNumber", "4294967296", "0", 222}}},
        {"storage number -1",
         7,
         wiredWith(variable("Energy").set("StoNumber", "-1")),
         {{1, 1, "StoNumber", "-1", "4294967295", 222}}},
        {"tariff",
         7,
         wiredWith(variable("Energy").set("Tariff", "0x100000")),
         {{1, 1, "Tariff", "0x100000", "1048576", 223}}},
        {"variable length",
         7,
         wiredWith(variable("Energy").set("Dim", "7").set("Length", "192")),
         {{1, 1, "Length", "192", "192", 224}}},
        {"length of a fixed width is not looked at", 7, wiredWith(variable("Energy").set("Length", "192")), {}},
        {"time-point base",
         7,
         wiredWith(variable("Date").set("Type", "20").set("TP_Mod_Regs", "1").set("TP_Mod_Year", "70000")),
         {{1, 1, "TP_Mod_Year", "70000", "4464", 225}}},
        {"time-point base without registers",
         7,
         wiredWith(variable("Date").set("Type", "20").set("TP_Mod_Year", "0")),
         {}},
        {"position", 7, wiredWith(variable("Energy").set("Position", "513")), {{1, 1, "Position", "513", "513", 228}}},
        {"primary address", 7, wired().set("ID_Primary", "256"), {{1, 0, "ID_Primary", "256", "0", 229}}},
        {"secondary address",
         7,
         wired().set("Node_ID_Type", "1").set("ID_Secondary", "123456789"),
         {{1, 0, "ID_Secondary", "123456789", "23456789", 230}}},
        {"address of a scan", 7, wired().set("ID", "300"), {{1, 0, "ID", "300", "44", 229}}},
        {"node state register", 7, wired().set("Node_State", "65536"), {{1, 0, "Node_State", "65536", "0", 231}}},
        {"identification register not a number",
         7,
         wired().set("Ident_Num", "abc"),
         {{1, 0, "Ident_Num", "abc", "0", 232}}},
        {"cut after 2^32", 7, wired().set("Cut_After", "4294967296"), {{1, 0, "Cut_After", "4294967296", "250", 764}}},
        {"cut after 250", 7, wired().set("Cut_After", "250"), {{1, 0, "Cut_After", "250", "251", 764}}},
        {"wired access number",
         7,
         wired().set("Access_Number", "60000"),
         {{1, 0, "Access_Number", "60000", "60000", 384}}},
        {"manufacturer data register",
         7,
         wired().set("Manufacturer_Specific_Data", "70000"),
         {{1, 0, "Manufacturer_Specific_Data", "70000", "4464", 234}}},
        {"manufacturer data length and offset",
         7,
         wired().set("Manufacturer_Specific_Data", "10").set("MSD_Length", "0").set("MSD_Offset", "241"),
         {{1, 0, "MSD_Length", "0", "0", 237}, {1, 0, "MSD_Offset", "241", "241", 238}}},
        {"manufacturer data unused", 7, wired().set("MSD_Length", "0").set("MSD_Offset", "999"), {}},
        {"manufacturer data longer than the frame",
         7,
         wired().set("Manufacturer_Specific_Data", "50").set("MSD_Length", "200").set("MSD_Offset", "42"),
         {{1, 0, "MSD_Offset", "42", "42", 239}}},
        {"manufacturer data that just fits",
         7,
         wired().set("Manufacturer_Specific_Data", "50").set("MSD_Length", "200").set("MSD_Offset", "41"),
         {}},
        {"manufacturer data on the identification register",
         7,
         wired().set("Ident_Num", "50").set("Manufacturer_Specific_Data", "50").set("MSD_Length", "1"),
         {{1, 0, "Manufacturer_Specific_Data", "50", "50", 235}}},
        {"manufacturer data on the state register",
         7,
         wired().set("Node_State", "50").set("Manufacturer_Specific_Data", "50").set("MSD_Length", "1"),
         {{1, 0, "Manufacturer_Specific_Data", "50", "50", 236}}},
        {"access number on the manufacturer data register",
         7,
         wired().set("Access_Number", "50").set("Manufacturer_Specific_Data", "50").set("MSD_Length", "1"),
         {{1, 0, "Access_Number", "50", "50", 387}}},
        {"manufacturer id", 7, radio().set("wMBus_ManID", "0x10000"), {{1, 0, "wMBus_ManID", "0x10000", "0", 322}}},
        {"five-byte radio address",
         7,
         radio().set("wMBus_Add", "0x1234567890"),
         {{1, 0, "wMBus_Add", "0x1234567890", "0", 763}}},
        {"negative radio address is a 32-bit number", 7, radio().set("wMBus_Add", "-2"), {}},
        {"version", 7, radio().set("wMBus_Ver", "256"), {{1, 0, "wMBus_Ver", "256", "0", 324}}},
        {"device type", 7, radio().set("wMBus_DevType", "-1"), {{1, 0, "wMBus_DevType", "-1", "255", 325}}},
        {"key byte in use",
         7,
         [] {
             auto n = radio().set("wMBus_En_Key", "1");
             for (int k = 1; k <= 16; ++k) n.set("wMBus_Key_" + std::to_string(k), k == 5 ? "256" : "1");
             return n;
         }(),
         {{1, 0, "wMBus_Key_5", "256", "0", 330}}},
        {"key not in use", 7, radio().set("wMBus_Key_5", "256"), {}},
        {"RSSI register", 7, radio().set("wMBus_RSSI", "60000"), {{1, 0, "wMBus_RSSI", "60000", "60000", 367}}},
        {"wireless access number",
         7,
         radio().set("Access_Number", "60000"),
         {{1, 0, "Access_Number", "60000", "60000", 380}}},
        {"disabled node", 7, wiredWith(variable("Energy").set("ModReg", "65536")).set("Node_Enable", "0"), {}},
        {"disabled variable", 7, wiredWith(variable("Energy").set("ModReg", "65536").set("Enable", "0")), {}},
        {"type 4 hides the access number", 4, wired().set("Access_Number", "60000"), {}},
        {"type 2 single bank carries no access number", 2, wired().set("Access_Number", "60000"), {}},
        {"type 1 variant 0 hides the manufacturer data", 1, wired().set("Manufacturer_Specific_Data", "70000"), {}},
    };
    for (const auto& c : cases)
        expectSame(summary(audit(c.type, 0, ParGen().str(), oneNode(c.node))), c.expected, c.label);
}

TEST(ValueAudit, NodesAndVariablesInDocumentOrderWiredAndWireless) {
    using image::test::variable;
    const auto mbus = image::test::network({radio().set("wMBus_Ver", "300"),
                                            image::test::wiredNode(7, "Gas")
                                                .add(variable("off").set("Enable", "0"))
                                                .add(variable("Flow").set("Position", "0")),
                                            wired().set("Node_State", "-5")});
    expectSame(summary(audit(7, 0, ParGen().str(), mbus)),
               {{1, 0, "wMBus_Ver", "300", "44", 324},
                {2, 2, "Position", "0", "0", 228},
                {3, 0, "Node_State", "-5", "65531", 231}},
               "order");
}

// What the audit says the image holds is what the banks hold.
TEST(ValueAudit, HeldValuesAreTheBankBytes) {
    auto key = radio().set("wMBus_En_Key", "1");
    for (int k = 1; k <= 16; ++k) key.set("wMBus_Key_" + std::to_string(k), k == 3 ? "0x1FF" : "7");
    image::ProjectDocuments docs;
    docs.loadText(ParGen().set("TCP_Port", "65537").set("IP_1", "-1").str(), image::test::network({key}));
    const auto compiled = image::compileProjectDocuments(7, 0, docs);
    ASSERT_TRUE(compiled.ok) << compiled.error;
    const auto& bank1 = compiled.files.at(0).bytes;
    auto byte = [&](std::size_t i) { return std::to_string(static_cast<unsigned char>(bank1.at(i))); };
    const auto par = auditParGen(docs, 7, 0);
    ASSERT_EQ(par.size(), 2u);
    EXPECT_EQ(par[0].name, "IP_1");
    EXPECT_EQ(par[0].held, byte(40));
    EXPECT_EQ(par[1].name, "TCP_Port");
    EXPECT_EQ(par[1].held, byte(54));  // the port's low byte; its high byte is 0
    EXPECT_EQ(byte(55), "0");
    const auto net = auditNetwork(docs, compiled.nodes, 7, 0);
    ASSERT_EQ(net.size(), 1u);
    EXPECT_EQ(net[0].name, "wMBus_Key_3");
    EXPECT_EQ(net[0].held, byte(2048 + 8 + 2));
}

TEST(ValueAudit, LineNamesWhereTheValueAndWhatTheImageHolds) {
    const MessageTable m;
    RefusedValue port;
    port.name = "TCP_Port";
    port.value = "65536";
    port.held = "0";
    port.message = 122;
    EXPECT_EQ(refusedValueText(m, port), "ParGen.xml, TCP_Port \"65536\": " + m[122] + " - the image holds 0 instead.");
    RefusedValue reg{2, "Heat", 3, "Energy", "ModReg", "65536", "0", 219};
    EXPECT_EQ(refusedValueText(m, reg),
              "Node 2 \"Heat\", variable 3 \"Energy\", ModReg \"65536\": " + m[219] + " - the image holds 0 instead.");
}

}  // namespace
}  // namespace cardenor::test
