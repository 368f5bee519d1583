#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "image/BankFile.h"

namespace cardenor::image {

// Writes a build's bank files into a folder, all or none, so that the updater never flashes a
// mixture of new and old banks, even when the program is killed half-way:
// 1. every new file is written in full beside its target ("bank1.bin.pending"), flushed;
// 2. every old file is kept under a second name ("bank1.bin.previous", a hard link);
// 3. the replacement is recorded in the folder ("banks.replacing": the files, and which of them
//    had an old one kept), before anything is renamed;
// 4. the new files are renamed over the old ones, one by one;
// 5. when all are in place the record is removed, then the kept old files.
// When a rename fails, the record is turned into one of putting the old set back, the files
// already replaced get their old contents back (or are removed when there was none), and
// nothing of the build stays in the folder. A run that finds a record finishes what it says
// before anything else: a replacement whose new files are all there is completed, any other is
// undone; the kept old files of an unfinished replacement are never deleted.
class BankFileWriter {
public:
    // Returns an empty text on success, else why the files were not written.
    static std::string Write_Bank_Files(const std::filesystem::path& folder, const std::vector<BankFile>& files);

    // Finishes (or undoes) a replacement that a killed run left in folder; nothing to do when
    // there is no record. Returns an empty text when the folder holds one complete set of bank
    // files again, else why not (the record and the kept files then stay).
    static std::string finishInterruptedReplacement(const std::filesystem::path& folder);

    // The name of the record of a replacement in progress.
    static constexpr const char* manifestName = "banks.replacing";

    // Test seam: renaming a new file over `fileName` fails (as on a refused rename); empty for none.
    static void failRenameForTesting(const std::string& fileName);
    // Test seam: the writer stops after this many renames, leaving the folder as a kill would
    // (the call returns an error); a negative number for never.
    static void interruptAfterRenamesForTesting(int renames);
};

}  // namespace cardenor::image
