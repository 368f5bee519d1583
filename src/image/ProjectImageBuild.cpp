#include "image/ProjectImageBuild.h"

#include <system_error>

#include "image/BankFileWriter.h"
#include "image/ImageBuildError.h"
#include "image/ImageBuilder.h"
#include "image/ProjectDocuments.h"

namespace cardenor::image {

CompiledImages compileProjectDocuments(int deviceType, int deviceVariant, const ProjectDocuments& docs) {
    CompiledImages compiled;
    try {
        ImageBuilder builder(deviceType, deviceVariant);
        builder.Build_Images(docs);
        compiled.files = builder.bankFiles();
        compiled.leftOut = builder.leftOut();
        compiled.nodes = builder.compiledNodes();
        compiled.ok = true;
    } catch (const ImageBuildError& e) {
        compiled.error = e.what();
    }
    return compiled;
}

CompiledImages compileProjectImages(int deviceType, int deviceVariant, const std::filesystem::path& projectDir) {
    ProjectDocuments docs;
    try {
        docs.loadFolder(projectDir);
    } catch (const ImageBuildError& e) {
        CompiledImages compiled;
        compiled.error = e.what();
        return compiled;
    }
    return compileProjectDocuments(deviceType, deviceVariant, docs);
}

ImageBuildResult writeProjectImages(const CompiledImages& compiled, const std::filesystem::path& outDir) {
    ImageBuildResult result;
    result.leftOut = compiled.leftOut;
    if (!compiled.ok) {
        result.error = compiled.error;
        return result;
    }
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec || !std::filesystem::is_directory(outDir, ec)) {
        result.error = "Cannot create the folder " + outDir.string() + (ec ? ": " + ec.message() : std::string()) + ".";
        return result;
    }
    result.error = BankFileWriter::Write_Bank_Files(outDir, compiled.files);
    if (!result.error.empty()) return result;
    for (const auto& file : compiled.files) result.files.push_back({file.name, file.bytes.size()});
    result.ok = true;
    return result;
}

ImageBuildResult buildProjectImages(int deviceType, int deviceVariant, const std::filesystem::path& projectDir,
                                    const std::filesystem::path& outDir) {
    return writeProjectImages(compileProjectImages(deviceType, deviceVariant, projectDir), outDir);
}

}  // namespace cardenor::image
