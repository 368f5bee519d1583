#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/AtomicFile.h"

namespace fs = std::filesystem;

namespace {
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct AtomicFileTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("cardenor-atomic-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override {
        cardenor::setAtomicWriteFailureAfterForTesting(-1);
        fs::remove_all(dir);
    }
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {})); }
};
}  // namespace

TEST_F(AtomicFileTest, ReplacesWholeFileAndLeavesNoTemporary) {
    const auto file = dir / "Cardenor.xml";
    EXPECT_EQ(cardenor::saveFileAtomically(file, "first version, rather long"), "");
    EXPECT_EQ(cardenor::saveFileAtomically(file, "second"), "");
    EXPECT_EQ(readAll(file), "second");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, FullDiskKeepsPreviousFile) {
    const auto file = dir / "Cardenor.xml";
    ASSERT_EQ(cardenor::saveFileAtomically(file, "<old/>"), "");
    cardenor::setAtomicWriteFailureAfterForTesting(3);
    const auto error = cardenor::saveFileAtomically(file, "<a much longer new document/>");
    EXPECT_NE(error.find("Cardenor.xml"), std::string::npos) << error;
    EXPECT_EQ(readAll(file), "<old/>");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, MissingFolderIsAnError) {
    EXPECT_NE(cardenor::saveFileAtomically(dir / "no-such-folder" / "x.xml", "x"), "");
}
