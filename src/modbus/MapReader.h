#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modbus/ModbusError.h"
#include "modbus/ModbusLink.h"
#include "modbus/ReadBlock.h"

namespace cardenor::modbus {

// What one block of the map gave.
struct BlockReading {
    bool read = false;                 // every register of the block arrived
    bool asked = true;                 // false for a block that is not published (nothing asked)
    ModbusError error;                 // why not, when !read
    std::vector<std::uint16_t> words;  // the registers, when read
    std::string raw;                   // "0001 E240"
    std::string value;                 // the value as shown
    std::optional<int> scale;          // the value's scale register, when it has one and it was read
};

struct MapReading {
    std::vector<BlockReading> blocks;  // one per block, in the order of the blocks given
    std::size_t requests = 0;          // read requests sent
    std::size_t failed = 0;            // published blocks not read
    bool cancelled = false;

    bool complete() const { return failed == 0 && !cancelled; }
};

// Reads every published block of the map over an open link in the fewest requests (ReadPlan)
// and interprets each block. A request that fails leaves the blocks it covers unread with its
// error; when a request over several blocks is refused with a Modbus exception, each of its
// blocks is asked for alone, so that the exception lands on the blocks that cause it. After a
// lost link, or two time-outs in a row, nothing more is asked: the remaining blocks carry that
// error. `cancel`, when set from another thread, ends the reading before the next request.
MapReading readMap(ModbusLink& link, const std::vector<ReadBlock>& blocks, WordOrder order,
                   const std::atomic<bool>* cancel = nullptr);

// The number of read requests readMap sends for these blocks when every request succeeds.
std::size_t plannedRequests(const std::vector<ReadBlock>& blocks);

}  // namespace cardenor::modbus
