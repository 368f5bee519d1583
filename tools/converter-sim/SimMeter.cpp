#include "converter-sim/SimMeter.h"

#include <algorithm>
#include <cstdio>

namespace cardenor::sim {

namespace {

constexpr std::size_t kAddressByte = 5;
constexpr std::size_t kIdentityByte = 7;

void fixChecksum(std::vector<std::uint8_t>& frame) {
    std::uint8_t sum = 0;
    for (std::size_t i = 4; i + 2 < frame.size(); ++i) sum = static_cast<std::uint8_t>(sum + frame[i]);
    frame[frame.size() - 2] = sum;
}

}  // namespace

SimMeter makeSimMeter(std::string name, int primary, const std::string& id,
                      std::vector<std::vector<std::uint8_t>> telegrams) {
    SimMeter meter;
    meter.name = std::move(name);
    meter.primary = primary;
    for (auto& frame : telegrams) {
        if (frame.size() < kIdentityByte + 8 + 2) continue;  // callers pass checked long frames
        if (primary >= 0 && primary <= 250) frame[kAddressByte] = static_cast<std::uint8_t>(primary);
        if (id.size() == 8) {
            // "12345678" travels as 78 56 34 12.
            for (std::size_t i = 0; i < 4; ++i) {
                const auto high = static_cast<std::uint8_t>(id[6 - 2 * i] - '0');
                const auto low = static_cast<std::uint8_t>(id[7 - 2 * i] - '0');
                frame[kIdentityByte + i] = static_cast<std::uint8_t>(high << 4 | low);
            }
        }
        fixChecksum(frame);
    }
    if (!telegrams.empty() && telegrams.front().size() >= kIdentityByte + 8) {
        std::copy_n(telegrams.front().begin() + kIdentityByte, 8, meter.identity.begin());
    }
    meter.telegrams = std::move(telegrams);
    return meter;
}

std::string identificationText(const SimMeter& meter) {
    char text[9];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", meter.identity[3], meter.identity[2], meter.identity[1],
                  meter.identity[0]);
    return text;
}

}  // namespace cardenor::sim
