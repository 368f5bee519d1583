#include "scan/RadioModuleCommands.h"

#include <algorithm>

namespace cardenor::scan::radio {

namespace {

// The RadioCrafts mode register value of a code that is no mode (that of mode S).
constexpr std::uint8_t kRcDefaultModeByte = 0x03;

}  // namespace

bool isNarrowBand(int modeCode) {
    const auto mode = radioModeOfCode(modeCode);
    return mode && mode->narrowBand;
}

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

std::array<std::uint8_t, 16> radioCraftsMemory(int modeCode) {
    const auto known = radioModeOfCode(modeCode);
    const std::uint8_t mode = known ? known->radioCrafts : kRcDefaultModeByte;
    return {0x03, mode, 0x04, 0x00, 0x05, 0x01, 0x12, 0x01, 0x16, 0x17, 0x3A, 0x01, 0x3D, 0x02, 0x37, 0x01};
}

bool isPrompt(std::span<const std::uint8_t> answer) { return answer.size() == 1 && answer[0] == kRcPrompt; }

bool startsWithPrompt(std::span<const std::uint8_t> answer) { return !answer.empty() && answer[0] == kRcPrompt; }

bool isMemoryAnswer(std::span<const std::uint8_t> answer) {
    return answer.size() == kRcMemoryAnswerSize && answer.back() == kRcPrompt;
}

}  // namespace cardenor::scan::radio
