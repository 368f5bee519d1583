#include "image/BankFileWriter.h"

#include <unistd.h>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "common/AtomicFile.h"
#include "image/BankManifest.h"

namespace cardenor::image {

namespace {

namespace fs = std::filesystem;

std::string g_failRename;
int g_renamesBeforeInterrupt = -1;

constexpr const char* kInterrupted = "interrupted";

fs::path pendingName(const fs::path& folder, const std::string& name) { return folder / (name + ".pending"); }
fs::path previousName(const fs::path& folder, const std::string& name) { return folder / (name + ".previous"); }
fs::path manifestPath(const fs::path& folder) { return folder / BankFileWriter::manifestName; }

void removeQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

bool isThere(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Keeps the old file under its second name: a hard link, or a copy where links are not allowed.
std::error_code keepPrevious(const fs::path& target, const fs::path& previous) {
    if (::link(target.c_str(), previous.c_str()) == 0) return {};
    const std::error_code linkError(errno, std::generic_category());
    std::error_code ec;
    fs::copy_file(target, previous, fs::copy_options::overwrite_existing, ec);
    return ec ? linkError : std::error_code{};
}

// One rename of the replacement; the test seams refuse it or stop the run before it.
std::error_code renameStep(const fs::path& from, const fs::path& to, const std::string& name, bool& interrupted) {
    if (g_renamesBeforeInterrupt == 0) {
        interrupted = true;
        return std::make_error_code(std::errc::interrupted);
    }
    if (g_renamesBeforeInterrupt > 0) --g_renamesBeforeInterrupt;
    if (!g_failRename.empty() && name == g_failRename) return std::make_error_code(std::errc::permission_denied);
    std::error_code ec;
    fs::rename(from, to, ec);
    return ec;
}

std::string writeManifest(const fs::path& folder, const BankManifest& manifest) {
    return saveFileAtomically(manifestPath(folder), manifest.text());
}

// The record's text; nothing when there is none. A record too large to be one reads as empty.
std::optional<std::string> readManifest(const fs::path& folder) {
    const auto path = manifestPath(folder);
    if (!isThere(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string text;
    constexpr std::size_t kLimit = 64 * 1024;
    char buffer[4096];
    while (in && text.size() <= kLimit) {
        in.read(buffer, sizeof buffer);
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

// Puts the old set back: each kept old file over its name, each file that had none removed,
// then the staged new files and the record go. The record stays when something cannot be put
// back, so that its kept files are never lost.
std::string restoreOldSet(const fs::path& folder, const BankManifest& manifest, bool& interrupted) {
    std::string notRestored;
    for (const auto& file : manifest.files) {
        const auto previous = previousName(folder, file.name);
        std::error_code back;
        if (isThere(previous)) {
            back = renameStep(previous, folder / file.name, file.name + ".previous", interrupted);
            if (interrupted) return kInterrupted;
            // A rename between two links of one file leaves both names: the second one goes.
            if (!back) removeQuietly(previous);
        } else if (!file.kept) {
            fs::remove(folder / file.name, back);
        }
        if (back) notRestored += " " + file.name + " (the old one is " + previous.filename().string() + ")";
    }
    if (!notRestored.empty()) return "These files could not be put back as they were:" + notRestored + ".";
    for (const auto& file : manifest.files) removeQuietly(pendingName(folder, file.name));
    syncFolder(folder);
    removeQuietly(manifestPath(folder));
    syncFolder(folder);
    return {};
}

// Puts the new files still staged in place, then drops the record and the kept old files.
std::string completeNewSet(const fs::path& folder, const BankManifest& manifest, bool& interrupted) {
    for (const auto& file : manifest.files) {
        const auto pending = pendingName(folder, file.name);
        if (!isThere(pending)) continue;  // already in place
        if (const auto failed = renameStep(pending, folder / file.name, file.name, interrupted)) {
            if (interrupted) return kInterrupted;
            return "cannot replace " + (folder / file.name).string() + ": " + failed.message() + ".";
        }
    }
    syncFolder(folder);
    removeQuietly(manifestPath(folder));
    syncFolder(folder);
    for (const auto& file : manifest.files) removeQuietly(previousName(folder, file.name));
    return {};
}

}  // namespace

void BankFileWriter::failRenameForTesting(const std::string& fileName) { g_failRename = fileName; }
void BankFileWriter::interruptAfterRenamesForTesting(int renames) { g_renamesBeforeInterrupt = renames; }

std::string BankFileWriter::finishInterruptedReplacement(const fs::path& folder) {
    const auto text = readManifest(folder);
    if (!text) return {};
    const auto manifest = BankManifest::parse(*text);
    if (!manifest)
        return "The record of an unfinished replacement of the bank files (" + manifestPath(folder).string() +
               ") cannot be read; the files kept from before it stay in the folder. Check the bank files and "
               "remove the record to build again.";
    bool interrupted = false;
    std::string error;
    if (manifest->step == BankManifest::Step::Replace) {
        // Complete only a set whose every new file is there, staged or already in place.
        bool complete = true;
        for (const auto& file : manifest->files)
            if (!isThere(pendingName(folder, file.name)) && !isThere(folder / file.name)) complete = false;
        if (complete) {
            error = completeNewSet(folder, *manifest, interrupted);
            if (error.empty() || interrupted) return error;
        }
        auto restore = *manifest;
        restore.step = BankManifest::Step::Restore;
        if (auto why = writeManifest(folder, restore); !why.empty()) return "cannot record the restore: " + why;
        error = restoreOldSet(folder, restore, interrupted);
    } else {
        error = restoreOldSet(folder, *manifest, interrupted);
    }
    if (error.empty() || interrupted) return error;
    return "An earlier replacement of the bank files in " + folder.string() + " could not be finished. " + error;
}

std::string BankFileWriter::Write_Bank_Files(const fs::path& folder, const std::vector<BankFile>& files) {
    // What a killed earlier run left: first its recorded replacement, finished or undone...
    if (auto unfinished = finishInterruptedReplacement(folder); !unfinished.empty()) return unfinished;
    // ...then its staged new files and its kept old ones from before any rename.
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
    BankManifest manifest;
    std::error_code ec;
    for (const auto& file : files) {
        const auto target = folder / file.name;
        bool kept = false;
        if (fs::exists(target, ec)) {
            if (const auto error = keepPrevious(target, previousName(folder, file.name))) {
                dropStaged();
                dropPrevious();
                return "cannot keep " + target.string() + " until the new bank files are in place: " + error.message();
            }
            kept = true;
        }
        manifest.files.push_back({file.name, kept});
    }

    // 3. The record of the replacement, before the first rename.
    if (auto error = writeManifest(folder, manifest); !error.empty()) {
        dropStaged();
        dropPrevious();
        return "cannot record the replacement of the bank files: " + error;
    }

    // 4. The new files over the old ones; a failure puts back what was replaced.
    bool interrupted = false;
    for (const auto& file : files) {
        const auto target = folder / file.name;
        const auto failed = renameStep(pendingName(folder, file.name), target, file.name, interrupted);
        if (interrupted) return kInterrupted;
        if (!failed) continue;
        std::string why = "cannot replace " + target.string() + ": " + failed.message() + ".";
        manifest.step = BankManifest::Step::Restore;
        if (auto error = writeManifest(folder, manifest); !error.empty())
            return why + " The replacement could not be undone either (" + error + "); the next build finishes it.";
        const auto notRestored = restoreOldSet(folder, manifest, interrupted);
        if (interrupted) return kInterrupted;
        if (notRestored.empty()) return why + " The previous bank files are unchanged.";
        return why + " " + notRestored;
    }

    // 5. All new files are in place.
    return completeNewSet(folder, manifest, interrupted);
}

}  // namespace cardenor::image
