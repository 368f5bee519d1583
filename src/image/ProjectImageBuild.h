#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace cardenor::image {

struct BuiltFile {
    std::string name;
    std::size_t size;
};

struct ImageBuildResult {
    bool ok = false;
    std::string error;
    std::vector<BuiltFile> files;
};

// Builds the images of the project in projectDir (ParGen.xml, M_Bus.xml) for the model and device variant
// and writes the bank files into outDir (created if missing). On error nothing is written.
ImageBuildResult buildProjectImages(int deviceType, int deviceVariant, const std::filesystem::path& projectDir,
                                    const std::filesystem::path& outDir);

}  // namespace cardenor::image
