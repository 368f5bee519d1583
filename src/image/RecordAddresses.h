#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/ImageBuffer.h"
#include "image/ImageCursor.h"
#include "image/TNodo.h"

namespace cardenor::image {

// The single-map images (bank.bin of the serial and dual-processor models) lay out the node
// records, then each node's variable records, then the unit texts, one after another.
class RecordAddresses {
public:
    // Refuses nodes and variables beyond what the single register map can hold; returns the
    // number of variables, the map's entry count.
    static std::size_t checkLimits(const std::vector<TNodo>& nodes);

    // Gives every node the address of its variable records and every variable the address of
    // its unit text, starting at firstNodeRecord.
    static void assign(std::vector<TNodo>& nodes, std::uint64_t firstNodeRecord, std::size_t nodeRecordSize,
                       std::size_t variableRecordSize);

    // After the node records: the variable records, the unit texts and the register map. The
    // header at `header` gets the offsets of the map (+4) and of what follows it (+8).
    static void writeVariablesAndMap(ImageBuffer& buffer, ImageCursor& out, const std::vector<TNodo>& nodes,
                                     std::size_t header, bool mapFlag);
};

}  // namespace cardenor::image
