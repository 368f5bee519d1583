#include "scan/MillisecondTicks.h"

namespace cardenor::scan {

MillisecondTicks::MillisecondTicks(std::uint32_t start) : m_origin(std::chrono::steady_clock::now()), m_start(start) {}

std::uint32_t MillisecondTicks::now() const {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_origin);
    return static_cast<std::uint32_t>(m_start + static_cast<std::uint64_t>(elapsed.count()));
}

}  // namespace cardenor::scan
