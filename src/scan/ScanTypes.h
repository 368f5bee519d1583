#pragma once

#include "mbusprotocol/WirelessModule.h"

namespace cardenor::scan {

// How a wired scan finds its meters: every primary address 0..250, or a wildcard search over the
// eight digits of the identification number.
enum TScanType { saPrimaryAddress, saSecondaryAddress };

// The link to the converter: UDP over Ethernet, or a serial port (no user path selects the latter).
enum TSelectHard { shEthernet, shSerial };

// The radio module a wireless converter carries (one of WirelessModule's, never `None`).
using TRadioModule = WirelessModule;
inline constexpr TRadioModule rmTelit = WirelessModule::Telit;
inline constexpr TRadioModule rmRadioCrafts = WirelessModule::RadioCrafts;

}  // namespace cardenor::scan
