#pragma once

#include <string>
#include <string_view>

#include "base/AppState.h"

namespace cardenor {

// Cardenor.xml beside the executable: last configuration, last device address, language, the
// internet options and the Scan & Decode window's last converter address and port. A missing,
// unreadable or incomplete file gives defaults per value.
void readSettings(AppState& state);

// The same from the bytes of a settings file (text that is not XML gives the defaults).
void readSettingsText(AppState& state, std::string_view bytes);

// The settings document, written without declaration and indentation.
std::string settingsDocument(const AppState& state);

// Removes the temporary files that saves of Cardenor.xml killed while the program closed left
// beside it (done at start-up).
void removeSettingsLeftovers(const AppState& state);

// Saves Cardenor.xml atomically; returns an empty text on success, else why it failed.
std::string Save_Setting(const AppState& state);

}  // namespace cardenor
