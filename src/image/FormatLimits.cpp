#include "image/FormatLimits.h"

#include "image/ImageBuildError.h"

namespace cardenor::image {

void FormatLimits::checkNodeCount(std::size_t count, const std::string& kind) {
    if (count > maxNodesPerKind)
        throw ImageBuildError("The network has " + std::to_string(count) + " enabled " + kind +
                              "; the converter takes at most " + std::to_string(maxNodesPerKind) + ".");
}

void FormatLimits::checkMapEntries(std::size_t count, const std::string& map) {
    if (count > maxMapEntries)
        throw ImageBuildError("The " + map + " would have " + std::to_string(count) +
                              " entries; the converter takes at most " + std::to_string(maxMapEntries) + ".");
}

void FormatLimits::checkVariableCount(std::size_t count, const std::string& nodeLabel) {
    if (count > maxVariablesPerNode)
        throw ImageBuildError("M_Bus.xml, " + nodeLabel + " has " + std::to_string(count) +
                              " enabled variables; the converter takes at most " + std::to_string(maxVariablesPerNode) +
                              " per node.");
}

}  // namespace cardenor::image
