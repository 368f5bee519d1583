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

// The sample settings files (also the seeds of the settings fuzzer), read from their bytes.
TEST(SettingsText, SampleFiles) {
    struct Case {
        const char* file;
        const char* project;
        const char* ip;
        const char* language;
        bool internet;
        bool update;
    } const cases[] = {
        {"defaults.xml", "Plant1", "192.168.2.205", "English", false, false},
        {"all-values.xml",
         "Heizung S\xC3\xBC"
         "d & Co",
         "10.0.0.7", "Italiano", true, true},
        {"missing-elements.xml", "", "192.168.2.205", "Italiano", true, false},
        {"declaration-comments-crlf.xml", " Plant 2 ", "192.168.0.1", "English", false, false},
        {"bom-and-odd-flags.xml", "BOM", "192.168.2.205", "English", false, false},  // only "1" is true
        {"truncated.xml", "", "192.168.2.205", "English", false, false},             // not XML: defaults
    };
    for (const auto& c : cases) {
        std::ifstream in(fs::path(CARDENOR_TEST_DATA_DIR) / "base" / "settings" / c.file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(bytes.empty()) << c.file;
        AppState state(7);
        readSettingsText(state, bytes);
        EXPECT_EQ(state.Project_Name, c.project) << c.file;
        EXPECT_EQ(state.Last_IP_Address, c.ip) << c.file;
        EXPECT_EQ(state.Language, c.language) << c.file;
        EXPECT_EQ(state.Enable_Internet, c.internet) << c.file;
        EXPECT_EQ(state.Enable_Update, c.update) << c.file;
        // Written back, the settings read the same.
        AppState again(7);
        readSettingsText(again, settingsDocument(state));
        EXPECT_EQ(again.Project_Name, state.Project_Name) << c.file;
        EXPECT_EQ(again.Last_IP_Address, state.Last_IP_Address) << c.file;
    }
}

TEST(SettingsText, CarriageReturnInAValueSurvivesASave) {
    // A hand-edited file may hold one as a character reference; saving must not turn it into a
    // line feed.
    AppState state(7);
    readSettingsText(state, "<Conf_Settings><lastlang><language>A&#13;B</language></lastlang></Conf_Settings>");
    ASSERT_EQ(state.Language, "A\rB");
    AppState again(7);
    readSettingsText(again, settingsDocument(state));
    EXPECT_EQ(again.Language, "A\rB");
}
