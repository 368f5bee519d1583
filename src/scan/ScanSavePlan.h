#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "network/NetworkReadResult.h"
#include "network/RegisterMap.h"
#include "scan/ScanNetworkResult.h"
#include "scan/TSaveConfXML.h"
#include "mbusprotocol/TSlave_MBus.h"
#include "scan/TSlave_wMBus.h"

namespace cardenor::scan {

// What the scan window decides before it saves the meters of a scan into the project's network:
// the network already there, the meters it already holds, where new registers may start, and
// whether a planned generation puts two values on one register.

// The project's M_Bus.xml as it is before saving.
struct CurrentNetwork {
    bool exists = false;
    std::string bytes;       // the document, when it exists
    NetworkReadResult read;  // its nodes, or why it cannot be read as a network
    std::size_t nodes() const { return read.nodes.size(); }
};

CurrentNetwork readCurrentNetwork(const std::filesystem::path& file, int DeviceType);

// The first register after every register the network publishes (register, scale, time-point
// block, node registers, each with its width): where meters added to it start. 1 for an empty one.
int firstFreeRegister(const std::vector<TNodo>& nodes, int DeviceType);

// How many nodes a network holds, and how many of them are wireless meters.
struct NodeCount {
    std::size_t nodes = 0;
    std::size_t wireless = 0;
};
NodeCount countNodes(const std::vector<TNodo>& nodes, int DeviceType);

// A meter of the scan that the network already holds: its index in the scan's list and the
// index of the node that has it.
struct MeterInNetwork {
    std::size_t meter = 0;
    std::size_t node = 0;
    bool operator==(const MeterInNetwork&) const = default;
};

// Wired meters whose address of the scan's kind (Node_ID_Type 0: primary, 1: secondary) a wired
// node addressed by that kind already has: the nodes the network editor would refuse as "ID Node
// is already used". Disabled nodes count.
std::vector<MeterInNetwork> wiredMetersInNetwork(const std::vector<TSlave_MBus>& meters, int Node_ID_Type,
                                                 const std::vector<TNodo>& nodes, int DeviceType);
// Wireless meters whose manufacturer and identification (address) a wireless node already has.
std::vector<MeterInNetwork> wirelessMetersInNetwork(const std::vector<TSlave_wMBus>& meters,
                                                    const std::vector<TNodo>& nodes, int DeviceType);

// The list without the meters named.
std::vector<TSlave_MBus> withoutMeters(const std::vector<TSlave_MBus>& meters, const std::vector<MeterInNetwork>& left);
std::vector<TSlave_wMBus> withoutMeters(const std::vector<TSlave_wMBus>& meters,
                                        const std::vector<MeterInNetwork>& left);

// Per-node start registers that follow one another: the first meter starts at `first`, every
// other one at the register after the last register the meter before it takes, with the node
// registers `options` asks for (En_NodeState, En_IdeNum) and the values the user left ticked.
// Registers past the network's range are given as they fall; the generation refuses them.
std::vector<int> followingNodeStarts(const TSaveConfXML& options, bool Check_BCD,
                                     const std::vector<TSlave_MBus>& meters, int DeviceType, int first);
std::vector<int> followingNodeStarts(const TSaveConfXML& options, bool Check_BCD,
                                     const std::vector<TSlave_wMBus>& meters, int DeviceType, int first);

// A generation done in memory, checked against the network it is added to (or alone, when it
// replaces the network) with the network's register rules.
struct PlannedSave {
    ScanNetworkResult result;                 // Failed, with the reason, when the generation refuses
    std::vector<TNodo> nodes;                 // the network as it would be saved
    std::size_t existingNodes = 0;            // the first nodes[existingNodes] are the network's own
    std::vector<RegisterConflict> conflicts;  // every conflict a new node takes part in

    bool ok() const { return result.written() && conflicts.empty(); }
    // The new meters (0-based, in the order given) that take part in a conflict.
    std::vector<std::size_t> conflictingMeters() const;
};

// `options.Append` 1 adds to `current` (which must be readable), 0 replaces it.
PlannedSave planWiredSave(const TSaveConfXML& options, bool Check_BCD, const std::vector<TSlave_MBus>& meters,
                          int DeviceType, const CurrentNetwork& current);
PlannedSave planWirelessSave(const TSaveConfXML& options, bool Check_BCD, const std::vector<TSlave_wMBus>& meters,
                             int DeviceType, const CurrentNetwork& current);

}  // namespace cardenor::scan
