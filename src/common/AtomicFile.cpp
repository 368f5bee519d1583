#include "common/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace cardenor {

namespace {
long long g_failAfter = -1;

std::filesystem::path temporaryNameFor(const std::filesystem::path& target) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    auto name = target.filename().string() + ".tmp" + std::to_string(rng() % 1000000000ULL);
    return target.parent_path() / name;
}
}  // namespace

void setAtomicWriteFailureAfterForTesting(long long bytes) { g_failAfter = bytes; }

std::string saveFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    const auto temp = temporaryNameFor(target);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot create " + temp.string() + ": " + std::strerror(errno);

    auto fail = [&](const std::string& why) {
        ::close(fd);
        ::unlink(temp.c_str());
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
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        return "cannot write " + target.string() + ": " + std::strerror(errno);
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(temp.c_str());
        return "cannot replace " + target.string() + ": " + why;
    }
    return {};
}

}  // namespace cardenor
