#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/AppState.h"

namespace cardenor {

// Where a run keeps its workspace (App_Dir: the settings, MASTER, PROJECTS and LANGUAGE) and
// where the language files and flag pictures that came with the program are.
struct WorkspaceLocation {
    std::filesystem::path workspace;
    // The shipped files to seed the workspace's LANGUAGE folder from; empty when the workspace
    // is the program's own folder, which holds them already.
    std::filesystem::path shippedLanguageDir;
};

// The folder an installed program's shared data lives in: programDir/../share/cardenor for the
// usual layout (bin/ and share/ under one prefix).
std::filesystem::path installedDataDir(const std::filesystem::path& programDir);

// The workspace of a run started from `programDir`:
// - an installed program (its shared data holds LANGUAGE): the user's data folder, seeded from
//   there, also when the program's folder happens to be writable (root, a prefix in $HOME);
// - otherwise the program's folder when it is writable (a build tree, a folder of its own);
// - otherwise the user's data folder, seeded from the LANGUAGE folder beside the program.
// An empty `userDataDir` (no home folder known) leaves the workspace beside the program.
WorkspaceLocation locateWorkspace(const std::filesystem::path& programDir, bool programDirWritable,
                                  const std::filesystem::path& userDataDir);

// True for an existing folder this process may create files in.
bool isWritableFolder(const std::filesystem::path& dir);

// Copies the shipped language files and flag pictures ("*.lng", "*.bmp") into `languageDir`,
// creating it: each file that is missing there, or whose copy differs and is older than the
// shipped one (a newer package). A copy keeps the shipped file's time, so a file the user edits
// afterwards is kept until a later package ships a newer one. Failures are ignored, like the
// folders'.
void seedLanguageFiles(const std::filesystem::path& shippedDir, const std::filesystem::path& languageDir);

// locateWorkspace for this process, seeding the workspace when it is the user's data folder;
// returns the workspace.
std::filesystem::path prepareWorkspace(const std::filesystem::path& programDir,
                                       const std::filesystem::path& userDataDir);

// Sets App_Dir and the three workspace folders below it, creating each missing folder
// (last level only; failures are ignored).
void initWorkspace(AppState& state, const std::filesystem::path& appDir);

// The start-up: workspace folders, settings, message table and language, active configuration.
void startUp(AppState& state, const std::filesystem::path& appDir);

// Makes the remembered configuration active when its folder exists; returns whether it is.
bool restoreActiveConfiguration(AppState& state);

// File_ParGen and File_MBus from Project_Dir.
void Set_Files(AppState& state);

// Creates configuration `name` (exactly as typed) with its "bin" folder and makes it active.
// Returns 0 on success or the index of the message to show: 32 empty name, 31 folder exists,
// 30 refused (including any name that would leave the PROJECTS folder, and any name that the
// settings file could not give back at the next start, see survivesRestart).
int createProject(AppState& state, const std::string& name);

// Folder names in PROJECTS, in the order the file system lists them.
std::vector<std::string> listConfigurations(const AppState& state);

// Index to preselect in the open dialog: the active configuration's name ignoring case,
// else the first entry, else -1 for an empty list.
int preselectConfiguration(const std::vector<std::string>& names, const AppState& state);

// The open dialog's OK: an empty or unsafe name leaves no configuration active.
void openConfiguration(AppState& state, const std::string& name);

// The device variant that Update Device reads from the project's ParGen.xml ("Sel_Dev");
// 0 for the types without variants, a missing file, element or number.
int readDeviceVariant(const AppState& state);

// True when a configuration name reads back unchanged from the settings file: not only blanks
// and without control characters (a carriage return, a tab...).
bool survivesRestart(const std::string& name);

// True when `name` names a folder directly inside PROJECTS (no separators, ".", "..").
bool isPlainFolderName(const std::string& name);

}  // namespace cardenor
