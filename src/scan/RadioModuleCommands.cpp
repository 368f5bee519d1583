#include "scan/RadioModuleCommands.h"

namespace cardenor::scan::radio {

bool isNarrowBand(int modeCode) {
    const auto mode = radioModeOfCode(modeCode);
    return mode && mode->narrowBand;
}

}  // namespace cardenor::scan::radio
