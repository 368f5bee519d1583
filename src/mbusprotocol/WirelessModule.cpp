#include "mbusprotocol/WirelessModule.h"

#include <array>

namespace cardenor::scan {

namespace {

// Telit: -b - 2, as an 8-bit signed result.
std::int8_t telitRssi(std::uint8_t b) { return static_cast<std::int8_t>(-static_cast<int>(b) - 2); }

// RadioCrafts: b taken as signed, divided by 2 toward zero, plus 1.
std::int8_t radioCraftsRssi(std::uint8_t b) { return static_cast<std::int8_t>(static_cast<std::int8_t>(b) / 2 + 1); }

// In the order of the enum.
constexpr std::array<WirelessModuleInfo, 3> kModules = {{
    {WirelessModule::Telit, "telit", "Telit", "\n\rTELIT\n\r", 2, false, telitRssi},
    {WirelessModule::RadioCrafts, "radiocrafts", "RadioCrafts", "\n\rRADIOCRAFTS\n\r", 1, true, radioCraftsRssi},
    {WirelessModule::None, "none", "none", "", 0, false, nullptr},
}};

}  // namespace

std::span<const WirelessModuleInfo> wirelessModules() { return kModules; }

const WirelessModuleInfo& wirelessModuleInfo(WirelessModule module) {
    return kModules[static_cast<std::size_t>(module)];
}

std::optional<WirelessModule> wirelessModuleNamed(std::string_view name) {
    for (const WirelessModuleInfo& info : kModules) {
        if (info.name == name) return info.module;
    }
    return std::nullopt;
}

}  // namespace cardenor::scan
