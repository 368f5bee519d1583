#pragma once

#include <vector>

#include "converter-sim/SimMeter.h"

namespace cardenor::sim {

// The simulated line: its meters and what the converter reports when nobody answers.
struct SimLine {
    std::vector<SimMeter> meters;
    NoAnswerReport noAnswer = NoAnswerReport::NoSlave;
};

}  // namespace cardenor::sim
