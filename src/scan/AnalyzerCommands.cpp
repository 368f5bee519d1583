#include "scan/AnalyzerCommands.h"

#include <algorithm>

namespace cardenor::scan::analyzer {

void buildLineSettings(std::vector<std::uint8_t>& out, std::uint32_t baudrate, int parity) {
    // The converter numbers odd and even the other way round from the user's list.
    static constexpr std::uint8_t kParityCode[] = {0, 2, 1};
    out.assign(kLineSettings.begin(), kLineSettings.end());
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(baudrate >> shift));
    out.push_back(',');
    out.push_back(parity >= 0 && parity <= 2 ? kParityCode[parity] : 0);
}

bool answerIs(std::span<const std::uint8_t> answer, std::string_view text) {
    return answer.size() == text.size() &&
           std::equal(answer.begin(), answer.end(), text.begin(),
                      [](std::uint8_t byte, char c) { return byte == static_cast<std::uint8_t>(c); });
}

}  // namespace cardenor::scan::analyzer
