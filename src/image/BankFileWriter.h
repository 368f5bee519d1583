#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "image/BankFile.h"

namespace cardenor::image {

// Writes a build's bank files into a folder, all or none: every file is first written in
// full beside its target (flushed), and only when all of them are written are they moved
// over the previous bank files. A full disk or a refused file therefore never leaves a
// mixture of new and old banks that the updater would flash together.
class BankFileWriter {
public:
    // Returns an empty text on success, else why the files were not written.
    static std::string Write_Bank_Files(const std::filesystem::path& folder, const std::vector<BankFile>& files);
};

}  // namespace cardenor::image
