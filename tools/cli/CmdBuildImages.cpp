#include <iostream>

#include "Commands.h"

namespace cardenor::cli {

int cmdBuildImages(CliArgs&) {
    std::cerr << "cardenor-cli: build-images is not available in this build yet\n";
    return 2;
}

}  // namespace cardenor::cli
