#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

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

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// The language files and flag pictures the program ships (data/LANGUAGE of the source tree).
const fs::path kShippedLanguage = fs::path(CARDENOR_TEST_DATA_DIR) / ".." / ".." / "data" / "LANGUAGE";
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

// An installed program (prefix/bin beside prefix/share/cardenor) keeps its workspace in the user's
// data folder, also when it may write to its own folder (run as root), and never writes beside
// itself; the shipped language files and flags are copied there and load from there.
TEST_F(WorkspaceTest, InstalledProgramWorksInTheUserDataFolder) {
    const auto bin = dir / "usr" / "bin";
    const auto home = dir / "home" / ".local" / "share" / "Cardenor";
    fs::create_directories(bin);
    ASSERT_EQ(installedDataDir(bin), dir / "usr" / "share" / "cardenor");
    const auto shipped = dir / "usr" / "share" / "cardenor" / "LANGUAGE";
    fs::create_directories(shipped);
    fs::copy(kShippedLanguage, shipped);
    writeFile(shipped / "README.txt", "not a language file");
    ASSERT_TRUE(fs::exists(shipped / "Italiano.lng"));

    ASSERT_TRUE(isWritableFolder(bin));
    const auto workspace = prepareWorkspace(bin, home);
    EXPECT_EQ(workspace, home);
    for (const char* file : {"English.lng", "Italiano.lng", "English.bmp", "Italiano.bmp", "DefaultFlag.bmp"}) {
        ASSERT_TRUE(fs::is_regular_file(home / "LANGUAGE" / file)) << file;
        EXPECT_EQ(readFile(home / "LANGUAGE" / file), readFile(shipped / file)) << file;
    }
    EXPECT_FALSE(fs::exists(home / "LANGUAGE" / "README.txt"));

    initWorkspace(state, workspace);
    state.Language = "Italiano";
    ASSERT_EQ(Save_Setting(state), "");
    AppState next(7);
    startUp(next, prepareWorkspace(bin, home));
    EXPECT_EQ(next.Messages[0], "Inizio");  // Italiano.lng, read from the user's copy
    EXPECT_TRUE(fs::is_regular_file(home / "Cardenor.xml"));
    for (const char* sub : {"MASTER", "PROJECTS", "LANGUAGE"}) EXPECT_TRUE(fs::is_directory(home / sub)) << sub;
    EXPECT_TRUE(fs::is_empty(bin));
}

// Which folder a run works in, for each layout of the program and its data.
TEST_F(WorkspaceTest, LocateWorkspaceByLayout) {
    const auto installedBin = dir / "prefix" / "bin";
    const auto installedLanguage = dir / "prefix" / "share" / "cardenor" / "LANGUAGE";
    const auto portable = dir / "portable";  // a build tree or a folder of its own, LANGUAGE beside it
    const auto user = dir / "user";
    fs::create_directories(installedBin);
    fs::create_directories(installedLanguage);
    fs::create_directories(portable / "LANGUAGE");
    struct Case {
        fs::path program;
        bool writable;
        fs::path userDataDir;
        fs::path workspace;
        fs::path shipped;
    } cases[] = {
        {installedBin, true, user, user, installedLanguage},
        {installedBin, false, user, user, installedLanguage},
        {installedBin, false, {}, installedBin, {}},  // no home folder known
        {portable, true, user, portable, {}},
        {portable, false, user, user, portable / "LANGUAGE"},
        {portable, false, {}, portable, {}},
    };
    for (const auto& c : cases) {
        const auto location = locateWorkspace(c.program, c.writable, c.userDataDir);
        const auto label =
            c.program.string() + (c.writable ? " writable, user " : " read-only, user ") + c.userDataDir.string();
        EXPECT_EQ(location.workspace, c.workspace) << label;
        EXPECT_EQ(location.shippedLanguageDir, c.shipped) << label;
    }
    // A writable folder of its own: nothing is made in the user's data folder.
    EXPECT_EQ(prepareWorkspace(portable, user), portable);
    EXPECT_FALSE(fs::exists(user));
}

TEST_F(WorkspaceTest, WritableFolder) {
    EXPECT_TRUE(isWritableFolder(dir));
    EXPECT_FALSE(isWritableFolder(dir / "missing"));
    writeFile(dir / "file", "x");
    EXPECT_FALSE(isWritableFolder(dir / "file"));
    if (::geteuid() != 0) {  // root may write to any folder
        fs::create_directory(dir / "readonly");
        fs::permissions(dir / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(isWritableFolder(dir / "readonly"));
        fs::permissions(dir / "readonly", fs::perms::owner_all);
    }
}

// Seeding a workspace that already has language files: missing ones are added, the user's later
// edits are kept, copies older than a newer package's files are refreshed, the user's own
// languages and other files are left alone.
TEST_F(WorkspaceTest, SeedingKeepsEditsAndTakesNewerShippedFiles) {
    const auto shipped = dir / "shipped";
    const auto language = dir / "ws" / "LANGUAGE";
    fs::create_directories(shipped);
    fs::create_directories(language);
    const auto shippedTime = fs::file_time_type::clock::now() - std::chrono::hours(24);
    auto ship = [&](const char* name, const std::string& bytes) {
        writeFile(shipped / name, bytes);
        fs::last_write_time(shipped / name, shippedTime);
    };
    auto place = [&](const char* name, const std::string& bytes, std::chrono::hours age) {
        writeFile(language / name, bytes);
        fs::last_write_time(language / name, shippedTime + age);
    };
    ship("English.lng", "STR0 = Begin\r\n");    // missing in the workspace
    ship("Italiano.lng", "STR0 = Inizio\r\n");  // the user edited the copy later
    place("Italiano.lng", "STR0 = Comincia\r\n", std::chrono::hours(1));
    ship("Italiano.bmp", "BM new flag");  // a newer package's flag
    place("Italiano.bmp", "BM old flag", -std::chrono::hours(1));
    ship("notes.txt", "not shipped to the workspace");
    place("Deutsch.lng", "STR0 = Anfang\r\n", std::chrono::hours(0));  // the user's own language

    seedLanguageFiles(shipped, language);
    EXPECT_EQ(readFile(language / "English.lng"), "STR0 = Begin\r\n");
    EXPECT_EQ(fs::last_write_time(language / "English.lng"), shippedTime);
    EXPECT_EQ(readFile(language / "Italiano.lng"), "STR0 = Comincia\r\n");
    EXPECT_EQ(readFile(language / "Italiano.bmp"), "BM new flag");
    EXPECT_EQ(readFile(language / "Deutsch.lng"), "STR0 = Anfang\r\n");
    EXPECT_FALSE(fs::exists(language / "notes.txt"));

    // A later start with the same package changes nothing; a newer package replaces its copies
    // again, also an edited one older than it.
    seedLanguageFiles(shipped, language);
    EXPECT_EQ(readFile(language / "Italiano.lng"), "STR0 = Comincia\r\n");
    writeFile(shipped / "Italiano.lng", "STR0 = Avvio\r\n");
    fs::last_write_time(shipped / "Italiano.lng", shippedTime + std::chrono::hours(2));
    seedLanguageFiles(shipped, language);
    EXPECT_EQ(readFile(language / "Italiano.lng"), "STR0 = Avvio\r\n");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(language)) ++files;
    EXPECT_EQ(files, 4u);  // English.lng, Italiano.lng, Italiano.bmp, Deutsch.lng: no temporary files left
}
