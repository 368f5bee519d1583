#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace cardenor::scan {

// The radio modules a wireless converter may carry, and `None` for a raw telegram with nothing
// appended (a telegram typed in by the user).
enum class WirelessModule : std::uint8_t { Telit, RadioCrafts, None };

// What a module is on the wire: how the converter names it, and what follows the radio frame
// (without CRC) in a datagram it forwards, the last byte being the signal byte.
struct WirelessModuleInfo {
    WirelessModule module;
    std::string_view name;                     // on the command line: "telit"
    std::string_view title;                    // in texts for the user: "Telit"
    std::string_view typeAnswer;               // the converter's answer to the module type question
    std::size_t trailingBytes;                 // bytes appended after the frame
    bool lFieldCountsTrailer;                  // the module adds its bytes to the L field
    std::int8_t (*rssi)(std::uint8_t signal);  // dBm from the signal byte; none for a raw telegram
};

// Every module, `None` last.
std::span<const WirelessModuleInfo> wirelessModules();
const WirelessModuleInfo& wirelessModuleInfo(WirelessModule module);
// The module with this command-line name, if any.
std::optional<WirelessModule> wirelessModuleNamed(std::string_view name);

}  // namespace cardenor::scan
