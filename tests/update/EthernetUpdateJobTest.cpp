#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/XmlText.h"
#include "update/EthernetUpdateJob.h"

namespace fs = std::filesystem;
using cardenor::childText;
using cardenor::EthernetUpdateJob;
using cardenor::UpdateOptions;

namespace {

using Elements = std::vector<std::pair<std::string, std::string>>;

const fs::path kMaster = fs::path("C:") / "Tools" / "MASTER";
const fs::path kProject = fs::path("C:") / "Tools" / "PROJECTS" / "Plant A";

std::string native(const fs::path& p) {
    const auto t = p.u8string();
    return std::string(t.begin(), t.end());
}
std::string master(const char* file) { return native(kMaster / file); }
std::string bin(const char* file) { return native(kProject / "bin" / file); }

// The child elements of node with their texts, in document order.
Elements elementsOf(pugi::xml_node node) {
    Elements out;
    for (auto child : node.children())
        if (child.type() == pugi::node_element) out.emplace_back(child.name(), child.text().get());
    return out;
}

std::vector<Elements> operationsOf(pugi::xml_node operations) {
    std::vector<Elements> out;
    for (auto child : operations.children()) {
        EXPECT_STREQ(child.name(), "Operation");
        out.push_back(elementsOf(child));
    }
    return out;
}

struct Wid {
    std::string write, address, command, data;
};

// One Operation as the updater reads it; wid is absent where the operation has no WID group.
Elements op(const std::string& protection, const std::string& file, const std::string& start, const std::string& bank,
            const std::string& readBack, const std::string& writeCss, const std::string& addressCss,
            const std::optional<Wid>& wid, const std::string& after) {
    Elements e = {{"Ope_Protection_Enabled", protection},
                  {"Ope_GoToBoot_Before", "0"},
                  {"Ope_GoToApp_Before", "0"},
                  {"Ope_IP_Address", ""},
                  {"Ope_Port", "2008"},
                  {"Ope_Port_Sec", "2007"},
                  {"Ope_Erase_Memory", "0"},
                  {"Ope_FileName", file},
                  {"Ope_Start_Address", start},
                  {"Ope_Memory_Type", "0"},
                  {"Ope_Bank_Type", bank},
                  {"Ope_Read_Back", readBack},
                  {"Ope_Write_CSS", writeCss},
                  {"Ope_Address_CSS", addressCss},
                  {"Ope_Command_CSS", "0x0B"}};
    if (wid) {
        e.push_back({"Ope_Write_Internal_Data", wid->write});
        e.push_back({"Ope_WID_Address", wid->address});
        e.push_back({"Ope_WID_Command", wid->command});
        e.push_back({"Ope_WID_Data", wid->data});
    }
    e.push_back({"Ope_GoToApp_After", after});
    return e;
}

pugi::xml_document build(int type, UpdateOptions options, const std::string& ip = "192.168.2.205") {
    pugi::xml_document doc;
    EthernetUpdateJob::Compile_XML_Parameter(doc, {type, ip, kMaster, kProject, options});
    return doc;
}

std::vector<std::string> protectionsOf(const pugi::xml_document& doc) {
    std::vector<std::string> codes;
    for (const auto& [name, text] : elementsOf(doc.child("Ethernet_Update").child("Protections"))) {
        EXPECT_EQ(name, "Protection");
        codes.push_back(text);
    }
    return codes;
}

}  // namespace

TEST(EthernetUpdateJob, HeaderElementsInOrder) {
    const auto doc = build(7, {});
    const auto root = cardenor::firstElement(doc);
    ASSERT_STREQ(root.name(), "Ethernet_Update");
    std::vector<std::string> names;
    for (const auto& [name, text] : elementsOf(root)) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Version", "Title", "IP_Address_Dev", "Application_Port", "Boot_Port",
                                               "Boot_Port_Sec", "Address_Protection", "Protections", "Operations"}));
    EXPECT_EQ(childText(root, "Version"), "1000");
    EXPECT_EQ(childText(root, "IP_Address_Dev"), "192.168.2.205");
    EXPECT_EQ(childText(root, "Application_Port"), "10000");
    EXPECT_EQ(childText(root, "Boot_Port"), "2008");
    EXPECT_EQ(childText(root, "Boot_Port_Sec"), "2007");
    EXPECT_EQ(childText(root, "Address_Protection"), "0x78000");
}

