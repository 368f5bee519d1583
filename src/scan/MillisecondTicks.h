#pragma once

#include <chrono>
#include <cstdint>

namespace cardenor::scan {

// A 32-bit millisecond tick counter that wraps after about 49.7 days, like the converter tools'
// system tick. Time-outs are measured as differences, so they survive the wrap.
class MillisecondTicks {
public:
    // The counter reads `start` now.
    explicit MillisecondTicks(std::uint32_t start = 0);

    std::uint32_t now() const;

    // More than `timeout` ms have passed from `start` to `now`; a `now` below `start` has wrapped.
    static bool hasTimedOut(std::uint32_t now, std::uint32_t start, std::uint32_t timeout) {
        return static_cast<std::uint32_t>(now - start) > timeout;
    }

private:
    std::chrono::steady_clock::time_point m_origin;
    std::uint32_t m_start;
};

}  // namespace cardenor::scan
