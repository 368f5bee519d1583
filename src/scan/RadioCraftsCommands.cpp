#include "scan/RadioCraftsCommands.h"

#include "base/RadioModes.h"
#include "scan/TelitCommands.h"

namespace cardenor::scan::radio {

namespace {

// The RadioCrafts mode register value of a code that is no mode (that of mode S).
constexpr std::uint8_t kRcDefaultModeByte = 0x03;

}  // namespace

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

std::array<std::uint8_t, 8> radioCraftsAddressBytes(const WirelessAddress& meter) {
    const auto t = telitAddressBytes(meter);
    return {t[2], t[3], t[4], t[5], t[0], t[1], t[6], t[7]};
}

}  // namespace cardenor::scan::radio
