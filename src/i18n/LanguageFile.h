#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "i18n/MessageTable.h"

namespace cardenor {

// Applies the lines of a language file (already decoded to UTF-8) to the table:
// "STR<index> = <text>", "/#/" starts a comment, "¶" protects leading and trailing blanks.
// Malformed lines are skipped one by one.
void applyLanguageText(MessageTable& table, std::string_view utf8Text);

// Applies one language file; a file that cannot be read changes nothing.
void LoadLanguageFile(MessageTable& table, const std::filesystem::path& file);

// Defaults, then languageDir/<language>.lng if it exists; otherwise language becomes "English"
// and languageDir/English.lng is applied if present.
void LoadLanguage(MessageTable& table, const std::filesystem::path& languageDir, std::string& language);

}  // namespace cardenor
