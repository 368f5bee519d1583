#include "ScanTimingOption.h"

#include <cstdlib>
#include <string>

namespace cardenor::cli {

scan::ScanTiming timingFromEnvironment() {
    scan::ScanTiming timing;
    const char* fast = std::getenv("CARDENOR_SCAN_FAST_TIMING");
    if (fast && std::string(fast) == "1") {
        timing.busyTick = timing.idleTick = std::chrono::milliseconds(1);
        timing.primarySleep = timing.secondarySleep = std::chrono::milliseconds(0);
        timing.commandTimeout = 500;
        timing.moduleBlockTimeout = 50;
        timing.moduleIndexTimeout = 10;
        timing.wireShortBits = timing.wireReadoutBits = 0;
        timing.wireMargin = 500;
    }
    return timing;
}

}  // namespace cardenor::cli
