#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "i18n/LanguageFile.h"
#include "i18n/TextEncoding.h"

namespace fs = std::filesystem;
using cardenor::MessageTable;

namespace {
MessageTable apply(const std::string& text) {
    MessageTable table;
    cardenor::applyLanguageText(table, text);
    return table;
}
}  // namespace

TEST(LanguageFile, LineRules) {
    struct Case {
        const char* line;
        int index;
        const char* expected;
    } cases[] = {
        {"STR0 = Inizio", 0, "Inizio"},
        {"STR12 = Info /#/ hint of the button", 12, "Info"},
        {"STR42 = \xC2\xB6  Lingua  \xC2\xB6", 42, "  Lingua  "},
        {"STR42 = \xC2\xB6", 42, ""},  // a lone pilcrow writes an empty text
        {"STR42 = \xC2\xB6 Lingua : \xC2\xB6 trailing", 42, " Lingua : "},
        {"   STR3 = Passo 3   ", 3, "Passo 3"},  // indented lines are accepted
        {"\tSTR3 = Passo 3\t", 3, "Passo 3"},
        {"str3 = passo", 3, "Step 3"},               // lower case is not an entry
        {"STR3 = /#/ only a comment", 3, "Step 3"},  // empty before the comment
        {"STR3 = ", 3, "Step 3"},                    // empty text keeps the default
        {"STR3 Passo", 3, "Step 3"},                 // no "="
        {"STRx = Passo", 3, "Step 3"},               // index not a number
        {"STR3= Passo", 3, "Passo"},                 // no blank before "="
        {"; STR3 = Passo", 3, "Step 3"},             // comment line
    };
    for (const auto& c : cases) EXPECT_EQ(apply(c.line)[c.index], c.expected) << c.line;
}

TEST(LanguageFile, IndicesOutsideTheTableChangeNothing) {
    const auto table = apply("STR800 = x\nSTR-1 = y\nSTR99999999999 = z\n");
    const MessageTable defaults;
    for (int i = 0; i < 800; ++i) ASSERT_EQ(table[i], defaults[i]) << i;
}

TEST(LanguageFile, OnlyTheGivenEntriesChangeAndLaterLinesWin) {
    const auto table = apply("Cardenor Italiano\r\nSTR0 = Primo\r\nSTR0 = Inizio\rSTR1 = Passo 1\n");
    const MessageTable defaults;
    EXPECT_EQ(table[0], "Inizio");
    EXPECT_EQ(table[1], "Passo 1");
    for (int i = 2; i < 800; ++i) ASSERT_EQ(table[i], defaults[i]) << i;
}

TEST(TextEncoding, BomSelectsEncodingElseWindows1252) {
    EXPECT_EQ(cardenor::decodeTextFile("STR0 = Caf\xE9 \xB6 \x80"), "STR0 = Caf\xC3\xA9 \xC2\xB6 \xE2\x82\xAC");
    EXPECT_EQ(cardenor::decodeTextFile("\xEF\xBB\xBFSTR0 = Caf\xC3\xA9"), "STR0 = Caf\xC3\xA9");
    EXPECT_EQ(cardenor::decodeTextFile(std::string("\xFF\xFES\0T\0R\0\xE9\0", 10)), "STR\xC3\xA9");
    EXPECT_EQ(cardenor::decodeTextFile(std::string("\xFE\xFF\0S\0\xB6", 6)), "S\xC2\xB6");
    EXPECT_EQ(cardenor::decodeTextFile("\xEF\xBB\xBF\xFF"), "\xEF\xBF\xBD");  // broken UTF-8 never fails
}

struct LoadLanguageTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("cardenor-lang-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
};

TEST_F(LoadLanguageTest, ChosenFileApplies) {
    write("Italiano.lng", "STR0 = Inizio\r\nSTR42 = Lingua selezionata : \xB6\r\n");
    MessageTable table;
    table.set(1, "stale");
    std::string language = "Italiano";
    cardenor::LoadLanguage(table, dir, language);
    EXPECT_EQ(language, "Italiano");
    EXPECT_EQ(table[0], "Inizio");
    EXPECT_EQ(table[1], "Step 1");  // reloaded from the defaults first
    EXPECT_EQ(table[42], "Lingua selezionata : ");
}

TEST_F(LoadLanguageTest, MissingFileFallsBackToEnglish) {
    write("English.lng", "STR0 = Start here\n");
    MessageTable table;
    std::string language = "Klingon";
    cardenor::LoadLanguage(table, dir, language);
    EXPECT_EQ(language, "English");
    EXPECT_EQ(table[0], "Start here");

    fs::remove(dir / "English.lng");
    language = "Klingon";
    cardenor::LoadLanguage(table, dir, language);
    EXPECT_EQ(language, "English");
    EXPECT_EQ(table[0], "Begin");
}

TEST_F(LoadLanguageTest, NameThatLeavesTheFolderIsNotFollowed) {
    fs::create_directories(dir / "sub");
    write("sub/Evil.lng", "STR0 = pwned\n");
    MessageTable table;
    std::string language = "sub/Evil";
    cardenor::LoadLanguage(table, dir, language);
    EXPECT_EQ(language, "English");
    EXPECT_EQ(table[0], "Begin");
}

// The language files shipped with the program: English repeats every built-in text, and each
// file has the texts of Update Device's question about what the images leave out.
TEST(ShippedLanguageFiles, EnglishRepeatsTheDefaultsAndEachHasTheUpdateQuestion) {
    const auto shipped = fs::path(CARDENOR_TEST_DATA_DIR) / ".." / ".." / "data" / "LANGUAGE";
    const MessageTable defaults;
    MessageTable english;
    cardenor::LoadLanguageFile(english, shipped / "English.lng");
    for (int i = 0; i < defaults.size(); ++i) EXPECT_EQ(english[i], defaults[i]) << "STR" << i;

    MessageTable italian;
    cardenor::LoadLanguageFile(italian, shipped / "Italiano.lng");
    for (int i = 750; i <= 760; ++i) {
        EXPECT_NE(italian[i], defaults[i]) << "STR" << i << " is not translated";
        EXPECT_NE(defaults[i], " ") << "STR" << i;
    }
    // Fragments keep the blanks that join them to names and values (Windows-1252 in the file).
    EXPECT_EQ(italian[753], " non \xC3\xA8 un numero; il convertitore riceve il valore predefinito ");
    EXPECT_EQ(italian[755], "Nodo ");
}
