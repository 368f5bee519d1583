#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "mbusprotocol/VifTables.h"

namespace cardenor::scan::vif_detail {

// How a range of keys turns into a power of ten.
enum class Scale : std::uint8_t {
    None,   // no factor
    N,      // offset + key bits 0..2
    M,      // offset + key bits 0..1
    Bit0,   // offset + key bit 0
    Low4,   // offset + key bits 0..3
    Fixed,  // offset alone
};

// A range of keys sharing one code and one factor rule. With a single text every key of the
// range shows it; with several, the key's position in the range picks its text.
struct VifRow {
    std::uint8_t first;
    std::uint8_t last;
    std::array<std::string_view, 8> texts;
    std::int16_t code;
    Scale scale = Scale::None;
    std::int8_t offset = 0;
    VifKind kind = VifKind::Plain;
};

using VifTable = std::array<VifEntry, 128>;

// Expands the rows into one entry per 7-bit key; keys no row covers get `fallback`.
template <std::size_t N>
constexpr VifTable buildVifTable(const VifRow (&rows)[N], VifEntry fallback) {
    VifTable table{};
    for (auto& entry : table) entry = fallback;
    for (const VifRow& row : rows) {
        for (int key = row.first; key <= row.last; ++key) {
            VifEntry entry;
            const int position = key - row.first;
            entry.text = row.texts[1].empty() ? row.texts[0] : row.texts[position];
            entry.code = row.code;
            entry.kind = row.kind;
            entry.scaled = row.scale != Scale::None;
            int exponent = row.offset;
            switch (row.scale) {
                case Scale::N:
                    exponent += key & 0x07;
                    break;
                case Scale::M:
                    exponent += key & 0x03;
                    break;
                case Scale::Bit0:
                    exponent += key & 0x01;
                    break;
                case Scale::Low4:
                    exponent += key & 0x0F;
                    break;
                case Scale::None:
                case Scale::Fixed:
                    break;
            }
            entry.exponent = static_cast<std::int8_t>(exponent);
            table[key] = entry;
        }
    }
    return table;
}

}  // namespace cardenor::scan::vif_detail
