#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cardenor {

// Serial ports present, in increasing order. On Linux these are the device paths of the
// serial, USB and ACM ports below devDir that can be opened, or that another program holds.
std::vector<std::string> EnumPorts(const std::filesystem::path& devDir = "/dev");

}  // namespace cardenor
