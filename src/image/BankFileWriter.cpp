#include "image/BankFileWriter.h"

#include <unistd.h>
#include <cerrno>
#include <system_error>

#include "common/AtomicFile.h"

namespace cardenor::image {

namespace {

namespace fs = std::filesystem;

std::string g_failRename;

fs::path pendingName(const fs::path& folder, const std::string& name) { return folder / (name + ".pending"); }
fs::path previousName(const fs::path& folder, const std::string& name) { return folder / (name + ".previous"); }

void removeQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Keeps the old file under its second name: a hard link, or a copy where links are not allowed.
std::error_code keepPrevious(const fs::path& target, const fs::path& previous) {
    if (::link(target.c_str(), previous.c_str()) == 0) return {};
    const std::error_code linkError(errno, std::generic_category());
    std::error_code ec;
    fs::copy_file(target, previous, fs::copy_options::overwrite_existing, ec);
    return ec ? linkError : std::error_code{};
}

std::error_code placeNew(const fs::path& pending, const fs::path& target, const std::string& name) {
    if (!g_failRename.empty() && name == g_failRename) return std::make_error_code(std::errc::permission_denied);
    std::error_code ec;
    fs::rename(pending, target, ec);
    return ec;
}

}  // namespace

void BankFileWriter::failRenameForTesting(const std::string& fileName) { g_failRename = fileName; }

std::string BankFileWriter::Write_Bank_Files(const fs::path& folder, const std::vector<BankFile>& files) {
    std::error_code ec;
    // What a killed earlier run left: its staged new files and its kept old ones.
    for (const auto& file : files) {
        removeQuietly(pendingName(folder, file.name));
        removeQuietly(previousName(folder, file.name));
    }
    auto dropStaged = [&] {
        for (const auto& file : files) removeQuietly(pendingName(folder, file.name));
    };
    auto dropPrevious = [&] {
        for (const auto& file : files) removeQuietly(previousName(folder, file.name));
    };

    // 1. The new files, written in full beside their targets.
    for (const auto& file : files) {
        if (auto error = saveFileAtomically(pendingName(folder, file.name), file.bytes); !error.empty()) {
            dropStaged();
            return error;
        }
    }

    // 2. The old files, kept until every new one is in place.
    std::vector<bool> hadPrevious(files.size(), false);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto target = folder / files[i].name;
        if (!fs::exists(target, ec)) continue;
        if (const auto kept = keepPrevious(target, previousName(folder, files[i].name))) {
            dropStaged();
            dropPrevious();
            return "cannot keep " + target.string() + " until the new bank files are in place: " + kept.message();
        }
        hadPrevious[i] = true;
    }

    // 3. The new files over the old ones; a failure puts back what was replaced.
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto target = folder / files[i].name;
        const auto failed = placeNew(pendingName(folder, files[i].name), target, files[i].name);
        if (!failed) continue;
        std::string notRestored;
        for (std::size_t k = 0; k < files.size(); ++k) {
            const auto previous = previousName(folder, files[k].name);
            std::error_code back;
            if (k >= i)
                removeQuietly(previous);  // never replaced
            else if (hadPrevious[k])
                fs::rename(previous, folder / files[k].name, back);
            else
                fs::remove(folder / files[k].name, back);
            // A file that cannot be put back keeps its old contents under the second name.
            if (back) notRestored += " " + files[k].name + " (the old one is " + previous.filename().string() + ")";
        }
        dropStaged();
        std::string why = "cannot replace " + target.string() + ": " + failed.message() + ".";
        if (notRestored.empty()) return why + " The previous bank files are unchanged.";
        return why + " These files could not be put back as they were:" + notRestored + ".";
    }

    // 4. All new files are in place.
    dropPrevious();
    syncFolder(folder);
    return {};
}

}  // namespace cardenor::image