TEST(EthernetUpdateJob, TitleAndProtectionCountPerType) {
    struct Case {
        int type;
        const char* title;
        std::size_t protections;
        bool esp32;
    };
    const Case cases[] = {
        {1, "Tarvix - SW83220-B2 Ethernet Update", 3, true},
        {2, "Tarvix - SW83210-B2 Ethernet Update", 1, false},
        {3, "Tarvix - SW83240-B2 Ethernet Update", 1, false},
        {4, "Tarvix - Ethernet Update", 1, false},
        {5, "Tarvix - Ethernet Update", 1, false},
        {6, "Tarvix - SW83260 Ethernet Update", 2, false},
        {7, "Tarvix - SW83270 Ethernet Update", 2, false},
        // The second-brand editions get their base model's job under their own brand.
        {1001, "Brontix - SW83220-B2 Ethernet Update", 3, true},
        {1007, "Brontix - SW83270 Ethernet Update", 2, false},
    };
    const auto type2Codes = protectionsOf(build(2, {}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto doc = build(c.type, {});
        const auto root = doc.child("Ethernet_Update");
        EXPECT_EQ(childText(root, "Title"), c.title);
        const auto codes = protectionsOf(doc);
        EXPECT_EQ(codes.size(), c.protections);
        for (const auto& code : codes) {
            ASSERT_GT(code.size(), 2u);
            EXPECT_EQ(code.substr(0, 2), "0x");
            EXPECT_EQ(code.find_first_not_of("0123456789ABCDEF", 2), std::string::npos) << code;
        }
        if (c.type == 4 || c.type == 5) {
            EXPECT_EQ(codes, type2Codes);
        }
        EXPECT_EQ(bool(root.child("ESP32")), c.esp32);
        EXPECT_EQ(EthernetUpdateJob::protectionCodes(c.type), codes);
    }
    // Each model has its own codes.
    EXPECT_NE(protectionsOf(build(3, {})), type2Codes);
    EXPECT_NE(protectionsOf(build(6, {})), protectionsOf(build(7, {})));
}

TEST(EthernetUpdateJob, Type7OperationsFollowTheBoxes) {
    const Wid wid{"1", "0x78200", "0x0B", "0x00"};
    struct Case {
        const char* name;
        UpdateOptions options;
        std::vector<Elements> expected;
    };
    const std::vector<Case> cases = {
        {"all boxes",
         {true, true, true, true},
         {op("", master("sim83270.sim"), "0x8000", "1", "1", "1", "0x78100", std::nullopt, "0"),
          op("", bin("bank1.bin"), "0x68000", "2", "1", "0", "0x50100", std::nullopt, "0"),
          op("", bin("bank2.bin"), "0x50800", "2", "1", "0", "0x50100", wid, "1")}},
        {"only Configuration",
         {false, false, true, false},
         {op("", bin("bank1.bin"), "0x68000", "2", "0", "0", "0x50100", std::nullopt, "0"),
          op("", bin("bank2.bin"), "0x50800", "2", "0", "0", "0x50100", wid, "1")}},
        {"Configuration read back, firmware box off",
         {false, true, true, true},
         {op("", bin("bank1.bin"), "0x68000", "2", "1", "0", "0x50100", std::nullopt, "0"),
          op("", bin("bank2.bin"), "0x50800", "2", "1", "0", "0x50100", wid, "1")}},
        {"only Firmware",
         {true, false, false, false},
         {op("", master("sim83270.sim"), "0x8000", "1", "0", "1", "0x78100", std::nullopt, "1")}},
        {"Firmware read back, configuration off",
         {true, true, false, true},
         {op("", master("sim83270.sim"), "0x8000", "1", "1", "1", "0x78100", std::nullopt, "1")}},
        {"none", {false, false, false, false}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = build(7, c.options);
        const auto root = doc.child("Ethernet_Update");
        ASSERT_TRUE(root.child("Operations"));
        EXPECT_EQ(operationsOf(root.child("Operations")), c.expected);
        EXPECT_FALSE(root.child("ESP32"));
    }
}

TEST(EthernetUpdateJob, Type1HasFiveMainAndThreeEsp32Operations) {
    const auto doc = build(1, {});
    const auto root = doc.child("Ethernet_Update");
    const auto codes = protectionsOf(doc);
    ASSERT_EQ(codes.size(), 3u);
    const std::string p12 = codes[0] + ", " + codes[1];
    const std::string p3 = codes[2];
    const Wid main{"0", "0x78300", "0x0B", ""};
    const std::vector<Elements> expectedMain = {
        op(p12, master("Sim83220-B2.sim"), "0x8000", "1", "1", "1", "0x78100", main, "0"),
        op(p3, master("Sim83220-B2_B209.sim"), "0x8000", "1", "1", "1", "0x78100", main, "0"),
        op(p12, bin("bank.bin"), "0x50000", "2", "1", "0", "0x50100", main, "1"),
        op(p3, bin("bank1.bin"), "0x68000", "2", "1", "0", "0x50100", main, "0"),
        op(p3, bin("bank2.bin"), "0x50800", "2", "1", "0", "0x50100", main, "1"),
    };
    EXPECT_EQ(operationsOf(root.child("Operations")), expectedMain);

    const auto esp32 = root.child("ESP32");
    ASSERT_TRUE(esp32);
    EXPECT_EQ(esp32.previous_sibling(), root.child("Operations"));
    std::vector<std::string> names;
    for (const auto& [name, text] : elementsOf(esp32)) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Address_Protection", "Operations"}));
    EXPECT_EQ(childText(esp32, "Address_Protection"), "0x7800");
    const Wid espWid{"0", "0x07810", "0x02", "0x00, 0x00, 0x00, 0x01"};
    const std::vector<Elements> expectedEsp32 = {
        op("", master("Sim83220_ESP32.sim"), "0x110000", "1", "1", "0", "0x78100", std::nullopt, "0"),
        op("", bin("bank1_ESP32.bin"), "0x09000", "2", "1", "0", "0x50100", espWid, "0"),
        op("", bin("bank2_ESP32.bin"), "0x310000", "2", "1", "0", "0x50100", espWid, "1"),
    };
    EXPECT_EQ(operationsOf(esp32.child("Operations")), expectedEsp32);
}

TEST(EthernetUpdateJob, Type1WithoutConfigurationKeepsFirmwareInBothGroups) {
    const auto doc = build(1, {true, false, false, true});
    const auto root = doc.child("Ethernet_Update");
    const auto main = operationsOf(root.child("Operations"));
    const auto esp32 = operationsOf(root.child("ESP32").child("Operations"));
    ASSERT_EQ(main.size(), 2u);
    ASSERT_EQ(esp32.size(), 1u);
    for (const auto& e : {main[0], main[1], esp32[0]}) {
        EXPECT_EQ(e[11], (std::pair<std::string, std::string>{"Ope_Read_Back", "0"}));
        EXPECT_EQ(e.back(), (std::pair<std::string, std::string>{"Ope_GoToApp_After", "1"}));
    }
    // No box: both groups stay, empty.
    const auto none = build(1, {false, false, false, false});
    EXPECT_TRUE(none.child("Ethernet_Update").child("Operations"));
    EXPECT_FALSE(none.child("Ethernet_Update").child("Operations").first_child());
    EXPECT_TRUE(none.child("Ethernet_Update").child("ESP32").child("Operations"));
    EXPECT_FALSE(none.child("Ethernet_Update").child("ESP32").child("Operations").first_child());
}

TEST(EthernetUpdateJob, SingleProcessorModelsDifferInFirmwareAndWid) {
    struct Case {
        int type;
        const char* firmware;
        bool bank2Wid;
    };
    const Case cases[] = {
        {2, "sim83210K.sim", false}, {3, "sim83240K.sim", false},  {6, "sim83260.sim", true},
        {7, "sim83270.sim", true},   {1007, "sim83270.sim", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto ops = operationsOf(build(c.type, {}).child("Ethernet_Update").child("Operations"));
        ASSERT_EQ(ops.size(), 3u);
        EXPECT_EQ(ops[0][7].second, master(c.firmware));
        EXPECT_EQ(ops[0].size(), 16u);
        EXPECT_EQ(ops[1].size(), 16u);
        EXPECT_EQ(ops[2].size(), c.bank2Wid ? 20u : 16u);
        for (const auto& e : ops) EXPECT_EQ(e[0].second, "");
    }
    // Models without an Ethernet job of their own write no operations.
    for (int type : {4, 5}) {
        const auto doc = build(type, {});
        EXPECT_FALSE(doc.child("Ethernet_Update").child("Operations").first_child()) << type;
        EXPECT_FALSE(EthernetUpdateJob::startsUpdater(type));
    }
    for (int type : {1, 1001, 2, 3, 6, 7, 1007}) EXPECT_TRUE(EthernetUpdateJob::startsUpdater(type)) << type;
}

TEST(EthernetUpdateJob, SavedBesideTheProgramWithoutDeclarationReplacingTheOldJob) {
    const auto dir = fs::temp_directory_path() / "cardenor update job & <test>";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto file = dir / "Ethernet_Update.xml";
    { std::ofstream(file) << "old job"; }
    EthernetUpdateJob::Input input{7, "10.0.0.7", dir / "MASTER", dir / "PROJECTS" / "a&b <c>", {}};
    ASSERT_EQ(EthernetUpdateJob::save(dir, input), "");
    EXPECT_EQ(EthernetUpdateJob::jobFile(dir), file);

    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().rfind("<Ethernet_Update>", 0), 0u) << text.str().substr(0, 60);
    pugi::xml_document doc;
    ASSERT_TRUE(cardenor::loadXmlFile(file, doc));
    // Markup characters in a path come back as they were.
    const auto ops = operationsOf(doc.child("Ethernet_Update").child("Operations"));
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[1][7].second, native(dir / "PROJECTS" / "a&b <c>" / "bin" / "bank1.bin"));
    EXPECT_EQ(childText(doc.child("Ethernet_Update"), "IP_Address_Dev"), "10.0.0.7");
    fs::remove_all(dir);
}

TEST(EthernetUpdateJob, SaveIntoAMissingFolderFailsAndSaysWhy) {
    const auto dir = fs::temp_directory_path() / "cardenor-update-no-such-folder" / "deeper";
    fs::remove_all(dir.parent_path());
    EthernetUpdateJob::Input input{7, "10.0.0.7", dir, dir, {}};
    EXPECT_NE(EthernetUpdateJob::save(dir, input), "");
    EXPECT_FALSE(fs::exists(dir / "Ethernet_Update.xml"));
}

TEST(EthernetUpdateJob, UpdaterProgramAndDeviceName) {
    const fs::path app = fs::path("opt") / "Cardenor";
#ifdef _WIN32
    EXPECT_EQ(EthernetUpdateJob::updaterProgram(app), app / "Ethernet_Update.exe");
#else
    EXPECT_EQ(EthernetUpdateJob::updaterProgram(app), app / "Ethernet_Update");
#endif
    const std::pair<int, const char*> names[] = {
        {1, " HD83220"}, {1001, " HD83220"}, {2, " HD83210"}, {3, " HD83240"}, {6, " HD83260"},
        {7, " HD83270"}, {1007, " HD83270"}, {4, ""},         {5, ""}};
    for (const auto& [type, name] : names) EXPECT_EQ(EthernetUpdateJob::deviceName(type), name) << type;
}

#ifndef _WIN32
// The whole job of the shipped model, byte for byte as the updater reads it: no declaration,
// no indentation, empty elements written open and closed.
TEST(EthernetUpdateJob, Type7JobMatchesTheGoldenFile) {
    const auto dir = fs::temp_directory_path() / "cardenor-update-golden";
    fs::remove_all(dir);
    fs::create_directories(dir);
    EthernetUpdateJob::Input input{7, "192.168.2.205", "/opt/Cardenor/MASTER", "/opt/Cardenor/PROJECTS/Plant A", {}};
    ASSERT_EQ(EthernetUpdateJob::save(dir, input), "");
    const auto read = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string expected = read(fs::path(CARDENOR_TEST_DATA_DIR) / "update" / "Ethernet_Update_type7_all.xml");
    ASSERT_FALSE(expected.empty());
    const std::string actual = read(dir / "Ethernet_Update.xml");
    const auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    EXPECT_EQ(actual, expected) << "first difference at offset " << (mismatch.first - expected.begin());
    fs::remove_all(dir);
}
#endif
