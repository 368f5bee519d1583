// Bank files compiled from small hand-written projects, compared byte for byte with
// expectations written by hand from the byte tables (tests/data/image/<case>/*.expect).
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ExpectedBytes.h"
#include "ProjectFolder.h"
#include "image/ProjectImageBuild.h"

namespace cardenor::image::test {
namespace {

struct GoldenCase {
    const char* folder;
    int deviceType;
    int deviceVariant;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.folder; }

class GoldenImage : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenImage, BankFilesMatchTheHandWrittenBytes) {
    const auto& param = GetParam();
    const auto fixture = std::filesystem::path(CARDENOR_TEST_DATA_DIR) / "image" / param.folder;
    ProjectFolder project;
    project.copyFrom(fixture, "ParGen.xml");
    project.copyFrom(fixture, "M_Bus.xml");

    const auto result = buildProjectImages(param.deviceType, param.deviceVariant, project.path(), project.bin());
    ASSERT_TRUE(result.ok) << result.error;

    std::set<std::string> expectedNames;
    for (const auto& entry : std::filesystem::directory_iterator(fixture))
        if (entry.path().extension() == ".expect") expectedNames.insert(entry.path().stem().string() + ".bin");
    std::set<std::string> builtNames;
    for (const auto& file : result.files) builtNames.insert(file.name);
    EXPECT_EQ(expectedNames, builtNames);

    for (const auto& name : expectedNames) {
        const auto expected =
            ExpectedBytes::fromFile(fixture / (std::filesystem::path(name).stem().string() + ".expect"));
        EXPECT_TRUE(sameBytes(expected, ProjectFolder::read(project.bin() / name))) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Projects, GoldenImage,
                         ::testing::Values(GoldenCase{"type7_empty", 7, 0}, GoldenCase{"type7_no_documents", 7, 0},
                                           GoldenCase{"type7_two_wired_nodes", 7, 0},
                                           GoldenCase{"type7_wired_and_wireless", 7, 0},
                                           GoldenCase{"type1_ethernet", 1, 1}, GoldenCase{"type1_serial", 1, 0},
                                           GoldenCase{"type2_single_bank", 2, 0}),
                         [](const auto& info) { return std::string(info.param.folder); });

}  // namespace
}  // namespace cardenor::image::test
