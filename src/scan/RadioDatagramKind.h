#pragma once

#include "mbusprotocol/WirelessModule.h"
#include "scan/ScanTypes.h"

namespace cardenor::scan {

// The datagrams of the radio module the converter reported.
inline WirelessModule datagramKindOf(TRadioModule module) {
    return module == rmTelit ? WirelessModule::Telit : WirelessModule::RadioCrafts;
}

}  // namespace cardenor::scan
