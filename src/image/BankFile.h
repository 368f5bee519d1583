#pragma once

#include <string>

namespace cardenor::image {

// One bank file of a build: its name in the project's "bin" folder and its bytes.
struct BankFile {
    std::string name;
    std::string bytes;
};

}  // namespace cardenor::image
