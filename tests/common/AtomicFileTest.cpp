#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {
// What a save killed after writing its temporary file leaves: the file, no longer locked.
fs::path killedSaveLeftover(const fs::path& dir, const std::string& name) {
    const auto path = dir / name;
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ::flock(fd, LOCK_EX);
        (void)!::write(fd, "<half a document", 16);
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return path;
}
}  // namespace

TEST_F(AtomicFileTest, TemporaryNamesAreRecognisable) {
    EXPECT_TRUE(cardenor::isTemporaryNameOf(".M_Bus.xml.tmp-0123456789abcdef", "M_Bus.xml"));
    EXPECT_FALSE(cardenor::isTemporaryNameOf(".M_Bus.xml.tmp-0123456789abcdef", "ParGen.xml"));
    EXPECT_FALSE(cardenor::isTemporaryNameOf(".M_Bus.xml.tmp-0123456789abcde", "M_Bus.xml"));    // 15 digits
    EXPECT_FALSE(cardenor::isTemporaryNameOf(".M_Bus.xml.tmp-0123456789abcdefa", "M_Bus.xml"));  // 17 digits
    EXPECT_FALSE(cardenor::isTemporaryNameOf(".M_Bus.xml.tmp-0123456789ABCDEF", "M_Bus.xml"));
    EXPECT_FALSE(cardenor::isTemporaryNameOf("M_Bus.xml.tmp-0123456789abcdef", "M_Bus.xml"));
    EXPECT_FALSE(cardenor::isTemporaryNameOf(".M_Bus.xml.bak-0123456789abcdef", "M_Bus.xml"));

    // A successful save leaves only the document.
    const auto file = dir / "M_Bus.xml";
    ASSERT_EQ(cardenor::saveFileAtomically(file, "<M-Bus_Network/>"), "");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, NextSaveRemovesWhatKilledSavesOfTheSameDocumentLeft) {
    const auto file = dir / "M_Bus.xml";
    ASSERT_EQ(cardenor::saveFileAtomically(file, "<old/>"), "");
    const auto killed = killedSaveLeftover(dir, ".M_Bus.xml.tmp-00000000deadbeef");
    std::ofstream(dir / ".M_Bus.xml.tmp-0123456789abcdef") << "<another half";
    ASSERT_TRUE(fs::exists(killed));
    // Not leftovers of this document: another document's temporary file, a backup, a folder.
    std::ofstream(dir / ".ParGen.xml.tmp-0123456789abcdef") << "x";
    std::ofstream(dir / "M_Bus.xml.bak") << "x";
    fs::create_directory(dir / ".M_Bus.xml.tmp-fedcba9876543210");

    ASSERT_EQ(cardenor::saveFileAtomically(file, "<new/>"), "");
    EXPECT_EQ(readAll(file), "<new/>");
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(dir / ".M_Bus.xml.tmp-0123456789abcdef"));
    EXPECT_TRUE(fs::exists(dir / ".ParGen.xml.tmp-0123456789abcdef"));
    EXPECT_TRUE(fs::exists(dir / "M_Bus.xml.bak"));
    EXPECT_TRUE(fs::is_directory(dir / ".M_Bus.xml.tmp-fedcba9876543210"));
}

TEST_F(AtomicFileTest, TemporaryFileOfASaveInProgressIsKept) {
    const auto file = dir / "Cardenor.xml";
    // Another program's save holds its temporary file locked while it writes.
    const auto busy = dir / ".Cardenor.xml.tmp-1111111111111111";
    const int fd = ::open(busy.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(cardenor::removeLeftoverTemporaries(file), 0);
    ASSERT_EQ(cardenor::saveFileAtomically(file, "<Conf_Settings/>"), "");
    EXPECT_TRUE(fs::exists(busy));
    ::close(fd);
    EXPECT_EQ(cardenor::removeLeftoverTemporaries(file), 1);
    EXPECT_FALSE(fs::exists(busy));
}

TEST_F(AtomicFileTest, LeftoverThatIsALinkIsNotFollowed) {
    const auto outside = dir / "keep.txt";
    std::ofstream(outside) << "not ours";
    fs::create_symlink(outside, dir / ".M_Bus.xml.tmp-2222222222222222");
    EXPECT_EQ(cardenor::removeLeftoverTemporaries(dir / "M_Bus.xml"), 0);
    EXPECT_EQ(readAll(outside), "not ours");
}
