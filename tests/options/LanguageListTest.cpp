#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "options/LanguageList.h"

namespace fs = std::filesystem;
using namespace cardenor;

TEST(LanguageList, SortedIgnoringCaseFilesOnly) {
    const auto dir = fs::temp_directory_path() / ("cardenor-langlist-" + std::to_string(::getpid()));
    fs::create_directories(dir / "folder.lng");
    for (const char* name : {"italiano.lng", "English.lng", "Deutsch.lng", "notes.txt", ".lng", "Zulu.LNG"})
        std::ofstream(dir / name) << "";
    EXPECT_EQ(Create_Lang_List(dir), (std::vector<std::string>{"Deutsch.lng", "English.lng", "italiano.lng"}));

    EXPECT_EQ(languageFlag(dir, "English"), fs::path());
    std::ofstream(dir / "DefaultFlag.bmp") << "";
    EXPECT_EQ(languageFlag(dir, "English"), dir / "DefaultFlag.bmp");
    std::ofstream(dir / "English.bmp") << "";
    EXPECT_EQ(languageFlag(dir, "English"), dir / "English.bmp");
    fs::remove_all(dir);
    EXPECT_TRUE(Create_Lang_List(dir).empty());
}

TEST(LanguageList, Pages) {
    struct Case {
        int languages, pages, page, slots;
    } cases[] = {{0, 0, 1, 0}, {1, 1, 1, 1}, {6, 1, 1, 6}, {7, 2, 1, 6}, {7, 2, 2, 1}, {12, 2, 2, 6}, {13, 3, 3, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(languagePageCount(c.languages), c.pages) << c.languages;
        EXPECT_EQ(languageSlotsOnPage(c.languages, c.page), c.slots) << c.languages << "/" << c.page;
    }
}
