#include "image/SlotLayout.h"

#include <array>

namespace cardenor::image {

namespace {

struct DimensionRow {
    std::uint8_t dataCode;
    std::uint8_t dataBytes;
    std::uint8_t registers;
};

// By Dimension: "8", "16", "32", "64", "24", "48", "32 Real"; "Variable Length" (7) takes
// its size from Length.
constexpr std::array<DimensionRow, 7> kDimensions{{
    {1, 2, 1},
    {2, 2, 1},
    {4, 4, 2},
    {7, 8, 4},
    {3, 4, 2},
    {6, 6, 3},
    {5, 4, 2},
}};
constexpr std::uint8_t kVariableLength = 7;
constexpr std::uint8_t kVariableLengthCode = 13;
constexpr DimensionRow kOtherDimension{2, 2, 1};
constexpr std::uint8_t kConvFloat = 1;
constexpr std::uint8_t kForceInt32 = 2;

}  // namespace

SlotLayout SlotLayout::of(std::uint8_t dimension, std::uint8_t length, std::uint8_t options, bool timePoint,
                          std::uint8_t timePointSize) {
    SlotLayout slot;
    if (dimension == kVariableLength) {
        slot.dataCode = kVariableLengthCode;
        slot.dataBytes = length;
        slot.registers = static_cast<std::uint8_t>((length + 1u) / 2u);
    } else {
        const auto& row = dimension < kDimensions.size() ? kDimensions[dimension] : kOtherDimension;
        slot.dataCode = row.dataCode;
        slot.dataBytes = row.dataBytes;
        slot.registers = row.registers;
    }
    if (timePoint) {
        slot.timePoint = true;
        slot.dataBytes = timePointSize;
        slot.registers = timePointSize;
    } else if (options & (kConvFloat | kForceInt32)) {
        slot.dataBytes = 4;
        slot.registers = 2;
    }
    return slot;
}

}  // namespace cardenor::image
