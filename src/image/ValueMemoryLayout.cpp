#include "image/ValueMemoryLayout.h"

#include <string>

#include "image/ImageBuildError.h"

namespace cardenor::image {

namespace {

[[noreturn]] void full(const TNodo& node) {
    throw ImageBuildError("The network needs more value memory than the converter addresses (offsets up to " +
                          std::to_string(ValueMemoryLayout::maxOffset) + "): " + node.label +
                          " does not fit. Remove variables or nodes.");
}

}  // namespace

void ValueMemoryLayout::place(TNodo& node, bool reserveManufacturerData) {
    if (m_next > maxOffset) full(node);
    node.Address_Arr_Calcolato = static_cast<std::uint16_t>(m_next);
    std::uint64_t r = m_next;
    if (reserveManufacturerData && node.Mamu_Spec_Data > 0) r += node.MSD_Length;
    for (auto& v : node.Vars) {
        const std::uint64_t status = r + v.slot.dataBytes;
        if (status > maxOffset) full(node);
        v.dataOffset = static_cast<std::uint16_t>(r);
        v.statusOffset = static_cast<std::uint16_t>(status);
        r = status + SlotLayout::statusBytes;
    }
    // The next node's start is checked when it is placed.
    m_next = static_cast<std::uint32_t>(r > maxOffset + 1u ? maxOffset + 1u : r);
}

}  // namespace cardenor::image
