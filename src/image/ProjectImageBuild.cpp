#include "image/ProjectImageBuild.h"

#include <system_error>

#include "image/BankFileWriter.h"
#include "image/ImageBuildError.h"
#include "image/ImageBuilder.h"
#include "image/ProjectDocuments.h"

namespace cardenor::image {

ImageBuildResult buildProjectImages(int deviceType, int deviceVariant, const std::filesystem::path& projectDir,
                                    const std::filesystem::path& outDir) {
    ImageBuildResult result;
    std::vector<BankFile> files;
    try {
        ProjectDocuments docs;
        docs.loadFolder(projectDir);
        ImageBuilder builder(deviceType, deviceVariant);
        builder.Build_Images(docs);
        files = builder.bankFiles();
    } catch (const ImageBuildError& e) {
        result.error = e.what();
        return result;
    }

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec || !std::filesystem::is_directory(outDir, ec)) {
        result.error = "Cannot create the folder " + outDir.string() + (ec ? ": " + ec.message() : std::string()) + ".";
        return result;
    }
    result.error = BankFileWriter::Write_Bank_Files(outDir, files);
    if (!result.error.empty()) return result;
    for (const auto& file : files) result.files.push_back({file.name, file.bytes.size()});
    result.ok = true;
    return result;
}

}  // namespace cardenor::image
