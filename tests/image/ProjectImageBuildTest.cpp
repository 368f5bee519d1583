// buildProjectImages: the row of bank files per model, the output folder, and all-or-nothing
// writing when the disk fails.
#include <gtest/gtest.h>

#include "ProjectFolder.h"
#include "ProjectText.h"
#include "common/AtomicFile.h"
#include "image/ProjectImageBuild.h"

namespace cardenor::image::test {
namespace {

struct RowCase {
    const char* name;
    int type;
    int variant;
    std::vector<std::pair<std::string, std::size_t>> files;  // name and size, in writing order
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class BankFileRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(BankFileRow, WritesTheModelsFiles) {
    const auto& c = GetParam();
    ProjectFolder project;
    project.write("ParGen.xml", ParGen().str());
    project.write("M_Bus.xml", network({wiredNode(5).add(variable())}));
    const auto result = buildProjectImages(c.type, c.variant, project.path(), project.bin());
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.files.size(), c.files.size());
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        EXPECT_EQ(result.files[i].name, c.files[i].first);
        EXPECT_EQ(result.files[i].size, c.files[i].second) << c.files[i].first;
        EXPECT_EQ(std::filesystem::file_size(project.bin() / c.files[i].first), c.files[i].second);
    }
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
                                           RowCase{"Type3Variant1", 3, 1, {{"bank1.bin", 3072}, {"bank2.bin", 128}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectImageBuild, CreatesTheOutputFolder) {
    ProjectFolder project;
    const auto out = project.path() / "a" / "b";
    const auto result = buildProjectImages(7, 0, project.path(), out);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(std::filesystem::file_size(out / "bank2.bin"), 21u);
}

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
    for (int i = 0; i < 100; ++i) node.add(variable());
    project.write("ParGen.xml", ParGen().str());
    project.write("M_Bus.xml", network({node}));
    std::filesystem::create_directories(project.bin());
    project.write("bin/bank1.bin", "old 1");
    project.write("bin/bank2.bin", "old 2");

    setAtomicWriteFailureAfterForTesting(3072);
    const auto result = buildProjectImages(7, 0, project.path(), project.bin());
    setAtomicWriteFailureAfterForTesting(-1);

    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(ProjectFolder::read(project.bin() / "bank1.bin"), "old 1");
    EXPECT_EQ(ProjectFolder::read(project.bin() / "bank2.bin"), "old 2");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(project.bin()), {}), 2);

    const auto again = buildProjectImages(7, 0, project.path(), project.bin());
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(std::filesystem::file_size(project.bin() / "bank1.bin"), 3072u);
}

}  // namespace
}  // namespace cardenor::image::test

namespace cardenor::image::test {
namespace {

TEST(ProjectImageBuild, SingleBankModelsSayTheirImageIsNotAvailableYet) {
    for (const auto& [type, variant] :
         std::vector<std::pair<int, int>>{{4, 0}, {5, 0}, {2, 0}, {3, 0}, {1, 1}, {1001, 0}}) {
        ProjectFolder project;
        const auto result = buildProjectImages(type, variant, project.path(), project.bin());
        EXPECT_FALSE(result.ok) << type;
        EXPECT_NE(result.error.find("not available"), std::string::npos) << result.error;
        EXPECT_FALSE(std::filesystem::exists(project.bin()));
    }
}

}  // namespace
}  // namespace cardenor::image::test
