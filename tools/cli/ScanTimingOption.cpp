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
        // An answer ends a wait at once, so long time-outs cost nothing where the simulator
        // answers, and a slow machine (a sanitizer build under load) never sees a late answer
        // land on the next request.
        timing.commandTimeout = 2000;
        timing.moduleBlockTimeout = 1000;
        timing.moduleIndexTimeout = 10;
        timing.wireShortBits = timing.wireReadoutBits = 0;
        timing.wireMargin = 500;
    }
    return timing;
}

}  // namespace cardenor::cli
