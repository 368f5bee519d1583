#include "scan/ValueDecoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "i18n/TextEncoding.h"
#include "scan/TimePointText.h"
#include "scan/ValueText.h"
#include "scan/VifTables.h"

namespace cardenor::scan {

namespace {

constexpr long double kPowersOfTen[] = {1e0L, 1e1L, 1e2L, 1e3L,  1e4L,  1e5L, 1e6L,
                                        1e7L, 1e8L, 1e9L, 1e10L, 1e11L, 1e12L};

// Multiplies by 10^exponent; negative powers divide by the exact power so that decimal
// fractions come out as close as the number type allows.
long double scale(long double value, int exponent) {
    if (exponent >= 0) return value * kPowersOfTen[exponent];
    return value / kPowersOfTen[-exponent];
}

// Two's-complement integer of `count` little-endian bytes.
long double signedValue(const std::uint8_t* bytes, int count) {
    std::uint64_t raw = 0;
    for (int i = count - 1; i >= 0; --i) raw = (raw << 8) | bytes[i];
    const int unused = 64 - 8 * count;
    const auto value = static_cast<std::int64_t>(raw << unused) >> unused;
    return static_cast<long double>(value);
}

long double realValue(const std::uint8_t* bytes) {
    const std::uint32_t raw = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                              static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return std::bit_cast<float>(raw);
}

// Byte count of the integer data fields 1..7 (5 is the IEEE real).
constexpr int kIntegerBytes[16] = {0, 1, 2, 3, 4, 0, 6, 8, 0, 0, 0, 0, 0, 0, 0, 0};
// Byte count of the BCD data fields 9..12 and 14.
constexpr int kBcdBytes[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 0, 6, 0};

}  // namespace

ValueDecoder::ValueDecoder(std::string decimalSeparator) : m_decimalSeparator(std::move(decimalSeparator)) {}

long double ValueDecoder::bcdValue(const std::uint8_t* bytes, int count) {
    if (count <= 0) return 0;
    std::uint64_t sum = 0;
    std::uint64_t weight = 1;
    const bool negative = bytes[count - 1] >= 0xF0;
    for (int i = 0; i < count; ++i) {
        sum += (bytes[i] & 0x0F) * weight;
        weight *= 10;
        if (!(negative && i == count - 1)) sum += (bytes[i] >> 4) * weight;
        weight *= 10;
    }
    const auto value = static_cast<long double>(sum);
    return negative ? -value : value;
}

long double ValueDecoder::numericValue(std::uint8_t dataField, const DataBuffer& data, std::uint8_t lvar) {
    dataField &= 0x0F;
    if (kIntegerBytes[dataField] > 0) return signedValue(data.data(), kIntegerBytes[dataField]);
    if (kBcdBytes[dataField] > 0) return bcdValue(data.data(), kBcdBytes[dataField]);
    if (dataField == 5) return realValue(data.data());
    if (dataField == 13) {
        if (lvar >= 0xC0 && lvar <= 0xC9) return bcdValue(data.data(), lvar - 0xC0);
        if (lvar >= 0xD0 && lvar <= 0xD9) return -bcdValue(data.data(), lvar - 0xD0);
    }
    return 0;
}

void ValueDecoder::decode(std::uint8_t vif, std::uint8_t firstVife, TVariable_MBus& var, int length, std::uint8_t lvar,
                          std::uint8_t dataField, const DataBuffer& data, const VifeBuffer& vifes) const {
    long double value = numericValue(dataField, data, lvar);
    std::string description;
    std::string text;
    bool hasText = false;

    const VifEntry& primary = VifTables::primary(vif);
    var.type_data = static_cast<std::uint16_t>(primary.code);
    if (primary.kind == VifKind::TimePoint) {
        description = VifTables::timePointDescription(dataField);
        hasText = true;
        switch (dataField) {
            case 2:
                text = TimePointText::typeG(data.data());
                break;
            case 4:
                text = TimePointText::typeF(data.data());
                break;
            case 3:
                text = TimePointText::typeJ(data.data());
                break;
            case 6:
                text = TimePointText::typeI(data.data());
                break;
            default:
                hasText = false;
                break;
        }
    } else {
        description = primary.text;
    }
    if (primary.scaled) value = scale(value, primary.exponent);
    if (dataField == 13 && lvar <= 0xBF) {
        // A character string, whatever the VIF; it is sent last character first.
        const std::size_t count = std::min(static_cast<std::size_t>(std::max(length, 0)), data.size());
        std::string characters(count, '\0');
        for (std::size_t i = 0; i < count; ++i) characters[i] = static_cast<char>(data[count - 1 - i]);
        text = cp1252ToUtf8(characters);
        hasText = true;
    }

    int code = 0;
    std::size_t first = 0;  // first orthogonal VIFE
    bool orthogonal = false;
    if (vif == 0xFD || vif == 0xFB) {
        const VifEntry& extension = vif == 0xFD ? VifTables::extensionFD(firstVife) : VifTables::extensionFB(firstVife);
        description = extension.text;
        code = extension.code;
        if (extension.scaled) value = scale(value, extension.exponent);
        orthogonal = (firstVife & 0x80) != 0;
        first = 1;
    } else {
        orthogonal = (vif & 0x80) != 0 && vif != 0xFE && vif != 0xFF;
    }

    for (std::size_t i = first; orthogonal && i < vifes.size(); ++i) {
        std::uint8_t current = vifes[i];
        const VifEntry& entry = VifTables::orthogonal(current);
        if (entry.kind == VifKind::Phase) {
            // The following VIFE names the phase and is consumed with this one.
            if (i + 1 < vifes.size()) {
                current = vifes[++i];
                description += VifTables::phase(current);
            }
        } else {
            description += entry.text;
            if (code == 0) code = entry.code;
            if (entry.scaled) value = scale(value, entry.exponent);
            if (entry.kind == VifKind::DateText) {
                if (dataField == 2) {
                    text = TimePointText::typeG(data.data());
                    hasText = true;
                } else if (dataField == 4) {
                    text = TimePointText::typeF(data.data());
                    hasText = true;
                }
            }
        }
        if ((current & 0x80) == 0) break;
    }

    var.Type_Data_Vife = code;
    var.Desc_Type_Data = std::move(description);
    var.ValueStr = hasText ? std::move(text) : formatValueText(value, m_decimalSeparator);
}

}  // namespace cardenor::scan
