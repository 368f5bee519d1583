// buildProjectImages: the row of bank files per model, the output folder, and all-or-nothing
// writing when the disk fails.
#include <gtest/gtest.h>

#include "ProjectFolder.h"
#include "ProjectText.h"
#include "common/AtomicFile.h"
#include "image/ProjectImageBuild.h"

namespace cardenor::image::test {
namespace {

// One parameter row: the gtest name, the model type and variant, and the expected output files
// with their byte sizes.
struct RowCase {
    const char* name;
    int type;
    int variant;
    std::vector<std::pair<std::string, std::size_t>> files;  // name and size, in writing order
};

// Lets gtest print a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class BankFileRow : public ::testing::TestWithParam<RowCase> {};

// A default ParGen and one wired node with one variable. The build must report the files in the
// row's order, each report size must match both the row and the file on disk, and bin must hold
// nothing else.
TEST_P(BankFileRow, WritesTheModelsFiles) {
    const auto& c = GetParam();
    ProjectFolder project;
    project.write("ParGen.xml", ParGen().str());
    project.write("M_Bus.xml", network({wiredNode(5).add(variable())}));
    // bin does not exist yet, so the build itself must create it.
    const auto result = buildProjectImages(c.type, c.variant, project.path(), project.bin());
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.files.size(), c.files.size());
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        EXPECT_EQ(result.files[i].name, c.files[i].first);
        EXPECT_EQ(result.files[i].size, c.files[i].second) << c.files[i].first;
        EXPECT_EQ(std::filesystem::file_size(project.bin() / c.files[i].first), c.files[i].second);
    }
    // Counting the directory entries catches stray temporaries or files from another model's row.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(project.bin()), {}),
              static_cast<std::ptrdiff_t>(c.files.size()));
}

