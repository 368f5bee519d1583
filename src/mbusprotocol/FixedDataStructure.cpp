#include "mbusprotocol/FixedDataStructure.h"

#include <array>
#include <string_view>

#include "mbusprotocol/MediumName.h"

namespace cardenor::scan {

namespace {

// The unit codes of the fixed data structure (EN 13757-3, EN 1434-3): a range of codes of one
// quantity, nine decade steps each, the first at 10^`firstExponent`; expressed as the VIF table's
// quantity and "Type of Data" code. Reserved codes carry no unit: their counters are shown as
// the raw count, never scaled.
struct UnitRow {
    std::uint8_t first;
    std::uint8_t last;
    std::string_view text;
    std::int16_t code;  // "Type of Data" code; -1 when the list has none
    std::int8_t firstExponent;
    bool reserved = false;
};

constexpr UnitRow kUnitRows[] = {
    {0x00, 0x00, "Time h,m,s", -1, 0},        // hours, minutes, seconds
    {0x01, 0x01, "Date D,M,Y", -1, 0},        // days, months, years
    {0x02, 0x0A, "Energy Wh", 0, 0},          // Wh .. 100 MWh
    {0x0B, 0x13, "Energy J", 1, 3},           // kJ .. 100 GJ
    {0x14, 0x1C, "Power W", 6, 0},            // W .. 100 MW
    {0x1D, 0x25, "Power J/h", 7, 3},          // kJ/h .. 100 GJ/h
    {0x26, 0x2E, "Volume m3", 2, -6},         // ml .. 100 m3
    {0x2F, 0x37, "Volume Flow m3/h", 8, -6},  // ml/h .. 100 m3/h
    {0x38, 0x38, "Temperature °C", -1, -3},   // 10^-3 °C
    {0x39, 0x39, "Units for H.C.A.", 22, 0},  // heat cost allocator units
    {0x3A, 0x3D, "Reserved", -1, 0, true},    // not assigned
    {0x3E, 0x3E, "Reserved", -1, 0, true},    // "same as counter 1, historic": counter 2 only
    {0x3F, 0x3F, "Without Units", -1, 0},     // a plain count
};

constexpr std::uint8_t kSameButHistoric = 0x3E;

struct Unit {
    std::string_view text;
    std::int16_t code;
    int exponent;
    bool reserved;
};

Unit unitOf(std::uint8_t unitCode) {
    for (const UnitRow& row : kUnitRows) {
        if (unitCode >= row.first && unitCode <= row.last) {
            if (row.reserved) return {row.text, row.code, 0, true};
            return {row.text, row.code, row.firstExponent + unitCode - row.first, false};
        }
    }
    return {"Reserved", -1, 0, true};
}

constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

FixedDataStructure::FixedDataStructure(std::span<const std::uint8_t> data, ByteOrder order)
    : m_data(data.first(kLength)), m_order(order) {
    const auto value = [this](std::size_t offset, std::size_t count) {
        std::uint32_t result = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = m_order == ByteOrder::MsbFirst ? offset + i : offset + count - 1 - i;
            result = result << 8 | m_data[at];
        }
        return result;
    };
    m_identification = value(0, 4);
    m_units = static_cast<std::uint16_t>(value(6, 2));
}

std::string_view FixedDataStructure::mediumName(std::uint8_t medium) {
    // 10..14: gas, heat, hot water, water and heat cost allocator of mode 2.
    constexpr std::uint8_t kModeTwo[] = {3, 4, 6, 7, 8};
    if (medium <= 8) return scan::mediumName(medium);
    if (medium >= 10 && medium <= 14) return scan::mediumName(kModeTwo[medium - 10]);
    return "reserved";
}

void FixedDataStructure::appendCounters(const ValueDecoder& values, std::vector<TVariable_MBus>& list) const {
    list.reserve(list.size() + 2);
    appendCounter(values, 8, unit1(), list);
    appendCounter(values, 12, unit2(), list);
}

void FixedDataStructure::appendCounter(const ValueDecoder& values, std::size_t offset, std::uint8_t unitCode,
                                       std::vector<TVariable_MBus>& list) const {
    // Counter 2 with the code "same but historic" is a stored value in the unit of counter 1.
    const bool historic = offset == 12 && unitCode == kSameButHistoric;
    // The counter reads like a data record of 8 BCD digits (data field 12) or a 32-bit integer (4);
    // a binary counter is unsigned.
    const std::uint8_t dataField = binaryCounters() ? 4 : 12;
    const bool stored = historic || storedCounters();
    const std::uint8_t dif = static_cast<std::uint8_t>(dataField | (stored ? 0x40 : 0x00));
    std::array<std::uint8_t, 4> lsbFirst{};
    for (std::size_t i = 0; i < 4; ++i) {
        lsbFirst[i] = m_data[m_order == ByteOrder::MsbFirst ? offset + 3 - i : offset + i];
    }
    const Unit unit = unitOf(historic ? unit1() : unitCode);

    TVariable_MBus& var = list.emplace_back();
    var.dimension = dataField;
    var.Is_BCD = !binaryCounters();
    var.DataFieldStr = binaryCounters() ? "32 Bit Integer" : "8 Digit BCD";
    var.DIF = {'$', kHex[dif >> 4], kHex[dif & 0x0F]};
    var.storage_number = stored ? 1 : 0;
    var.nbyte = 4;
    for (std::size_t i = 0; i < 4; ++i) {
        var.totdati += kHex[m_data[offset + i] >> 4];
        var.totdati += kHex[m_data[offset + i] & 0x0F];
    }
    var.type_data = static_cast<std::uint16_t>(unit.code);
    var.Desc_Type_Data = unit.text;
    var.Fixed_Unit = unitCode;
    var.Unit_Reserved = unit.reserved;
    var.FunctionFieldStr = "Instantaneous value";
    if (binaryCounters()) {
        const std::uint32_t count =
            static_cast<std::uint32_t>(lsbFirst[0]) | static_cast<std::uint32_t>(lsbFirst[1]) << 8 |
            static_cast<std::uint32_t>(lsbFirst[2]) << 16 | static_cast<std::uint32_t>(lsbFirst[3]) << 24;
        values.decodeUnsigned(count, unit.exponent, var);
    } else {
        values.decodeNumber(dataField, lsbFirst.data(), unit.exponent, var);
    }
}

}  // namespace cardenor::scan
