#include "scan/TelitCommands.h"

namespace cardenor::scan::radio {

std::string telitRegister(int reg, int value) {
    return "ATS" + std::to_string(reg) + "=" + std::to_string(value) + "\r";
}

std::string telitSetupText(const TelitSetupCommand& command, int modeCode, int channel) {
    switch (command.value) {
        case TelitSetupCommand::Mode:
            return std::string(command.text) + std::to_string(modeCode) + "\r";
        case TelitSetupCommand::Channel:
            return std::string(command.text) + std::to_string(channel) + "\r";
        case TelitSetupCommand::Fixed:
            break;
    }
    return std::string(command.text);
}

std::array<std::uint8_t, 8> telitAddressBytes(const WirelessAddress& meter) {
    const std::uint32_t id = meter.address;
    return {static_cast<std::uint8_t>(meter.manufacturer),
            static_cast<std::uint8_t>(meter.manufacturer >> 8),
            static_cast<std::uint8_t>(id),
            static_cast<std::uint8_t>(id >> 8),
            static_cast<std::uint8_t>(id >> 16),
            static_cast<std::uint8_t>(id >> 24),
            meter.version,
            meter.deviceType};
}

}  // namespace cardenor::scan::radio
