#include <filesystem>
#include <iostream>

#include "CommandHelp.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "base/AppState.h"
#include "base/Workspace.h"
#include "i18n/MessageTable.h"
#include "image/ProjectImageBuild.h"
#include "update/PreparedImages.h"

namespace cardenor::cli {

namespace {

// A configuration holds at least one of its two documents (in whatever form: a folder where a
// document belongs is reported by the compiler with its own reason).
bool holdsADocument(const std::filesystem::path& projectDir) {
    std::error_code ec;
    for (const char* name : {"ParGen.xml", "M_Bus.xml"})
        if (std::filesystem::symlink_status(projectDir / name, ec).type() != std::filesystem::file_type::not_found)
            return true;
    return false;
}

}  // namespace

// cardenor-cli build-images [--type N] [--out DIR] [--strict] [--allow-empty] PROJECT_DIR
// Compiles the project as Update Device does and writes its bank files into PROJECT_DIR/bin
// (or DIR). The device variant is read from the project's ParGen.xml ("Sel_Dev"). What Update
// Device asks about is printed as warnings: what the images leave out, the values the editors
// would refuse with what the images hold instead, and the register conflicts of the network;
// --strict makes any warning a failure. A folder without ParGen.xml and M_Bus.xml is refused unless --allow-empty.
int cmdBuildImages(CliArgs& args) {
    std::string outText, error;
    const bool hasOut = takeValueOption(args.args, "--out", outText, error);
    if (!error.empty()) {
        std::cerr << "cardenor-cli: build-images: " << error << "\n";
        return exit_status::kUsage;
    }
    const bool strict = takeFlag(args.args, "--strict");
    const bool allowEmpty = takeFlag(args.args, "--allow-empty");
    if (args.args.size() != 1 || args.args.front().empty() || args.args.front().rfind("--", 0) == 0) {
        printCommandUsage(std::cerr, *findCommandHelp("build-images"));
        return exit_status::kUsage;
    }
    const std::filesystem::path projectDir = args.args.front();
    std::error_code ec;
    if (!std::filesystem::is_directory(projectDir, ec)) {
        std::cerr << "cardenor-cli: build-images: " << projectDir.string() << " is not a project folder\n";
        return exit_status::kUsage;
    }
    if (!allowEmpty && !holdsADocument(projectDir)) {
        std::cerr << "cardenor-cli: build-images: " << projectDir.string()
                  << " is not a configuration: it holds neither ParGen.xml nor M_Bus.xml (--allow-empty builds "
                     "the images of an empty configuration)\n";
        return exit_status::kRefused;
    }
    const std::filesystem::path outDir = hasOut ? std::filesystem::path(outText) : projectDir / "bin";

    AppState state(args.deviceType);
    state.Project_Dir = projectDir;
    state.File_ParGen = projectDir / "ParGen.xml";
    state.File_MBus = projectDir / "M_Bus.xml";
    const int variant = readDeviceVariant(state);

    const auto prepared = prepareProjectImages(args.deviceType, variant, projectDir);
    const auto& compiled = prepared.compiled;
    if (!compiled.ok) {
        std::cerr << "cardenor-cli: build-images: " << compiled.error << "\n";
        return exit_status::kRefused;
    }
    const MessageTable messages;
    const auto warnings = reviewLines(messages, prepared.review);
    for (const auto& line : warnings) std::cerr << "cardenor-cli: build-images: warning: " << line << "\n";
    if (strict && !warnings.empty()) {
        std::cerr << "cardenor-cli: build-images: --strict: " << warnings.size()
                  << (warnings.size() == 1 ? " warning" : " warnings") << ", no bank file written\n";
        return exit_status::kRefused;
    }
    const auto result = image::writeProjectImages(compiled, outDir);
    if (!result.ok) {
        std::cerr << "cardenor-cli: build-images: " << result.error << "\n";
        return exit_status::kRefused;
    }
    for (const auto& file : result.files) std::cout << (outDir / file.name).string() << " " << file.size << " bytes\n";
    return exit_status::kDone;
}

}  // namespace cardenor::cli
