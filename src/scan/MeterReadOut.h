#pragma once

#include <vector>

#include "mbusprotocol/RecordParser.h"

namespace cardenor::scan {

// How the telegrams of one meter of a wired scan were read, beside its entry in the slave list.
struct MeterReadOut {
    // One entry per telegram decoded, in order: why its record parse ended.
    std::vector<RecordParseResult> telegrams;
    // The last telegram read announced a further one that was not asked for (the read-out limit).
    bool moreAnnounced = false;
    // A further telegram was asked for and did not come (time-out or not a valid long frame).
    bool cutShort = false;
};

}  // namespace cardenor::scan
