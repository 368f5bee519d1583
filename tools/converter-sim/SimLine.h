#pragma once

#include <vector>

#include "converter-sim/RadioModuleSim.h"
#include "converter-sim/SimMeter.h"
#include "converter-sim/SimRadioMeter.h"

namespace cardenor::sim {

// The simulated line: its meters and what the converter reports when nobody answers; and the
// radio side of a wireless converter: its module and the wireless meters it hears.
struct SimLine {
    std::vector<SimMeter> meters;
    NoAnswerReport noAnswer = NoAnswerReport::NoSlave;
    RadioModuleSim::Module radioModule = RadioModuleSim::Module::Telit;
    std::vector<SimRadioMeter> radioMeters;
    double radioRate = 2.0;  // telegrams per second, all meters together, while the module receives
};

}  // namespace cardenor::sim
