#include "mbusprotocol/MediumName.h"

#include <array>

namespace cardenor::scan {

namespace {

struct MediumRow {
    std::uint8_t code;
    std::string_view name;
};

// EN 13757-3 device types; every code not listed is reserved.
constexpr MediumRow kMedia[] = {
    {0x00, "other"},
    {0x01, "oil"},
    {0x02, "electricity"},
    {0x03, "gas"},
    {0x04, "heat"},
    {0x05, "steam"},
    {0x06, "warm water"},
    {0x07, "water"},
    {0x08, "heat cost allocator"},
    {0x09, "compressed air"},
    {0x0A, "cooling load meter"},
    {0x0B, "cooling load meter, inlet"},
    {0x0C, "heat, inlet"},
    {0x0D, "heat / cooling load meter"},
    {0x0E, "bus / system component"},
    {0x0F, "unknown medium"},
    {0x15, "hot water"},
    {0x16, "cold water"},
    {0x17, "dual register water"},
    {0x18, "pressure"},
    {0x19, "A/D converter"},
    {0x1A, "smoke detector"},
    {0x1B, "room sensor"},
    {0x1C, "gas detector"},
    {0x20, "breaker"},
    {0x21, "valve"},
    {0x25, "customer unit"},
    {0x28, "waste water"},
    {0x29, "garbage"},
    {0x31, "communication controller"},
    {0x32, "unidirectional repeater"},
    {0x33, "bidirectional repeater"},
    {0x36, "radio converter, system side"},
    {0x37, "radio converter, meter side"},
};

constexpr std::array<std::string_view, 256> buildTable() {
    std::array<std::string_view, 256> table{};
    for (auto& name : table) name = "reserved";
    for (const MediumRow& row : kMedia) table[row.code] = row.name;
    return table;
}

constexpr std::array<std::string_view, 256> kNames = buildTable();

}  // namespace

std::string_view mediumName(std::uint8_t code) { return kNames[code]; }

std::string mediumText(int code) {
    if (code < 0 || code > 0xFF) return std::to_string(code);
    return std::to_string(code) + " (" + std::string(mediumName(static_cast<std::uint8_t>(code))) + ")";
}

}  // namespace cardenor::scan
