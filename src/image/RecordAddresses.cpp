#include "image/RecordAddresses.h"

#include "image/FormatLimits.h"
#include "image/ImageRecords.h"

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

void RecordAddresses::writeVariablesAndMap(ImageBuffer& buffer, ImageCursor& out, const std::vector<TNodo>& nodes,
                                           std::size_t header, bool mapFlag) {
    for (const auto& node : nodes)
        for (const auto& v : node.Vars) {
            ImageRecords::variableHead(out, v);
            out.u8(v.Position & 0xFFu);
            out.u8(v.Post_Ope);
        }
    ImageRecords::unitTexts(out, nodes);
    buffer.put32(header + 4, static_cast<std::uint32_t>(out.position()));
    for (const auto& node : nodes)
        for (const auto& v : node.Vars) ImageRecords::mapEntry(out, node, v, mapFlag);
    buffer.put32(header + 8, static_cast<std::uint32_t>(out.position()));
}

}  // namespace cardenor::image
