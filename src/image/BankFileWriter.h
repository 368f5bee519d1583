#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "image/BankFile.h"

namespace cardenor::image {

// Writes a build's bank files into a folder, all or none, so that the updater never flashes a
// mixture of new and old banks:
// 1. every new file is written in full beside its target ("bank1.bin.pending"), flushed;
// 2. every old file is kept under a second name ("bank1.bin.previous", a hard link);
// 3. the new files are renamed over the old ones, one by one;
// 4. only when all are in place are the kept old files dropped.
// When any step fails, the files already replaced get their old contents back (or are removed
// when there was none), and nothing of the build stays in the folder.
class BankFileWriter {
public:
    // Returns an empty text on success, else why the files were not written.
    static std::string Write_Bank_Files(const std::filesystem::path& folder, const std::vector<BankFile>& files);

    // Test seam: renaming a new file over `fileName` fails (as on a refused rename); empty for none.
    static void failRenameForTesting(const std::string& fileName);
};

}  // namespace cardenor::image
