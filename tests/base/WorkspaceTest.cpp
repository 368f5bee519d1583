#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/SerialPorts.h"
#include "base/Settings.h"
#include "base/Workspace.h"

namespace fs = std::filesystem;
using namespace cardenor;

namespace {
struct WorkspaceTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("cardenor-ws-" + std::to_string(::getpid()));
    AppState state{7};
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};
}  // namespace

TEST_F(WorkspaceTest, FirstStartInEmptyFolder) {
    startUp(state, dir);
    for (const char* sub : {"MASTER", "PROJECTS", "LANGUAGE"}) EXPECT_TRUE(fs::is_directory(dir / sub)) << sub;
    EXPECT_FALSE(state.hasActiveProject());
    EXPECT_EQ(state.Language, "English");
    EXPECT_EQ(state.Messages[0], "Begin");
    EXPECT_FALSE(fs::exists(dir / "Cardenor.xml"));  // written on exit, not at start
}

TEST_F(WorkspaceTest, RememberedConfigurationWhoseFolderIsGone) {
    initWorkspace(state, dir);
    state.Project_Name = "Gone";
    ASSERT_EQ(Save_Setting(state), "");
    AppState next(7);
    startUp(next, dir);
    EXPECT_FALSE(next.hasActiveProject());
    EXPECT_EQ(next.Project_Name, "Gone");  // written back unchanged on exit
    fs::create_directory(dir / "PROJECTS" / "Gone");
    AppState later(7);
    startUp(later, dir);
    EXPECT_TRUE(later.hasActiveProject());
    EXPECT_EQ(later.File_MBus, dir / "PROJECTS" / "Gone" / "M_Bus.xml");
}

TEST_F(WorkspaceTest, CreateProjectMessages) {
    initWorkspace(state, dir);
    EXPECT_EQ(createProject(state, ""), 32);
    EXPECT_EQ(createProject(state, "Plant1"), 0);
    EXPECT_TRUE(fs::is_directory(dir / "PROJECTS" / "Plant1" / "bin"));
    EXPECT_EQ(state.Project_Dir, dir / "PROJECTS" / "Plant1");
    EXPECT_EQ(state.File_ParGen, dir / "PROJECTS" / "Plant1" / "ParGen.xml");
    EXPECT_EQ(createProject(state, "Plant1"), 31);
    // Names that would reach outside PROJECTS are refused and create nothing.
    for (const char* name : {"..", ".", "../Escaped", "a/b", "/tmp/abs", "a\\b"}) {
        EXPECT_EQ(createProject(state, name), 30) << name;
    }
    EXPECT_FALSE(fs::exists(dir / "Escaped"));
    EXPECT_FALSE(fs::exists(dir / "PROJECTS" / "a"));
    EXPECT_EQ(state.Project_Name, "Plant1");
    // Blanks are kept exactly as typed.
    EXPECT_EQ(createProject(state, " Plant1 "), 0);
    EXPECT_TRUE(fs::is_directory(dir / "PROJECTS" / " Plant1 "));
}

TEST_F(WorkspaceTest, NamesThatWouldNotSurviveARestartAreRefused) {
    initWorkspace(state, dir);
    for (const char* name : {" ", "   ", "Plant\r1", "Plant1\r", "Line\nTwo", "Tab\there", "\x7F"}) {
        EXPECT_EQ(createProject(state, name), 30) << name;
        EXPECT_FALSE(fs::exists(dir / "PROJECTS" / name)) << name;
    }
    EXPECT_FALSE(state.hasActiveProject());
    // Each accepted name is the one the next start restores.
    for (const char* name : {" Plant 2 ", "Heizung-Süd", "a.b"}) {
        ASSERT_EQ(createProject(state, name), 0) << name;
        ASSERT_EQ(Save_Setting(state), "");
        AppState next(7);
        startUp(next, dir);
        EXPECT_EQ(next.Project_Name, name);
        EXPECT_TRUE(next.hasActiveProject()) << name;
    }
}

TEST_F(WorkspaceTest, StartUpRemovesWhatKilledSettingsSavesLeft) {
    initWorkspace(state, dir);
    ASSERT_EQ(Save_Setting(state), "");
    std::ofstream(dir / ".Cardenor.xml.tmp-0123456789abcdef") << "<Conf_Settings><lastproj>";
    std::ofstream(dir / ".Cardenor.xml.tmp-fedcba9876543210") << "";
    std::ofstream(dir / "notes.txt") << "kept";
    AppState next(7);
    startUp(next, dir);
    EXPECT_FALSE(fs::exists(dir / ".Cardenor.xml.tmp-0123456789abcdef"));
    EXPECT_FALSE(fs::exists(dir / ".Cardenor.xml.tmp-fedcba9876543210"));
    EXPECT_TRUE(fs::exists(dir / "notes.txt"));
    EXPECT_TRUE(fs::exists(dir / "Cardenor.xml"));
}

TEST_F(WorkspaceTest, PreselectIgnoresCase) {
    initWorkspace(state, dir);
    state.Project_Dir = dir / "PROJECTS" / "BETA";
    EXPECT_EQ(preselectConfiguration({"alpha", "Beta"}, state), 1);
    state.Project_Dir.clear();
    EXPECT_EQ(preselectConfiguration({"alpha", "Beta"}, state), 0);
    EXPECT_EQ(preselectConfiguration({}, state), -1);
}

TEST_F(WorkspaceTest, OpenEmptyNameLeavesNoConfiguration) {
    initWorkspace(state, dir);
    ASSERT_EQ(createProject(state, "P"), 0);
    openConfiguration(state, "");
    EXPECT_FALSE(state.hasActiveProject());
    EXPECT_EQ(state.Project_Name, "");
    openConfiguration(state, "P");
    EXPECT_EQ(state.Project_Dir, dir / "PROJECTS" / "P");
}

TEST_F(WorkspaceTest, DeviceVariantFromParGen) {
    initWorkspace(state, dir);
    struct Case {
        int type;
        const char* document;  // nullptr: no ParGen.xml
        int variant;
    } cases[] = {
        {2, "<ParGen><Sel_Dev>1</Sel_Dev></ParGen>", 1},
        {2, nullptr, 0},
        {3, "<ParGen/>", 0},
        {3, "<ParGen><Sel_Dev>one</Sel_Dev></ParGen>", 0},
        {1, "<ParGen><Sel_Dev>1</Sel_Dev>", 0},
        {1001, "<P><Sel_Dev>1</Sel_Dev></P>", 1},
        {7, "<ParGen><Sel_Dev>1</Sel_Dev></ParGen>", 0},
        {1, "<ParGen><Sel_Dev>$1</Sel_Dev></ParGen>", 0},
    };
    for (const auto& c : cases) {
        AppState s(c.type);
        initWorkspace(s, dir);
        fs::remove_all(dir / "PROJECTS" / "V");
        ASSERT_EQ(createProject(s, "V"), 0);
        if (c.document) std::ofstream(s.File_ParGen) << c.document;
        EXPECT_EQ(readDeviceVariant(s), c.variant) << c.type << " " << (c.document ? c.document : "(none)");
    }
}

TEST_F(WorkspaceTest, EnumPortsListsSerialDevicesInOrder) {
    for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyS0", "tty0", "ttyACM0", "ttyUSBx", "sda"})
        std::ofstream(dir / name) << "";
    const auto ports = EnumPorts(dir);
    const std::vector<std::string> expected = {(dir / "ttyACM0").string(), (dir / "ttyS0").string(),
                                               (dir / "ttyUSB2").string(), (dir / "ttyUSB10").string()};
    EXPECT_EQ(ports, expected);
}
