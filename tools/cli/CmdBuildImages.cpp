#include <filesystem>
#include <iostream>

#include "CommandHelp.h"
#include "Commands.h"
#include "base/AppState.h"
#include "base/Workspace.h"
#include "image/ProjectImageBuild.h"

namespace cardenor::cli {

// cardenor-cli build-images [--type N] [--out DIR] PROJECT_DIR
// Compiles the project as Update Device does and writes its bank files into PROJECT_DIR/bin
// (or DIR). The device variant is read from the project's ParGen.xml ("Sel_Dev").
int cmdBuildImages(CliArgs& args) {
    std::string outText, error;
    const bool hasOut = takeValueOption(args.args, "--out", outText, error);
    if (!error.empty()) {
        std::cerr << "cardenor-cli: build-images: " << error << "\n";
        return 2;
    }
    if (args.args.size() != 1 || args.args.front().empty() || args.args.front().rfind("--", 0) == 0) {
        printCommandUsage(std::cerr, *findCommandHelp("build-images"));
        return 2;
    }
    const std::filesystem::path projectDir = args.args.front();
    std::error_code ec;
    if (!std::filesystem::is_directory(projectDir, ec)) {
        std::cerr << "cardenor-cli: build-images: " << projectDir.string() << " is not a project folder\n";
        return 1;
    }
    const std::filesystem::path outDir = hasOut ? std::filesystem::path(outText) : projectDir / "bin";

    AppState state(args.deviceType);
    state.Project_Dir = projectDir;
    state.File_ParGen = projectDir / "ParGen.xml";
    state.File_MBus = projectDir / "M_Bus.xml";
    const int variant = readDeviceVariant(state);

    const auto result = image::buildProjectImages(args.deviceType, variant, projectDir, outDir);
    if (!result.ok) {
        std::cerr << "cardenor-cli: build-images: " << result.error << "\n";
        return 1;
    }
    for (const auto& file : result.files) std::cout << (outDir / file.name).string() << " " << file.size << " bytes\n";
    return 0;
}

}  // namespace cardenor::cli
