#pragma once

#include <vector>

namespace cardenor::modbus {

// The largest number of holding registers one read request may ask for.
inline constexpr int kMaxRegistersPerRead = 125;

// A range of registers: `first` and `count` registers from it.
struct RegisterRange {
    int first = 0;
    int count = 0;
    int last() const { return first + count - 1; }
    bool operator==(const RegisterRange&) const = default;
};

// The read requests that cover every range with the fewest requests: overlapping and adjacent
// ranges are joined into one run (a register between two ranges that nobody publishes is never
// asked for, since a converter may answer it with an exception), and each run is cut into
// requests of at most `maxCount` registers. Ranges of no register are ignored. The requests
// come in register order.
std::vector<RegisterRange> planReads(std::vector<RegisterRange> ranges, int maxCount = kMaxRegistersPerRead);

}  // namespace cardenor::modbus