// Network set: header, one node, one variable, one map entry and the general section:
// 21 + 31 + 31 + 14 + 31 = 128 bytes.
INSTANTIATE_TEST_SUITE_P(Models, BankFileRow,
                         ::testing::Values(RowCase{"Type7", 7, 0, {{"bank1.bin", 3072}, {"bank2.bin", 128}}},
                                           RowCase{"Type1007", 1007, 0, {{"bank1.bin", 3072}, {"bank2.bin", 128}}},
                                           RowCase{"Type6", 6, 0, {{"bank1.bin", 3072}, {"bank2.bin", 128}}},
                                           RowCase{"Type2Variant1", 2, 1, {{"bank1.bin", 3072}, {"bank2.bin", 128}}},
                                           RowCase{"Type3Variant1", 3, 1, {{"bank1.bin", 3072}, {"bank2.bin", 128}}},
                                           // The single bank: 12 + 27 + 30 + 14 + 13 = 96 bytes.
                                           RowCase{"Type2Variant0", 2, 0, {{"bank.bin", 96}}},
                                           RowCase{"Type3Variant0", 3, 0, {{"bank.bin", 96}}},
                                           RowCase{"Type2Variant2", 2, 2, {{"bank.bin", 96}}},
                                           RowCase{"Type4", 4, 0, {{"bank.bin", 96}}},
                                           RowCase{"Type5", 5, 0, {{"bank.bin", 96}}},
                                           // Dual processor: Ethernet bank 2049 + 12 + 29 + 30 + 14 + 24 = 2158 bytes,
                                           // serial bank 12 + 20 + 30 + 13 + 24 = 99; the ESP32 bank 2 is the key
                                           // table and the network image.
                                           RowCase{"Type1Ethernet",
                                                   1,
                                                   1,
                                                   {{"bank1.bin", 3072},
                                                    {"bank2.bin", 128},
                                                    {"bank.bin", 2158},
                                                    {"bank1_ESP32.bin", 2048},
                                                    {"bank2_ESP32.bin", 1152}}},
                                           RowCase{"Type1Serial",
                                                   1,
                                                   0,
                                                   {{"bank1.bin", 3072},
                                                    {"bank2.bin", 128},
                                                    {"bank.bin", 99},
                                                    {"bank1_ESP32.bin", 2048},
                                                    {"bank2_ESP32.bin", 1152}}},
                                           RowCase{"Type1001Ethernet",
                                                   1001,
                                                   1,
                                                   {{"bank1.bin", 3072},
                                                    {"bank2.bin", 128},
                                                    {"bank.bin", 2158},
                                                    {"bank1_ESP32.bin", 2048},
                                                    {"bank2_ESP32.bin", 1152}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// No documents are written and the output folder is two levels deep, so this checks that missing
// parents are created. The 21 bytes match the header term of the 128-byte sum, so with no
// documents bank2.bin holds the header alone.
TEST(ProjectImageBuild, CreatesTheOutputFolder) {
    ProjectFolder project;
    const auto out = project.path() / "a" / "b";
    const auto result = buildProjectImages(7, 0, project.path(), out);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(std::filesystem::file_size(out / "bank2.bin"), 21u);
}

// A regular file named "bin" blocks the output folder; the result must carry ok false and a
// non-empty message, not an exception.
TEST(ProjectImageBuild, OutputFolderThatIsAFileIsAnError) {
    ProjectFolder project;
    project.write("bin", "not a folder");
    const auto result = buildProjectImages(7, 0, project.path(), project.bin());
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
}

TEST(ProjectImageBuild, FailedWriteLeavesThePreviousBankFiles) {
    // bank1.bin (3072 bytes) is written in full, then bank2.bin (more than 3072 bytes) fails
    // at byte 3072: neither file may change, and nothing is left behind.
    ProjectFolder project;
    Xml node = wiredNode(5);
    // One hundred variables push bank2.bin past the failure point at 3072 bytes.
    for (int i = 0; i < 100; ++i) node.add(variable());
    project.write("ParGen.xml", ParGen().str());
    project.write("M_Bus.xml", network({node}));
    std::filesystem::create_directories(project.bin());
    // Old contents are seeded so the test can see whether the failed build replaced them.
    project.write("bin/bank1.bin", "old 1");
    project.write("bin/bank2.bin", "old 2");

    // The failure hook is set only around this one call and reset to -1 before the rebuild below,
    // which has to succeed.
    setAtomicWriteFailureAfterForTesting(3072);
    const auto result = buildProjectImages(7, 0, project.path(), project.bin());
    setAtomicWriteFailureAfterForTesting(-1);

    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(ProjectFolder::read(project.bin() / "bank1.bin"), "old 1");
    EXPECT_EQ(ProjectFolder::read(project.bin() / "bank2.bin"), "old 2");
    // Exactly two entries means no partly written or temporary file remains beside the old banks.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(project.bin()), {}), 2);

    // A second build without the hook must succeed and replace bank1.bin, so the failed attempt
    // left nothing that blocks later writes.
    const auto again = buildProjectImages(7, 0, project.path(), project.bin());
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(std::filesystem::file_size(project.bin() / "bank1.bin"), 3072u);
}

}  // namespace
}  // namespace cardenor::image::test

namespace cardenor::image::test {
namespace {

TEST(ProjectImageBuild, AbortedSingleBankBuildWritesNothing) {
    // Types 1 and 4 with variant 0 both produce the single bank; type 1 also produces four other
    // files, and these must not be written either.
    for (const int type : {1, 4}) {
        ProjectFolder project;
        // Only ParGen.xml is written, with Meter_Req_Delay removed, which the single bank
        // requires.
        project.write("ParGen.xml", ParGen().remove("Meter_Req_Delay").str());
        const auto result = buildProjectImages(type, 0, project.path(), project.bin());
        EXPECT_FALSE(result.ok) << type;
        // The quotes are part of the search, so the message must name the element in quotes.
        EXPECT_NE(result.error.find("\"Meter_Req_Delay\""), std::string::npos) << result.error;
        // bin must not exist, so the output folder is created only after every image has compiled.
        EXPECT_FALSE(std::filesystem::exists(project.bin())) << type;
    }
}

TEST(ProjectImageBuild, SingleBankLeavesEarlierNetworkBanksAlone) {
    // Type 2 with variant 0 writes only bank.bin; files of an earlier variant-1 build stay.
    ProjectFolder project;
    // Variant 1 with no documents writes bank1.bin and bank2.bin first.
    ASSERT_TRUE(buildProjectImages(2, 1, project.path(), project.bin()).ok);
    const auto result = buildProjectImages(2, 0, project.path(), project.bin());
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(std::filesystem::exists(project.bin() / "bank1.bin"));
    EXPECT_TRUE(std::filesystem::exists(project.bin() / "bank2.bin"));
    // Without documents the single bank is its 12-byte header alone, the same first term as in the
    // 96-byte sum.
    EXPECT_EQ(std::filesystem::file_size(project.bin() / "bank.bin"), 12u);
}

}  // namespace
}  // namespace cardenor::image::test
