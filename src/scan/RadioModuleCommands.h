#pragma once

#include <string_view>

#include "base/RadioModes.h"

namespace cardenor::scan {

// The converter's configuration mode, in which its radio module is set up, and the radio modes
// and channels the modules are set to. Each module's own commands: TelitCommands.h,
// RadioCraftsCommands.h; the answer naming a module: WirelessModuleInfo::typeAnswer.
namespace radio {

inline constexpr std::string_view kEnableConfiguration = "Tarvix_Enable_Configuration_Mode";
inline constexpr std::string_view kConfigurationEnabled = "\n\rConfiguration_Mode Enabled!\n\r";
inline constexpr std::string_view kDisableConfiguration = "Tarvix_Disable_Configuration_Mode";
inline constexpr std::string_view kConfigurationDisabled = "\n\rConfiguration_Mode Disabled!\n\r";
inline constexpr std::string_view kTypeRadioModule = "Tarvix_Type_Radio_Module";

// The user's radio modes and the codes the converter and its modules use for them.
using cardenor::kRadioModes;
// Radio channels 0..8: "1a @ 4800 bps" .. "2b @ 4800 bps".
inline constexpr int kRadioChannels = 9;

// Narrow-band modes (N1, N2) leave some Telit registers alone.
bool isNarrowBand(int modeCode);

}  // namespace radio

}  // namespace cardenor::scan
