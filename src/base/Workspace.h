#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/AppState.h"

namespace cardenor {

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
