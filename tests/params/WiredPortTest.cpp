// Whether the converter reads the wired meters (the wired M-Bus port of ParGen.xml), and switching
// the port on without touching the rest of the document.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "params/ParGenDocument.h"
#include "params/WiredPort.h"

namespace fs = std::filesystem;
using namespace cardenor;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WiredPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("cardenor-wired-port-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path parGen() const { return m_dir / "ParGen.xml"; }
    void write(const std::string& text) const { std::ofstream(parGen(), std::ios::binary) << text; }

    fs::path m_dir;
};

struct PortCase {
    const char* name;
    int deviceType;
    const char* document;  // nullptr: no ParGen.xml
    WiredPortState expected;
};

class WiredPortStates : public WiredPortTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(WiredPortStates, AsTheImageCompilerCountsIt) {
    const auto& c = GetParam();
    if (c.document) write(c.document);
    EXPECT_EQ(wiredPortState(c.deviceType, parGen()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, WiredPortStates,
    ::testing::Values(PortCase{"Type1AlwaysHasIt", 1, nullptr, WiredPortState::Present},
                      PortCase{"Type1001AlwaysHasIt", 1001, nullptr, WiredPortState::Present},
                      PortCase{"Type2AlwaysHasIt", 2,
                               "<GeneralParameter><Sel_Dev_MBus_Present>0</Sel_Dev_MBus_Present>"
                               "</GeneralParameter>",
                               WiredPortState::Present},
                      PortCase{"Type3AlwaysHasIt", 3, nullptr, WiredPortState::Present},
                      PortCase{"Type7WithoutParGen", 7, nullptr, WiredPortState::NoParGen},
                      PortCase{"Type7Unreadable", 7, "<GeneralParameter>", WiredPortState::NoParGen},
                      PortCase{"Type7NotPresent", 7,
                               "<GeneralParameter><Sel_Dev_MBus_Present>0</Sel_Dev_MBus_Present>"
                               "</GeneralParameter>",
                               WiredPortState::NotPresent},
                      PortCase{"Type7ElementMissing", 7, "<GeneralParameter><IP_1>10</IP_1></GeneralParameter>",
                               WiredPortState::NotPresent},
                      PortCase{"Type7NotANumber", 7,
                               "<GeneralParameter><Sel_Dev_MBus_Present>yes</Sel_Dev_MBus_Present>"
                               "</GeneralParameter>",
                               WiredPortState::NotPresent},
                      PortCase{"Type7Present", 7,
                               "<GeneralParameter><Sel_Dev_MBus_Present>1</Sel_Dev_MBus_Present>"
                               "</GeneralParameter>",
                               WiredPortState::Present},
                      PortCase{"Type6PresentInHexadecimal", 6,
                               "<GeneralParameter><Sel_Dev_MBus_Present>0x1</Sel_Dev_MBus_Present>"
                               "</GeneralParameter>",
                               WiredPortState::Present},
                      PortCase{"Type1007NotPresent", 1007,
                               "<GeneralParameter><Sel_Dev_MBus_Present>2</Sel_Dev_MBus_Present>"
                               "</GeneralParameter>",
                               WiredPortState::NotPresent}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WiredPortTest, SwitchingOnChangesThePortOnly) {
    ParGenFields fields = parGenDefaults(7);
    fields.IP_4 = "77";
    fields.TCP_Port = "5020";
    fields.Meter_Req_Delay = "abc";  // a value the editor would refuse stays as it is
    ASSERT_EQ(saveParGen(parGen(), fields, 7), "");
    const auto before = readAll(parGen());
    ASSERT_EQ(wiredPortState(7, parGen()), WiredPortState::NotPresent);

    EXPECT_EQ(switchWiredPortOn(7, parGen()), "");
    EXPECT_EQ(wiredPortState(7, parGen()), WiredPortState::Present);
    auto expected = before;
    const std::string off = "<Sel_Dev_MBus_Present>0</Sel_Dev_MBus_Present>";
    expected.replace(expected.find(off), off.size(), "<Sel_Dev_MBus_Present>1</Sel_Dev_MBus_Present>");
    EXPECT_EQ(readAll(parGen()), expected);
}

TEST_F(WiredPortTest, SwitchingOnAddsAMissingElement) {
    write("<GeneralParameter><IP_1>10</IP_1></GeneralParameter><!--SW_VERSION = 1.523-->");
    EXPECT_EQ(switchWiredPortOn(7, parGen()), "");
    EXPECT_EQ(readAll(parGen()),
              "<GeneralParameter><Sel_Dev_MBus_Present>1</Sel_Dev_MBus_Present><IP_1>10</IP_1></GeneralParameter>"
              "<!--SW_VERSION = 1.523-->");
}

TEST_F(WiredPortTest, SwitchingOnWithoutParGenWritesTheDefaultsWithThePort) {
    EXPECT_EQ(switchWiredPortOn(7, parGen()), "");
    auto expected = parGenDefaults(7);
    expected.Sel_Dev_MBus_Present = 1;
    EXPECT_EQ(readAll(parGen()), parGenToXml(expected, 7));
}

TEST_F(WiredPortTest, AnUnreadableParGenIsLeftAlone) {
    write("<GeneralParameter><IP_1>10</IP_1>");
    EXPECT_NE(switchWiredPortOn(7, parGen()), "");
    EXPECT_EQ(readAll(parGen()), "<GeneralParameter><IP_1>10</IP_1>");
}

}  // namespace
