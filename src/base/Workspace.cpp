#include "base/Workspace.h"

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "base/Settings.h"
#include "common/AtomicFile.h"
#include "common/NumberText.h"
#include "common/ParGenElements.h"
#include "common/XmlText.h"
#include "i18n/LanguageFile.h"

namespace fs = std::filesystem;

// The install rules put the shared data here, relative to the programs' folder.
#ifndef CARDENOR_DATA_FROM_BINDIR
#define CARDENOR_DATA_FROM_BINDIR "../share/cardenor"
#endif

namespace cardenor {

namespace {
void createOneLevel(const fs::path& dir) {
    std::error_code ec;
    fs::create_directory(dir, ec);  // failures are ignored: the folder may be read-only media
}

std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
bool readWholeFile(const fs::path& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool isShippedLanguageFile(const fs::path& file) { return file.extension() == ".lng" || file.extension() == ".bmp"; }

// Whether the copy in the workspace must be (re)written from the shipped file.
bool needsCopy(const fs::path& shipped, const fs::path& copy, const std::string& shippedBytes) {
    std::error_code ec;
    if (!fs::exists(copy, ec)) return true;
    const auto copyTime = fs::last_write_time(copy, ec);
    if (ec) return false;
    const auto shippedTime = fs::last_write_time(shipped, ec);
    if (ec || copyTime >= shippedTime) return false;
    std::string copyBytes;
    return !readWholeFile(copy, copyBytes) || copyBytes != shippedBytes;
}
}  // namespace

fs::path installedDataDir(const fs::path& programDir) {
    return (programDir / CARDENOR_DATA_FROM_BINDIR).lexically_normal();
}

WorkspaceLocation locateWorkspace(const fs::path& programDir, bool programDirWritable, const fs::path& userDataDir) {
    if (userDataDir.empty()) return {programDir, {}};
    std::error_code ec;
    if (const auto installed = installedDataDir(programDir) / "LANGUAGE"; fs::is_directory(installed, ec))
        return {userDataDir, installed};
    if (programDirWritable) return {programDir, {}};
    return {userDataDir, programDir / "LANGUAGE"};
}

bool isWritableFolder(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

void seedLanguageFiles(const fs::path& shippedDir, const fs::path& languageDir) {
    std::error_code ec;
    fs::create_directories(languageDir, ec);
    for (fs::directory_iterator it(shippedDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || !isShippedLanguageFile(it->path())) continue;
        std::string bytes;
        if (!readWholeFile(it->path(), bytes)) continue;
        const auto copy = languageDir / it->path().filename();
        if (!needsCopy(it->path(), copy, bytes)) continue;
        if (!saveFileAtomically(copy, bytes).empty()) continue;
        std::error_code timeError;
        fs::last_write_time(copy, fs::last_write_time(it->path(), timeError), timeError);
    }
}

fs::path prepareWorkspace(const fs::path& programDir, const fs::path& userDataDir) {
    const auto location = locateWorkspace(programDir, isWritableFolder(programDir), userDataDir);
    if (!location.shippedLanguageDir.empty())
        seedLanguageFiles(location.shippedLanguageDir, location.workspace / "LANGUAGE");
    return location.workspace;
}

void initWorkspace(AppState& state, const fs::path& appDir) {
    state.App_Dir = appDir;
    state.Master_Dir = appDir / "MASTER";
    state.Projects_Dir = appDir / "PROJECTS";
    state.Language_Dir = appDir / "LANGUAGE";
    createOneLevel(state.Master_Dir);
    createOneLevel(state.Projects_Dir);
    createOneLevel(state.Language_Dir);
}

void startUp(AppState& state, const fs::path& appDir) {
    initWorkspace(state, appDir);
    removeSettingsLeftovers(state);
    readSettings(state);
    LoadLanguage(state.Messages, state.Language_Dir, state.Language);
    restoreActiveConfiguration(state);
    Set_Files(state);
}

bool restoreActiveConfiguration(AppState& state) {
    state.Project_Dir.clear();
    if (state.Project_Name.empty() || !isPlainFolderName(state.Project_Name)) return false;
    const auto dir = state.Projects_Dir / state.Project_Name;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return false;
    state.Project_Dir = dir;
    return true;
}

void Set_Files(AppState& state) {
    state.File_ParGen = state.Project_Dir / "ParGen.xml";
    state.File_MBus = state.Project_Dir / "M_Bus.xml";
}

bool isPlainFolderName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find_first_of("/\\") != std::string::npos) return false;
    if (name.find('\0') != std::string::npos) return false;
    return true;
}

bool survivesRestart(const std::string& name) {
    // The settings file keeps the name as XML text, which drops a text of blanks only and turns
    // a carriage return into a line feed; control characters are not allowed in XML at all.
    if (name.find_first_not_of(' ') == std::string::npos) return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

int createProject(AppState& state, const std::string& name) {
    if (name.empty()) return 32;
    if (!isPlainFolderName(name) || !survivesRestart(name)) return 30;
    const auto dir = state.Projects_Dir / name;
    std::error_code ec;
    if (fs::exists(dir, ec)) return 31;
    if (!fs::create_directory(dir, ec) || ec) return 30;
    fs::create_directories(dir / "bin", ec);  // not reported, as the folder is recreated on demand
    state.Project_Name = name;
    state.Project_Dir = dir;
    Set_Files(state);
    return 0;
}

std::vector<std::string> listConfigurations(const AppState& state) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(state.Projects_Dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) names.push_back(it->path().filename().string());
    }
    return names;
}

int preselectConfiguration(const std::vector<std::string>& names, const AppState& state) {
    if (names.empty()) return -1;
    const auto active = lowerCase(state.Project_Dir.empty() ? std::string() : state.Project_Dir.filename().string());
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!active.empty() && lowerCase(names[i]) == active) return static_cast<int>(i);
    return 0;
}

void openConfiguration(AppState& state, const std::string& name) {
    state.Project_Name = name;
    if (!name.empty() && isPlainFolderName(name))
        state.Project_Dir = state.Projects_Dir / name;
    else
        state.Project_Dir.clear();
    Set_Files(state);
}

int readDeviceVariant(const AppState& state) {
    if (state.model().variants.empty()) return 0;
    pugi::xml_document doc;
    if (!loadXmlFile(state.File_ParGen, doc)) return 0;
    const auto text = childText(firstElement(doc), pargen::Sel_Dev);
    if (!text) return 0;
    // Read as a plain decimal integer.
    if (text->empty() || text->find_first_of("$xX") != std::string::npos) return 0;
    return parseInt32(*text).value_or(0);
}

}  // namespace cardenor
