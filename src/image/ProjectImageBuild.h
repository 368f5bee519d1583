#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "image/BankFile.h"
#include "image/LeftOut.h"
#include "image/NetworkNodes.h"

namespace cardenor::image {

struct BuiltFile {
    std::string name;
    std::size_t size;
};

// The bank files of a project, compiled in memory and not yet written.
struct CompiledImages {
    bool ok = false;
    std::string error;             // why the project cannot be compiled
    std::vector<BankFile> files;   // in writing order
    std::vector<LeftOut> leftOut;  // what the images leave out (the build still succeeds)
    NetworkNodes nodes;            // the network as compiled (see ImageBuilder::compiledNodes)
};

struct ImageBuildResult {
    bool ok = false;
    std::string error;
    std::vector<BuiltFile> files;
    std::vector<LeftOut> leftOut;
};

class ProjectDocuments;

// Compiles documents already loaded (a caller that looks at them too reads them only once).
CompiledImages compileProjectDocuments(int deviceType, int deviceVariant, const ProjectDocuments& docs);

// Compiles the project in projectDir (ParGen.xml, M_Bus.xml) for the model and device variant.
// A folder, device or pipe where a document belongs is an error that says so.
CompiledImages compileProjectImages(int deviceType, int deviceVariant, const std::filesystem::path& projectDir);

// Writes compiled bank files into outDir (created if missing), all or none.
ImageBuildResult writeProjectImages(const CompiledImages& compiled, const std::filesystem::path& outDir);

// Both steps. On error nothing is written.
ImageBuildResult buildProjectImages(int deviceType, int deviceVariant, const std::filesystem::path& projectDir,
                                    const std::filesystem::path& outDir);

}  // namespace cardenor::image
