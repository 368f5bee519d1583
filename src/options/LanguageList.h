#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cardenor {

// The language files of a folder ("*.lng", regular files), sorted ignoring case.
std::vector<std::string> Create_Lang_List(const std::filesystem::path& languageDir);

// The options dialog shows the languages six to a page.
inline constexpr int kLanguagesPerPage = 6;
inline int languagePageCount(int languages) { return (languages + kLanguagesPerPage - 1) / kLanguagesPerPage; }
// Number of slots shown on page p (from 1).
int languageSlotsOnPage(int languages, int page);

// The picture of a language slot: "<name>.bmp", else "DefaultFlag.bmp", else none (empty).
std::filesystem::path languageFlag(const std::filesystem::path& languageDir, const std::string& name);

}  // namespace cardenor
