#include "image/BankFileWriter.h"

#include <system_error>

#include "common/AtomicFile.h"

namespace cardenor::image {

namespace {

std::filesystem::path stagedName(const std::filesystem::path& folder, const std::string& name) {
    return folder / (name + ".pending");
}

}  // namespace

std::string BankFileWriter::Write_Bank_Files(const std::filesystem::path& folder, const std::vector<BankFile>& files) {
    std::error_code ec;
    std::size_t staged = 0;
    std::string error;
    for (; staged < files.size(); ++staged) {
        error = saveFileAtomically(stagedName(folder, files[staged].name), files[staged].bytes);
        if (!error.empty()) break;
    }
    if (!error.empty()) {
        for (std::size_t i = 0; i < staged; ++i) std::filesystem::remove(stagedName(folder, files[i].name), ec);
        return error;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::filesystem::rename(stagedName(folder, files[i].name), folder / files[i].name, ec);
        if (ec) {
            for (std::size_t k = i; k < files.size(); ++k) {
                std::error_code ignored;
                std::filesystem::remove(stagedName(folder, files[k].name), ignored);
            }
            return "cannot replace " + (folder / files[i].name).string() + ": " + ec.message();
        }
    }
    return {};
}

}  // namespace cardenor::image
