#pragma once

#include <cstdint>

namespace cardenor::image {

// Where a variable's value lives in the converter's value memory and how many Modbus
// registers publish it.
struct SlotLayout {
    std::uint8_t dataCode = 0;    // EN 13757-3 data field code, from the dimension alone
    std::uint32_t dataBytes = 0;  // the data slot; a 2-byte status slot follows it
    std::uint8_t registers = 0;
    bool timePoint = false;  // published as a time point in registers

    // The layout of a variable. `timePoint` says whether the image's time-point rule applies;
    // such a variable gets timePointSize bytes and as many registers. Otherwise Conv_Float or
    // Force_Int32 (options bits 0 and 1) give 4 bytes and 2 registers, and else the dimension
    // decides ("Variable Length" takes its size from length).
    static SlotLayout of(std::uint8_t dimension, std::uint8_t length, std::uint8_t options, bool timePoint,
                         std::uint8_t timePointSize);

    static constexpr std::uint32_t statusBytes = 2;
};

}  // namespace cardenor::image
