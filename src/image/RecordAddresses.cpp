#include "image/RecordAddresses.h"

#include "image/FormatLimits.h"

namespace cardenor::image {

std::size_t RecordAddresses::checkLimits(const std::vector<TNodo>& nodes) {
    FormatLimits::checkNodeCount(nodes.size(), "nodes");
    std::size_t variables = 0;
    for (const auto& node : nodes) {
        FormatLimits::checkVariableCount(node.Vars.size(), node.label);
        variables += node.Vars.size();
    }
    FormatLimits::checkMapEntries(variables, "register map");
    return variables;
}

void RecordAddresses::assign(std::vector<TNodo>& nodes, std::uint64_t firstNodeRecord, std::size_t nodeRecordSize,
                             std::size_t variableRecordSize) {
    std::uint64_t a = firstNodeRecord + nodeRecordSize * nodes.size();
    for (auto& node : nodes) {
        node.Add = static_cast<std::uint32_t>(a);
        a += variableRecordSize * node.Vars.size();
    }
    for (auto& node : nodes)
        for (auto& v : node.Vars) {
            v.Address_VIF_ASCII = static_cast<std::uint32_t>(a);
            a += v.Len_VIF_ASCII;
        }
}

}  // namespace cardenor::image
