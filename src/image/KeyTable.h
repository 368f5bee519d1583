#pragma once

#include <array>
#include <cstddef>

#include "image/ImageBuffer.h"
#include "image/TKey_Item.h"

namespace cardenor::image {

// The table of wireless meters with their keys: exactly 32 entries of 32 bytes. Entries
// beyond the ones in use are zero.
class KeyTable {
public:
    static constexpr std::size_t capacity = 32;
    static constexpr std::size_t entrySize = 32;

    // All 32 entries to zero.
    void Clear_Key_Table();

    // Stores entry `index` (0 to 31).
    void setEntry(std::size_t index, const TKey_Item& item);
    const TKey_Item& entry(std::size_t index) const { return m_items.at(index); }

    // Writes the 32 entries from pos; returns pos + 1024.
    std::size_t Write_Key_Table(std::size_t pos, ImageBuffer& buffer) const;

private:
    std::array<TKey_Item, capacity> m_items{};
};

}  // namespace cardenor::image
