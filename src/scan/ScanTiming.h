#pragma once

#include <chrono>
#include <cstdint>

namespace cardenor::scan {

// The waits of the converter protocol. The defaults are what a converter and the meters behind it
// need; tests and the simulator shorten them, since the simulated line answers at once.
struct ScanTiming {
    // Pause after each step while a run is in progress, and the idle poll.
    std::chrono::milliseconds busyTick{40};
    std::chrono::milliseconds idleTick{10};
    // Pauses before each wired request: the line settles and slow meters wake up.
    std::chrono::milliseconds primarySleep{500};
    std::chrono::milliseconds secondarySleep{800};
    // Time-out of the analyzer and configuration commands, and the extra time of a remote scan.
    int commandTimeout = 1000;
    // Time-outs of the radio module's parameter block and of a key table position byte, both of
    // which the module may leave unanswered.
    int moduleBlockTimeout = 500;
    int moduleIndexTimeout = 100;
    int remoteExtra = 10000;
    // Wire time-outs: bits div baud rate + margin + the remote extra (587 ms and 1802 ms at 2400 baud).
    int wireShortBits = 330000;
    int wireReadoutBits = 3245000;
    int wireMargin = 450;
    // Value of the 32-bit millisecond tick counter when the worker starts (tests start it just below
    // the wrap).
    std::uint32_t tickStart = 0;
};

}  // namespace cardenor::scan
