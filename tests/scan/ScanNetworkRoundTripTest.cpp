// A network generated from real meter telegrams opens in the network editor with every entry
// passing its checks, and compiles into bank files whose register maps publish every ticked
// value in the registers the generation gave it, without two values sharing a register.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ScanNetworkTestSupport.h"
#include "i18n/MessageTable.h"
#include "image/ProjectImageBuild.h"
#include "network/NetworkChecker.h"
#include "network/NetworkDocument.h"
#include "network/NodePanel.h"
#include "network/VariablePanel.h"
#include "params/ParGenDocument.h"

namespace cardenor::scan {
namespace {

using test::corpusFrame;
using test::corpusMeter;
using test::decodedMeter;
using test::longFrame;
using test::newDocument;
using test::perNode;
using test::readText;
using test::TempFolder;
using test::wirelessMeter;

// A line of real meters as a primary scan finds them, with a few of the user's ticks removed.
std::vector<TSlave_MBus> demoLine() {
    std::vector<TSlave_MBus> line{
        corpusMeter("landis+gyr_ultraheat_t230"),          // 0: heat meter, 34 records
        corpusMeter("electricity-meter-1"),                // 1: tariffs and subunits
        corpusMeter("minol_minocal_c2"),                   // 2: storage numbers, time points
        corpusMeter("engelmann_sensostar2c"),              // 3
        corpusMeter("SEN_Pollustat"),                      // 4: a record of unknown quantity
        corpusMeter("itron_cf_55"),                        // 7
        corpusMeter("itron_cyble_m-bus_v1.4_cold_water"),  // 8: variable-length text
        // 11: two telegrams, the first announcing the second; plain-text units
        decodedMeter({corpusFrame("wired", "ELV-Elvaco-CMa10"), corpusFrame("wired", "elv_temp_humid")}),
        corpusMeter("REL-Relay-Padpuls2"),  // 22
        corpusMeter("kamstrup_382_005"),    // 120
        // 33: a record without data between two values and a six-character fabrication number
        decodedMeter(
            {longFrame(test::kPadHeader, "04 13 15 CD 5B 07  00 13  0D 78 06 31 32 33 34 35 36  02 FD 17 00 00", 33)}),
    };
    line[0].List_Var[3].Enable = false;
    line[0].List_Var[4].Enable = false;
    line[9].Enable = false;  // the user leaves the Kamstrup meter out
    return line;
}

std::vector<TSlave_wMBus> radioMeters() {
    auto keyed =
        wirelessMeter("2F 2F 04 13 15 CD 5B 07  04 6D 2B 0E E7 14  02 FD 17 00 00  2F", 0x24081967, "KAM", 0x2C2D);
    keyed.Enable_Key = true;
    keyed.Key = {0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6, 0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C, 0};
    auto encrypted = wirelessMeter("", 0x11111111, "DME", 0x11A5);
    encrypted.Cripted = true;
    auto high = wirelessMeter("0C 13 78 56 34 12  0B 3B 12 34 56  02 FD 17 00 00",
                              static_cast<std::int32_t>(0x92345678u), "ELS", 0x1593);
    high.List_Var[1].Enable = false;
    return {keyed, encrypted, high};
}

// Every node, and every ticked variable of a ticked node, passes the editor's checks as if the
// user opened it and pressed Modify without changing anything.
void expectEditorAcceptsEveryEntry(const std::vector<TNodo>& nodes, int deviceType, int variant) {
    static const MessageTable messages;
    NetworkChecker checker(messages, nodes, deviceType, variant);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        checker.setSelection(static_cast<int>(i), -1);
        const auto nodeCheck = checker.Controllo_Dati_New_Nodo(NodePanel::fromNode(nodes[i], deviceType));
        EXPECT_TRUE(nodeCheck.ok) << "node " << i << ": "
                                  << (nodeCheck.messages.empty() ? "" : nodeCheck.messages[0].text);
        if (nodes[i].Enable != 1) continue;
        for (std::size_t j = 0; j < nodes[i].Var_List.size(); ++j) {
            if (!nodes[i].Var_List[j].Enable) continue;
            checker.setSelection(static_cast<int>(i), static_cast<int>(j));
            const auto varCheck =
                checker.Controllo_Dati_New_Var(VariablePanel::fromVariable(nodes[i].Var_List[j]), false);
            EXPECT_TRUE(varCheck.ok) << "node " << i << " variable " << j << ": "
                                     << (varCheck.messages.empty() ? "" : varCheck.messages[0].text);
        }
    }
}

// ---- Reading bank files --------------------------------------------------------------------

std::uint32_t le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint8_t>(b.at(at)) | static_cast<std::uint8_t>(b.at(at + 1)) << 8;
}
std::uint32_t le32(const std::string& b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

struct Span {
    std::uint32_t first, count;
};

// The register map: first register and register count of each entry.
std::vector<Span> registerMap(const std::string& bank, std::size_t at, std::size_t entries) {
    std::vector<Span> map;
    for (std::size_t e = 0; e < entries; ++e)
        map.push_back({le16(bank, at + 14 * e), static_cast<std::uint8_t>(bank.at(at + 14 * e + 2))});
    return map;
}

// The node registers of a node table: node state and identification number with their widths.
void addNodeRegisters(const std::string& bank, std::size_t table, std::size_t nodes, std::size_t recordSize,
                      std::uint32_t stateWidth, std::uint32_t identWidth, std::vector<Span>& spans) {
    for (std::size_t n = 0; n < nodes; ++n) {
        const auto state = le16(bank, table + recordSize * n + 13);
        const auto ident = le16(bank, table + recordSize * n + 15);
        if (state > 0) spans.push_back({state, stateWidth});
        if (ident > 0) spans.push_back({ident, identWidth});
    }
}

void expectNoSharedRegister(std::vector<Span> spans) {
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_GE(spans[i].first, spans[i - 1].first + spans[i - 1].count)
            << "registers " << spans[i - 1].first << "+" << spans[i - 1].count << " and " << spans[i].first;
}

// The first registers of the ticked variables of the ticked nodes with at least one such
// variable, wired nodes first, as the compiler takes them.
std::vector<std::uint32_t> publishedRegisters(const std::vector<TNodo>& nodes, bool wireless, int deviceType) {
    std::vector<std::uint32_t> registers;
    for (const auto& node : nodes) {
        const bool isWireless = deviceType == 7 && node.MBus_Type == 0;
        if (node.Enable != 1 || isWireless != wireless) continue;
        for (const auto& v : node.Var_List)
            if (v.Enable) registers.push_back(static_cast<std::uint32_t>(v.Modbus_Register));
    }
    return registers;
}

std::size_t compiledNodes(const std::vector<TNodo>& nodes, bool wireless, int deviceType) {
    return static_cast<std::size_t>(std::count_if(nodes.begin(), nodes.end(), [&](const TNodo& n) {
        const bool isWireless = deviceType == 7 && n.MBus_Type == 0;
        return n.Enable == 1 && isWireless == wireless &&
               std::any_of(n.Var_List.begin(), n.Var_List.end(), [](const TVariabile& v) { return v.Enable; });
    }));
}

std::vector<std::uint32_t> firsts(const std::vector<Span>& spans) {
    std::vector<std::uint32_t> out;
    for (const auto& s : spans) out.push_back(s.first);
    return out;
}

// ---- The model 7 project: a wired scan, then a wireless reception added to it ---------------

class Type7Project : public ::testing::TestWithParam<bool> {};

TEST_P(Type7Project, OpensInTheEditorAndCompiles) {
    const bool perNodeStarts = GetParam();
    TempFolder project;
    const auto file = project.file("M_Bus.xml");
    ParGenFields parameters;
    parameters.Sel_Dev_MBus_Present = 1;  // the wired port
    ASSERT_EQ(saveParGen(project.file("ParGen.xml"), parameters, 7), "");

    const auto line = demoLine();
    const auto radio = radioMeters();
    TSaveConfXML wiredIn = newDocument(14, 1);
    TSaveConfXML radioIn = newDocument(14);
    if (perNodeStarts) {
        std::vector<int> starts;
        for (std::size_t k = 0; k < line.size(); ++k) starts.push_back(static_cast<int>(1000 + 100 * k));
        wiredIn = perNode(14, starts, true, true);
        radioIn = perNode(14, {5000, 5100, 5200}, true, true);
    }
    wiredIn.File_Name = radioIn.File_Name = file;
    wiredIn.Cut_After = 2;

    const auto wiredResult = Save_XML_Conf_Wired(wiredIn, true, line, 7);
    ASSERT_TRUE(wiredResult.written()) << wiredResult.error;
    radioIn.Append = 1;
    radioIn.Mod_Start = static_cast<int>(wiredResult.Next_Register);
    const auto radioResult = Save_XML_Conf_Wireless(radioIn, false, radio, 7);
    ASSERT_TRUE(radioResult.written()) << radioResult.error;
    EXPECT_EQ(radioResult.Nodes_Without_Variables, 1);

    // The network editor.
    const auto read = ReadNetworkDocument(file, 7);
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.nodes.size(), line.size() + radio.size());
    for (std::size_t k = 0; k < line.size(); ++k) {
        EXPECT_EQ(read.nodes[k].MBus_Type, 1);
        EXPECT_EQ(read.nodes[k].Node_Pri, line[k].Primary_Addresss);
        EXPECT_EQ(read.nodes[k].Cut_After, 1);  // two telegrams
        EXPECT_EQ(read.nodes[k].Var_List.size(), line[k].List_Var.size());
    }
    EXPECT_EQ(read.nodes[line.size()].MBus_Type, 0);
    EXPECT_EQ(read.nodes[line.size()].wMBus_Key[0], "43");
    expectEditorAcceptsEveryEntry(read.nodes, 7, 0);

    // The image compiler, as "Update Device" and "cardenor-cli build-images" run it.
    const auto built = image::buildProjectImages(7, 0, project.path(), project.path() / "bin");
    ASSERT_TRUE(built.ok) << built.error;
    const auto bank = readText(project.path() / "bin" / "bank2.bin");
    const auto general = le32(bank, 9);
    const auto wiredNodes = static_cast<std::uint8_t>(bank.at(general + 20));
    const auto radioNodes = static_cast<std::uint8_t>(bank.at(general + 24));
    EXPECT_EQ(wiredNodes, compiledNodes(read.nodes, false, 7));
    EXPECT_EQ(wiredNodes, line.size() - 1);  // without the meter left out
    EXPECT_EQ(radioNodes, 2u);               // the encrypted meter has nothing to read yet

    const auto wiredMap = registerMap(bank, le32(bank, 5), le16(bank, general + 21));
    const auto radioMap = registerMap(bank, le32(bank, 17), le16(bank, general + 25));
    EXPECT_EQ(firsts(wiredMap), publishedRegisters(read.nodes, false, 7));
    EXPECT_EQ(firsts(radioMap), publishedRegisters(read.nodes, true, 7));

    std::vector<Span> spans = wiredMap;
    spans.insert(spans.end(), radioMap.begin(), radioMap.end());
    addNodeRegisters(bank, le32(bank, 1), wiredNodes, 31, 1, 2, spans);
    addNodeRegisters(bank, le32(bank, 13), radioNodes, 31, 1, 2, spans);
    if (perNodeStarts) {
        EXPECT_EQ(spans.size(), wiredMap.size() + radioMap.size() + 2 * (wiredNodes + radioNodes));
    }
    expectNoSharedRegister(spans);
}

