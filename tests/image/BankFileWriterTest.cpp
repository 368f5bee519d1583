// The bank files change all together or not at all: a rename refused half-way puts back every
// file already replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ProjectFolder.h"
#include "image/BankFileWriter.h"

namespace cardenor::image::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> folderEntries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct BankFileWriterTest : ::testing::Test {
    ProjectFolder project;
    fs::path bin = project.bin();
    void SetUp() override { fs::create_directories(bin); }
    void TearDown() override { BankFileWriter::failRenameForTesting(""); }
    void old(const std::string& name, const std::string& bytes) { project.write("bin/" + name, bytes); }
    std::string in(const std::string& name) const { return ProjectFolder::read(bin / name); }
};

const std::vector<BankFile> kNewPair{{"bank1.bin", "new 1"}, {"bank2.bin", "new 2"}};

TEST_F(BankFileWriterTest, SecondRenameFailingPutsTheFirstFileBack) {
    old("bank1.bin", "old 1");
    old("bank2.bin", "old 2");
    BankFileWriter::failRenameForTesting("bank2.bin");
    const auto error = BankFileWriter::Write_Bank_Files(bin, kNewPair);
    EXPECT_NE(error.find("bank2.bin"), std::string::npos) << error;
    EXPECT_NE(error.find("The previous bank files are unchanged."), std::string::npos) << error;
    EXPECT_EQ(in("bank1.bin"), "old 1");
    EXPECT_EQ(in("bank2.bin"), "old 2");
    EXPECT_EQ(folderEntries(bin), (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
}

TEST_F(BankFileWriterTest, FirstBuildThatFailsLeavesNoBankFile) {
    // Nothing was there before: a half-done first build must not leave a lone new bank1.bin.
    BankFileWriter::failRenameForTesting("bank2.bin");
    EXPECT_NE(BankFileWriter::Write_Bank_Files(bin, kNewPair), "");
    EXPECT_TRUE(folderEntries(bin).empty());
}

TEST_F(BankFileWriterTest, FiveFilesOfTheDualProcessorModel) {
    const std::vector<BankFile> five{{"bank1.bin", "n1"},
                                     {"bank2.bin", "n2"},
                                     {"bank.bin", "n"},
                                     {"bank1_ESP32.bin", "e1"},
                                     {"bank2_ESP32.bin", "e2"}};
    old("bank1.bin", "o1");
    old("bank2.bin", "o2");
    old("bank.bin", "o");
    // The ESP32 files did not exist before; the fourth rename fails.
    BankFileWriter::failRenameForTesting("bank1_ESP32.bin");
    EXPECT_NE(BankFileWriter::Write_Bank_Files(bin, five), "");
    EXPECT_EQ(in("bank1.bin"), "o1");
    EXPECT_EQ(in("bank2.bin"), "o2");
    EXPECT_EQ(in("bank.bin"), "o");
    EXPECT_EQ(folderEntries(bin), (std::vector<std::string>{"bank.bin", "bank1.bin", "bank2.bin"}));

    BankFileWriter::failRenameForTesting("");
    EXPECT_EQ(BankFileWriter::Write_Bank_Files(bin, five), "");
    for (const auto& file : five) EXPECT_EQ(in(file.name), file.bytes) << file.name;
    EXPECT_EQ(folderEntries(bin).size(), 5u);
}

TEST_F(BankFileWriterTest, SuccessReplacesEveryFileAndLeavesNothingElse) {
    old("bank1.bin", "old 1");
    old("bank2.bin", "old 2");
    // What a run killed between its steps left behind.
    old("bank1.bin.pending", "stale");
    old("bank2.bin.previous", "stale");
    EXPECT_EQ(BankFileWriter::Write_Bank_Files(bin, kNewPair), "");
    EXPECT_EQ(in("bank1.bin"), "new 1");
    EXPECT_EQ(in("bank2.bin"), "new 2");
    EXPECT_EQ(folderEntries(bin), (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
}

}  // namespace
}  // namespace cardenor::image::test
