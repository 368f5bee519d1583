#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/Settings.h"

namespace fs = std::filesystem;
using namespace cardenor;

namespace {
struct SettingsTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("cardenor-settings-" + std::to_string(::getpid()));
    AppState state{7};
    void SetUp() override {
        fs::create_directories(dir);
        state.App_Dir = dir;
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& text) { std::ofstream(dir / "Cardenor.xml", std::ios::binary) << text; }
    std::string read() {
        std::ifstream in(dir / "Cardenor.xml", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};
}  // namespace

TEST_F(SettingsTest, DefaultsWrittenInOrder) {
    readSettings(state);
    ASSERT_EQ(Save_Setting(state), "");
    EXPECT_EQ(
        read(),
        "<Conf_Settings><lastproj><projectname></projectname></lastproj><lastipadd><ipaddress>192.168.2.205</ipaddress>"
        "</lastipadd><lastlang><language>English</language></lastlang><lastinternet>"
        "<enable_internet>0</enable_internet><enable_update>0</enable_update></lastinternet></Conf_Settings>");
}

TEST_F(SettingsTest, RoundTrip) {
    state.Project_Name = "Plant 1 & Co";
    state.Last_IP_Address = "10.0.0.7";
    state.Language = "Italiano";
    state.Enable_Internet = true;
    state.Enable_Update = true;
    ASSERT_EQ(Save_Setting(state), "");
    AppState again(7);
    again.App_Dir = dir;
    readSettings(again);
    EXPECT_EQ(again.Project_Name, "Plant 1 & Co");
    EXPECT_EQ(again.Last_IP_Address, "10.0.0.7");
    EXPECT_EQ(again.Language, "Italiano");
    EXPECT_TRUE(again.Enable_Internet);
    EXPECT_TRUE(again.Enable_Update);
}

TEST_F(SettingsTest, EachValueFallsBackOnItsOwn) {
    struct Case {
        const char* document;
        const char* project;
        const char* ip;
        const char* language;
        bool internet, update;
    } cases[] = {
        {"<X><lastinternet><enable_internet>1</enable_internet></lastinternet></X>", "", "192.168.2.205", "English",
         true, false},
        {"<Conf_Settings><lastproj><projectname>P</projectname></lastproj><lastlang/></Conf_Settings>", "P",
         "192.168.2.205", "English", false, false},
        {"<Conf_Settings><lastinternet><enable_internet>true</enable_internet><enable_update>1</enable_update>"
         "</lastinternet></Conf_Settings>",
         "", "192.168.2.205", "English", false, true},
        {"<Conf_Settings><lastproj><projectname>P</projectname>", "", "192.168.2.205", "English", false, false},
        {"\x00\xff garbage", "", "192.168.2.205", "English", false, false},
        {"", "", "192.168.2.205", "English", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        write(c.document);
        state.Project_Name = "stale";
        state.Enable_Internet = state.Enable_Update = true;
        readSettings(state);
        EXPECT_EQ(state.Project_Name, c.project);
        EXPECT_EQ(state.Last_IP_Address, c.ip);
        EXPECT_EQ(state.Language, c.language);
        EXPECT_EQ(state.Enable_Internet, c.internet);
        EXPECT_EQ(state.Enable_Update, c.update);
    }
}

TEST_F(SettingsTest, UnwritableFolderReportsAndKeepsOldFile) {
    write("<Conf_Settings/>");
    state.App_Dir = dir / "missing";
    EXPECT_NE(Save_Setting(state), "");
    EXPECT_EQ(read(), "<Conf_Settings/>");
}

TEST_F(SettingsTest, ScanAddressRememberedAfterTheOtherValues) {
    state.Last_Scan_IP_Address = "127.0.0.1";
    state.Last_Scan_Port = "10000";
    state.Last_Scan_Project_Address = "192.168.2.205";
    ASSERT_EQ(Save_Setting(state), "");
    EXPECT_EQ(
        read(),
        "<Conf_Settings><lastproj><projectname></projectname></lastproj><lastipadd><ipaddress>192.168.2.205</ipaddress>"
        "</lastipadd><lastlang><language>English</language></lastlang><lastinternet>"
        "<enable_internet>0</enable_internet><enable_update>0</enable_update></lastinternet>"
        "<lastscan><ipaddress>127.0.0.1</ipaddress><port>10000</port>"
        "<projectaddress>192.168.2.205</projectaddress></lastscan></Conf_Settings>");
    AppState again(7);
    again.App_Dir = dir;
    readSettings(again);
    EXPECT_EQ(again.Last_Scan_IP_Address, "127.0.0.1");
    EXPECT_EQ(again.Last_Scan_Port, "10000");
    EXPECT_EQ(again.Last_Scan_Project_Address, "192.168.2.205");

    // A file without them forgets what was remembered before.
    write("<Conf_Settings><lastlang><language>English</language></lastlang></Conf_Settings>");
    readSettings(again);
    EXPECT_EQ(again.Last_Scan_IP_Address, "");
    EXPECT_EQ(again.Last_Scan_Port, "");
    EXPECT_EQ(again.Last_Scan_Project_Address, "");
}
