#include "scan/ScanSavePlan.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <system_error>

#include "common/IdentificationText.h"
#include "common/NumberText.h"
#include "network/NetworkDocument.h"
#include "network/NetworkModel.h"
#include "scan/ScanNetworkGeneration.h"

namespace cardenor::scan {

namespace {

// The secondary address as the generation writes it and the network reader takes it back: the
// decimal number the identification number's digits show.
std::optional<std::int32_t> writtenSecondary(const std::string& shown) {
    const bool decimal = !shown.empty() && shown.size() <= 8 &&
                         std::all_of(shown.begin(), shown.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (decimal) return static_cast<std::int32_t>(std::stol(shown));
    return parseInt32(shown);
}

template <typename Meter>
std::vector<Meter> without(const std::vector<Meter>& meters, const std::vector<MeterInNetwork>& left) {
    std::set<std::size_t> skip;
    for (const auto& m : left) skip.insert(m.meter);
    std::vector<Meter> kept;
    for (std::size_t k = 0; k < meters.size(); ++k)
        if (!skip.contains(k)) kept.push_back(meters[k]);
    return kept;
}

ScanNetworkResult generate(const TSaveConfXML& options, bool Check_BCD, const std::vector<TSlave_MBus>& meters,
                           int DeviceType, std::string_view current, std::string& text) {
    return wiredNetworkText(options, Check_BCD, meters, DeviceType, current, text);
}
ScanNetworkResult generate(const TSaveConfXML& options, bool Check_BCD, const std::vector<TSlave_wMBus>& meters,
                           int DeviceType, std::string_view current, std::string& text) {
    return wirelessNetworkText(options, Check_BCD, meters, DeviceType, current, text);
}

template <typename Meter>
PlannedSave plan(const TSaveConfXML& options, bool Check_BCD, const std::vector<Meter>& meters, int DeviceType,
                 const CurrentNetwork& current) {
    PlannedSave planned;
    const bool append = options.Append == 1;
    if (append && !current.read.ok()) {
        planned.result.status = ScanNetworkResult::Status::Failed;
        planned.result.error = current.read.error;
        return planned;
    }
    std::string text;
    planned.result = generate(options, Check_BCD, meters, DeviceType, append ? current.bytes : std::string(), text);
    if (!planned.result.written()) return planned;
    auto read = parseNetworkDocument(text, DeviceType);
    if (!read.ok()) {
        planned.result.status = ScanNetworkResult::Status::Failed;
        planned.result.error = read.error;
        return planned;
    }
    planned.nodes = std::move(read.nodes);
    planned.existingNodes = append ? current.nodes() : 0;
    for (auto& conflict : findRegisterConflicts(planned.nodes, DeviceType))
        if (conflict.second.node >= planned.existingNodes) planned.conflicts.push_back(std::move(conflict));
    return planned;
}

template <typename Meter>
std::vector<int> following(const TSaveConfXML& options, bool Check_BCD, const std::vector<Meter>& meters,
                           int DeviceType, int first) {
    // Every meter generated from register 1: what it takes from there is what it takes from any start.
    TSaveConfXML alone = options;
    alone.Append = 0;
    alone.StartModnode = 1;
    alone.SMN_Array.assign(meters.size(), 1);
    std::string text;
    std::vector<int> spans(meters.size(), 0);
    if (generate(alone, Check_BCD, meters, DeviceType, {}, text).written()) {
        const auto read = parseNetworkDocument(text, DeviceType);
        for (const auto& claim : registerClaims(read.nodes, DeviceType))
            if (claim.node < spans.size())
                spans[claim.node] = std::max({spans[claim.node], claim.last, claim.lastPublished()});
    }
    std::vector<int> starts;
    long long next = first;
    for (const int span : spans) {
        starts.push_back(static_cast<int>(std::min<long long>(next, 999999)));
        next += span;
    }
    return starts;
}

}  // namespace

CurrentNetwork readCurrentNetwork(const std::filesystem::path& file, int DeviceType) {
    CurrentNetwork current;
    std::error_code ec;
    current.exists = std::filesystem::exists(file, ec);
    if (!current.exists) return current;
    if (std::filesystem::is_regular_file(file, ec)) {
        std::ifstream in(file, std::ios::binary);
        current.bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    current.read = ReadNetworkDocument(file, DeviceType);
    return current;
}

int firstFreeRegister(const std::vector<TNodo>& nodes, int DeviceType) {
    return highestRegisterUsed(nodes, DeviceType) + 1;
}

NodeCount countNodes(const std::vector<TNodo>& nodes, int DeviceType) {
    NodeCount count;
    count.nodes = nodes.size();
    for (const auto& node : nodes) count.wireless += isWirelessNode(node, DeviceType) ? 1 : 0;
    return count;
}

std::vector<MeterInNetwork> wiredMetersInNetwork(const std::vector<TSlave_MBus>& meters, int Node_ID_Type,
                                                 const std::vector<TNodo>& nodes, int DeviceType) {
    std::vector<MeterInNetwork> found;
    for (std::size_t k = 0; k < meters.size(); ++k) {
        const auto secondary = writtenSecondary(meters[k].Secondary_Addresss);
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            const auto& node = nodes[n];
            if (isWirelessNode(node, DeviceType) || node.Node_ID_Type != Node_ID_Type) continue;
            const bool same = Node_ID_Type == 1 ? secondary && node.Node_Sec == *secondary
                                                : node.Node_Pri == meters[k].Primary_Addresss;
            if (same) {
                found.push_back({k, n});
                break;
            }
        }
    }
    return found;
}

std::vector<MeterInNetwork> wirelessMetersInNetwork(const std::vector<TSlave_wMBus>& meters,
                                                    const std::vector<TNodo>& nodes, int DeviceType) {
    std::vector<MeterInNetwork> found;
    for (std::size_t k = 0; k < meters.size(); ++k) {
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            const auto& node = nodes[n];
            if (!isWirelessNode(node, DeviceType)) continue;
            const auto manufacturer = parseInt32(node.wMBus_ManID);
            // Older documents keep addresses from 0x80000000 up as negative numbers.
            const auto address = identificationFromNumberText(node.wMBus_Add);
            if (manufacturer && address && *manufacturer == meters[k].ALA_Manufacturer &&
                *address == meters[k].ALA_Address) {
                found.push_back({k, n});
                break;
            }
        }
    }
    return found;
}

std::vector<TSlave_MBus> withoutMeters(const std::vector<TSlave_MBus>& meters,
                                       const std::vector<MeterInNetwork>& left) {
    return without(meters, left);
}
std::vector<TSlave_wMBus> withoutMeters(const std::vector<TSlave_wMBus>& meters,
                                        const std::vector<MeterInNetwork>& left) {
    return without(meters, left);
}

std::vector<int> followingNodeStarts(const TSaveConfXML& options, bool Check_BCD,
                                     const std::vector<TSlave_MBus>& meters, int DeviceType, int first) {
    return following(options, Check_BCD, meters, DeviceType, first);
}
std::vector<int> followingNodeStarts(const TSaveConfXML& options, bool Check_BCD,
                                     const std::vector<TSlave_wMBus>& meters, int DeviceType, int first) {
    return following(options, Check_BCD, meters, DeviceType, first);
}

std::vector<std::size_t> PlannedSave::conflictingMeters() const {
    std::set<std::size_t> meters;
    for (const auto& c : conflicts)
        for (const auto* claim : {&c.first, &c.second})
            if (claim->node >= existingNodes) meters.insert(claim->node - existingNodes);
    return {meters.begin(), meters.end()};
}

PlannedSave planWiredSave(const TSaveConfXML& options, bool Check_BCD, const std::vector<TSlave_MBus>& meters,
                          int DeviceType, const CurrentNetwork& current) {
    return plan(options, Check_BCD, meters, DeviceType, current);
}
PlannedSave planWirelessSave(const TSaveConfXML& options, bool Check_BCD, const std::vector<TSlave_wMBus>& meters,
                             int DeviceType, const CurrentNetwork& current) {
    return plan(options, Check_BCD, meters, DeviceType, current);
}

}  // namespace cardenor::scan
