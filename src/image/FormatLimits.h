#pragma once

#include <cstddef>
#include <string>

namespace cardenor::image {

// Limits of the converter's image formats. A project beyond them is refused with
// ImageBuildError: the counts and sizes would not fit their fields and the converter would
// read a corrupt image.
class FormatLimits {
public:
    static constexpr std::size_t maxNodesPerKind = 255;  // node counts are single bytes
    static constexpr std::size_t maxVariablesPerNode = 65535;
    static constexpr std::size_t maxMapEntries = 65535;

    // kind names the nodes in the message ("wired nodes").
    static void checkNodeCount(std::size_t count, const std::string& kind);
    static void checkMapEntries(std::size_t count, const std::string& map);
    static void checkVariableCount(std::size_t count, const std::string& nodeLabel);
};

}  // namespace cardenor::image
