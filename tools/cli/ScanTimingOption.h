#pragma once

#include "scan/ScanTiming.h"

namespace cardenor::cli {

// The protocol's waits, shortened for a simulated converter, which answers at once, when the
// environment sets CARDENOR_SCAN_FAST_TIMING=1 (the command-line tests do). A real converter
// needs the normal waits.
scan::ScanTiming timingFromEnvironment();

}  // namespace cardenor::cli