INSTANTIATE_TEST_SUITE_P(Registers, Type7Project, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PerNodeStarts" : "RunningCounter"; });

// ---- A serial model: a secondary-address scan with per-node start registers ---------------

TEST(SerialModelProject, OpensInTheEditorAndCompiles) {
    TempFolder project;
    ASSERT_EQ(saveParGen(project.file("ParGen.xml"), ParGenFields{}, 2), "");
    std::vector<TSlave_MBus> line{corpusMeter("landis+gyr_ultraheat_t230"), corpusMeter("minol_minocal_c2"),
                                  corpusMeter("itron_cyble_m-bus_v1.4_cold_water"), corpusMeter("SEN_Pollustat"),
                                  corpusMeter("THI_cma10")};
    line[1].List_Var[0].Enable = false;
    auto in = perNode(0, {10, 200, 300, 400, 500}, true, true);
    in.Node_ID_Type = 1;
    in.File_Name = project.file("M_Bus.xml");
    const auto result = Save_XML_Conf_Wired(in, false, line, 2);
    ASSERT_TRUE(result.written()) << result.error;

    const auto read = ReadNetworkDocument(in.File_Name, 2);
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.nodes.size(), line.size());
    EXPECT_EQ(read.nodes[0].Node_ID_Type, 1);
    EXPECT_EQ(read.nodes[0].Node_Sec, 66660205);
    EXPECT_EQ(read.nodes[4].Node_Sec, 2);
    EXPECT_EQ(read.nodes[1].Node_State, 200);
    EXPECT_EQ(read.nodes[1].Ident_Num, 201);
    expectEditorAcceptsEveryEntry(read.nodes, 2, 0);

    const auto built = image::buildProjectImages(2, 0, project.path(), project.path() / "bin");
    ASSERT_TRUE(built.ok) << built.error;
    ASSERT_EQ(built.files.size(), 1u);
    EXPECT_EQ(built.files[0].name, "bank.bin");
    const auto bank = readText(project.path() / "bin" / "bank.bin");
    const auto settings = le32(bank, 8);
    EXPECT_EQ(static_cast<std::uint8_t>(bank.at(settings + 10)), line.size());
    const auto map = registerMap(bank, le32(bank, 4), le16(bank, settings + 11));
    EXPECT_EQ(firsts(map), publishedRegisters(read.nodes, false, 2));
    // The node table holds the secondary addresses in BCD, big-endian.
    EXPECT_EQ(static_cast<std::uint8_t>(bank.at(12 + 1)), 0x66);
    EXPECT_EQ(static_cast<std::uint8_t>(bank.at(12 + 4)), 0x05);
    std::vector<Span> spans = map;
    addNodeRegisters(bank, 12, line.size(), 27, 1, 2, spans);
    expectNoSharedRegister(spans);
}

}  // namespace
}  // namespace cardenor::scan
