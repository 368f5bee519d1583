#pragma once

#include <memory>
#include <vector>

#include "scan/RadioModule.h"

namespace cardenor::scan {

// Every radio module the wireless step machine can drive, one object each for one machine.
std::vector<std::unique_ptr<RadioModule>> makeRadioModules();

}  // namespace cardenor::scan
