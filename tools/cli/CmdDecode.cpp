#include <iostream>

#include "Commands.h"

namespace cardenor::cli {

int cmdDecode(CliArgs&) {
    std::cerr << "cardenor-cli: decode is not available in this build yet\n";
    return 2;
}

}  // namespace cardenor::cli
