// Files that are not XML read as a missing document: all defaults, never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "params/ParGenDocument.h"
#include "params/ParGenPrint.h"

namespace fs = std::filesystem;
using cardenor::ParGenDocument;

namespace {
fs::path malformedDir() { return fs::path(CARDENOR_TEST_DATA_DIR) / "params" / "malformed"; }
}  // namespace

TEST(ParGenMalformed, EveryMalformedFileReadsAsMissing) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(malformedDir())) {
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        const auto doc = ParGenDocument::load(entry.path());
        EXPECT_FALSE(doc.exists());
        for (const int type : {1, 1001, 2, 3, 4, 5, 6, 7, 1007})
            EXPECT_EQ(doc.fields(type), cardenor::parGenDefaults(type));

        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_FALSE(ParGenDocument::parse(bytes).exists());
    }
    EXPECT_GE(files, 10);
}

TEST(ParGenMalformed, FolderInsteadOfFileReadsAsMissing) {
    EXPECT_FALSE(ParGenDocument::load(malformedDir()).exists());
}

TEST(ParGenMalformed, DeeplyNestedElementIsReadWithoutHarm) {
    // Well-formed, 5000 levels below IP_1: its text is taken from the first 32 levels only.
    const auto doc =
        ParGenDocument::load(fs::path(CARDENOR_TEST_DATA_DIR) / "params" / "documents" / "deep_nesting.xml");
    ASSERT_TRUE(doc.exists());
    EXPECT_EQ(doc.text("IP_1"), "");
    EXPECT_EQ(doc.fields(7).IP_2, "168");
}

TEST(ParGenMalformed, UnknownEntityIsKeptAsText) {
    // pugixml is lenient here: the text is kept as written, and is then not a number.
    const auto doc =
        ParGenDocument::load(fs::path(CARDENOR_TEST_DATA_DIR) / "params" / "documents" / "unknown_entity.xml");
    EXPECT_EQ(doc.text("IP_1"), "&bogus;");
}
