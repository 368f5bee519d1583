// The bank files change all together or not at all: a rename refused half-way puts back every
// file already replaced, and a run killed half-way is finished or undone by the next one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ProjectFolder.h"
#include "image/BankFileWriter.h"
#include "image/BankManifest.h"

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
    void TearDown() override {
        BankFileWriter::failRenameForTesting("");
        BankFileWriter::interruptAfterRenamesForTesting(-1);
    }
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

// The dual-processor model's five files, three of which had an old version.
const std::vector<BankFile> kFive{
    {"bank1.bin", "n1"}, {"bank2.bin", "n2"}, {"bank.bin", "n"}, {"bank1_ESP32.bin", "e1"}, {"bank2_ESP32.bin", "e2"}};
const std::vector<BankFile> kOldThree{{"bank1.bin", "o1"}, {"bank2.bin", "o2"}, {"bank.bin", "o"}};

std::vector<std::string> names(const std::vector<BankFile>& files) {
    std::vector<std::string> out;
    for (const auto& f : files) out.push_back(f.name);
    std::sort(out.begin(), out.end());
    return out;
}

struct BankRestartTest : BankFileWriterTest {
    void oldSet() {
        for (const auto& f : kOldThree) old(f.name, f.bytes);
    }
    void expectSet(const std::vector<BankFile>& files, const std::string& label) {
        for (const auto& f : files) EXPECT_EQ(in(f.name), f.bytes) << label << ": " << f.name;
        EXPECT_EQ(folderEntries(bin), names(files)) << label;
    }
};

TEST_F(BankRestartTest, KilledAfterEachRenameTheNextRunCompletesTheNewSet) {
    for (int renames = 0; renames <= static_cast<int>(kFive.size()); ++renames) {
        const auto label = "killed after " + std::to_string(renames) + " renames";
        fs::remove_all(bin);
        fs::create_directories(bin);
        oldSet();
        BankFileWriter::interruptAfterRenamesForTesting(renames);
        if (renames < static_cast<int>(kFive.size())) {
            EXPECT_NE(BankFileWriter::Write_Bank_Files(bin, kFive), "") << label;
            // The record is there and the old files are kept.
            EXPECT_TRUE(fs::exists(bin / BankFileWriter::manifestName)) << label;
            for (const auto& f : kOldThree) {
                if (in(f.name) != f.bytes) {
                    EXPECT_EQ(in(f.name + ".previous"), f.bytes) << label;
                }
            }
        } else {
            EXPECT_EQ(BankFileWriter::Write_Bank_Files(bin, kFive), "") << label;
        }
        BankFileWriter::interruptAfterRenamesForTesting(-1);
        EXPECT_EQ(BankFileWriter::finishInterruptedReplacement(bin), "") << label;
        expectSet(kFive, label);
    }
}

TEST_F(BankRestartTest, TheNextBuildFinishesTheKilledOneBeforeItsOwn) {
    // The kill of the issue: bank1 new, bank2 still old. The next build must not throw away the
    // kept old files before the set is whole again, and then writes its own set.
    old("bank1.bin", "old 1");
    old("bank2.bin", "old 2");
    BankFileWriter::interruptAfterRenamesForTesting(1);
    EXPECT_NE(BankFileWriter::Write_Bank_Files(bin, kNewPair), "");
    EXPECT_EQ(in("bank1.bin"), "new 1");
    EXPECT_EQ(in("bank2.bin"), "old 2");
    EXPECT_EQ(in("bank2.bin.previous"), "old 2");
    BankFileWriter::interruptAfterRenamesForTesting(-1);
    const std::vector<BankFile> newer{{"bank1.bin", "newer 1"}, {"bank2.bin", "newer 2"}};
    EXPECT_EQ(BankFileWriter::Write_Bank_Files(bin, newer), "");
    expectSet(newer, "next build");
}

