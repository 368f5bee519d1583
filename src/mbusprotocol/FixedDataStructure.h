#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "mbusprotocol/ByteOrder.h"
#include "mbusprotocol/TVariable_MBus.h"
#include "mbusprotocol/ValueDecoder.h"

namespace cardenor::scan {

// The fixed data structure of a response with CI 73 or 77 (EN 13757-3, EN 1434-3): 16 bytes of
// identification number (4), access number, status, medium and units (2), and two counters of
// 4 bytes each, BCD or unsigned binary as the status says.
class FixedDataStructure {
public:
    static constexpr std::size_t kLength = 16;

    // `data` starts after the CI field and holds at least kLength bytes.
    FixedDataStructure(std::span<const std::uint8_t> data, ByteOrder order);

    std::uint32_t identification() const { return m_identification; }
    std::uint8_t accessNumber() const { return m_data[4]; }
    std::uint8_t status() const { return m_data[5]; }
    // Medium code 0..15: 0 other, 1 oil, 2 electricity, 3 gas, 4 heat, 5 steam, 6 hot water,
    // 7 water, 8 heat cost allocator, 10..14 the gas, heat, hot water, water and heat cost
    // allocator of mode 2.
    std::uint8_t medium() const { return static_cast<std::uint8_t>((m_units >> 6 & 0x03) | (m_units >> 12 & 0x0C)); }
    // The medium code in words, as the device types of a header name them: 0..8 are the same
    // codes, 10..14 the mode 2 media (e.g. 13 "water"), 9 and 15 "reserved".
    static std::string_view mediumName(std::uint8_t medium);
    std::uint8_t unit1() const { return static_cast<std::uint8_t>(m_units & 0x3F); }
    std::uint8_t unit2() const { return static_cast<std::uint8_t>(m_units >> 8 & 0x3F); }
    // Status bit 0: the counters are unsigned binary numbers, not BCD. Bit 1: they were stored at
    // a fixed date, not read now.
    bool binaryCounters() const { return (status() & 0x01) != 0; }
    bool storedCounters() const { return (status() & 0x02) != 0; }

    // Appends the two counters as records: value scaled into the unit's quantity (kWh as
    // "Energy Wh" times 1000), storage 1 for stored values; a counter with a reserved unit code
    // keeps its raw count, unscaled, and is marked `Unit_Reserved`.
    void appendCounters(const ValueDecoder& values, std::vector<TVariable_MBus>& list) const;

private:
    void appendCounter(const ValueDecoder& values, std::size_t offset, std::uint8_t unitCode,
                       std::vector<TVariable_MBus>& list) const;

    std::span<const std::uint8_t> m_data;
    ByteOrder m_order;
    std::uint32_t m_identification = 0;
    std::uint16_t m_units = 0;  // the medium and unit field as a 16-bit value
};

}  // namespace cardenor::scan
