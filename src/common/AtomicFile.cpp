#include "common/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace cardenor {

namespace {

long long g_failAfter = -1;

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kRandomDigits = 16;

std::filesystem::path temporaryNameFor(const std::filesystem::path& target) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    char digits[kRandomDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(rng()));
    return target.parent_path() / ("." + target.filename().string() + std::string(kTemporaryMark) + digits);
}

std::filesystem::path folderOf(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

}  // namespace

void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);  // some file systems cannot flush a folder; the files themselves are flushed
    ::close(fd);
}

void setAtomicWriteFailureAfterForTesting(long long bytes) { g_failAfter = bytes; }

bool isTemporaryNameOf(std::string_view name, std::string_view documentName) {
    const std::size_t prefix = 1 + documentName.size() + kTemporaryMark.size();
    if (name.size() != prefix + kRandomDigits || name.front() != '.') return false;
    if (name.substr(1, documentName.size()) != documentName) return false;
    if (name.substr(1 + documentName.size(), kTemporaryMark.size()) != kTemporaryMark) return false;
    for (const char c : name.substr(prefix))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

int removeLeftoverTemporaries(const std::filesystem::path& target) {
    namespace fs = std::filesystem;
    const auto documentName = target.filename().string();
    if (documentName.empty()) return 0;
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().string();
        if (!isTemporaryNameOf(name, documentName)) continue;
        // A save in progress holds a lock on its temporary file; a killed one held it no more.
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(it->path().c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

std::string saveFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    removeLeftoverTemporaries(target);
    const auto temp = temporaryNameFor(target);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot create " + temp.string() + ": " + std::strerror(errno);
    // Held until the file is renamed: another save of the same document leaves it alone.
    (void)::flock(fd, LOCK_EX | LOCK_NB);

    auto fail = [&](const std::string& why) {
        ::unlink(temp.c_str());
        ::close(fd);
        return "cannot write " + target.string() + ": " + why;
    };

    std::size_t written = 0;
    while (written < bytes.size()) {
        std::size_t chunk = bytes.size() - written;
        if (g_failAfter >= 0) {
            if (static_cast<long long>(written) >= g_failAfter) return fail(std::strerror(ENOSPC));
            chunk = std::min<std::size_t>(chunk, static_cast<std::size_t>(g_failAfter) - written);
        }
        const ssize_t n = ::write(fd, bytes.data() + written, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(std::strerror(errno));
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail(std::strerror(errno));
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(temp.c_str());
        ::close(fd);
        return "cannot replace " + target.string() + ": " + why;
    }
    ::close(fd);  // the bytes were flushed before the rename
    syncFolder(folderOf(target));
    return {};
}

}  // namespace cardenor