TEST_F(BankRestartTest, KilledWhilePuttingTheOldSetBackTheNextRunPutsItBack) {
    // A rename refused at file `fail` starts putting the old set back; the run is killed after
    // `steps` more renames. Restarting always ends with exactly the old set.
    const std::vector<BankFile> oldFiles = kOldThree;
    for (std::size_t fail = 0; fail < kFive.size(); ++fail) {
        for (int steps = 0; steps <= 4; ++steps) {
            const auto label = "fail at " + kFive[fail].name + ", killed after " + std::to_string(steps);
            fs::remove_all(bin);
            fs::create_directories(bin);
            oldSet();
            BankFileWriter::failRenameForTesting(kFive[fail].name);
            // `fail` renames succeed, the next one is refused, then `steps` restoring renames.
            BankFileWriter::interruptAfterRenamesForTesting(static_cast<int>(fail) + 1 + steps);
            EXPECT_NE(BankFileWriter::Write_Bank_Files(bin, kFive), "") << label;
            BankFileWriter::failRenameForTesting("");
            BankFileWriter::interruptAfterRenamesForTesting(-1);
            EXPECT_EQ(BankFileWriter::finishInterruptedReplacement(bin), "") << label;
            expectSet(oldFiles, label);
        }
    }
}

TEST_F(BankRestartTest, AReplacementWhoseNewFileIsGoneIsUndone) {
    old("bank1.bin", "old 1");
    BankFileWriter::interruptAfterRenamesForTesting(0);
    EXPECT_NE(BankFileWriter::Write_Bank_Files(bin, kNewPair), "");
    BankFileWriter::interruptAfterRenamesForTesting(-1);
    // bank2.bin had no old version and its new one is lost: the set cannot be completed.
    fs::remove(bin / "bank2.bin.pending");
    EXPECT_EQ(BankFileWriter::finishInterruptedReplacement(bin), "");
    expectSet({{"bank1.bin", "old 1"}}, "undone");
}

TEST_F(BankRestartTest, AnUnreadableRecordKeepsEverythingAndSaysSo) {
    old("bank1.bin", "new 1");
    old("bank1.bin.previous", "old 1");
    old(BankFileWriter::manifestName, "replace\n../../etc/passwd 1\n");
    const auto error = BankFileWriter::Write_Bank_Files(bin, kNewPair);
    EXPECT_NE(error.find(BankFileWriter::manifestName), std::string::npos) << error;
    EXPECT_EQ(in("bank1.bin.previous"), "old 1");
    EXPECT_EQ(in("bank1.bin"), "new 1");
    EXPECT_FALSE(fs::exists(bin / "bank2.bin"));
}

TEST_F(BankRestartTest, NoRecordNothingToDo) {
    old("bank1.bin", "old 1");
    EXPECT_EQ(BankFileWriter::finishInterruptedReplacement(bin), "");
    EXPECT_EQ(BankFileWriter::finishInterruptedReplacement(bin / "missing"), "");
    expectSet({{"bank1.bin", "old 1"}}, "untouched");
}

TEST(BankManifest, TextReadsBackAsTheSameRecord) {
    BankManifest m;
    m.step = BankManifest::Step::Restore;
    m.files = {{"bank1.bin", true}, {"bank2_ESP32.bin", false}};
    EXPECT_EQ(m.text(), "restore\nbank1.bin 1\nbank2_ESP32.bin 0\n");
    EXPECT_EQ(BankManifest::parse(m.text()), m);
}

TEST(BankManifest, WhatIsNotARecord) {
    for (const char* text : {"", "replace\n", "replace\nbank1.bin 1", "undo\nbank1.bin 1\n", "replace\nbank1.bin 2\n",
                             "replace\nbank1.bin\n", "replace\n../bank1.bin 1\n", "replace\nsub/bank1.bin 1\n",
                             "replace\n.. 1\n", "replace\n 1\n", "replace\nbank1.bin 1\nbank1.bin 0\n",
                             "replace\nC:bank1.bin 1\n", "replace\nbank\x01.bin 1\n"})
        EXPECT_FALSE(BankManifest::parse(text).has_value()) << text;
    std::string many = "replace\n";
    for (std::size_t i = 0; i <= BankManifest::maxFiles; ++i) many += "bank" + std::to_string(i) + ".bin 0\n";
    EXPECT_FALSE(BankManifest::parse(many).has_value());
}

}  // namespace
}  // namespace cardenor::image::test
