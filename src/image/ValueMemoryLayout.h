#pragma once

#include <cstdint>

#include "image/TNodo.h"

namespace cardenor::image {

// Lays out the converter's value memory: each node gets a start offset (its manufacturer-
// specific data first, where the image reserves them), then each variable its data slot and
// a 2-byte status slot. Offsets are 16-bit in every record; a network that needs more value
// memory is refused with ImageBuildError rather than written with wrapped offsets.
class ValueMemoryLayout {
public:
    // Places node after the nodes placed before; the variables' `slot` must be set.
    void place(TNodo& node, bool reserveManufacturerData);

    static constexpr std::uint32_t maxOffset = 0xFFFF;

private:
    std::uint32_t m_next = 0;
};

}  // namespace cardenor::image
