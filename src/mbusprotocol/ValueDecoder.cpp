#include "mbusprotocol/ValueDecoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>

#include "i18n/TextEncoding.h"
#include "mbusprotocol/TimePointText.h"
#include "mbusprotocol/ValueText.h"
#include "mbusprotocol/VifTables.h"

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

constexpr char kHex[] = "0123456789ABCDEF";

// Two's-complement integer of `count` little-endian bytes.
std::int64_t signedInteger(const std::uint8_t* bytes, int count) {
    std::uint64_t raw = 0;
    for (int i = count - 1; i >= 0; --i) raw = (raw << 8) | bytes[i];
    const int unused = 64 - 8 * count;
    return static_cast<std::int64_t>(raw << unused) >> unused;
}

std::uint64_t unsignedInteger(const std::uint8_t* bytes, int count) {
    std::uint64_t raw = 0;
    for (int i = count - 1; i >= 0; --i) raw = (raw << 8) | bytes[i];
    return raw;
}

long double realValue(const std::uint8_t* bytes) {
    const std::uint32_t raw = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                              static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return std::bit_cast<float>(raw);
}

// The bytes as hexadecimal digits, most significant byte first (the data are least significant
// byte first): the digits of a BCD number as received, or a long binary number.
std::string hexMostSignificantFirst(const std::uint8_t* bytes, int count) {
    std::string text(2 * static_cast<std::size_t>(count), '0');
    for (int i = 0; i < count; ++i) {
        const std::uint8_t byte = bytes[count - 1 - i];
        text[2 * static_cast<std::size_t>(i)] = kHex[byte >> 4];
        text[2 * static_cast<std::size_t>(i) + 1] = kHex[byte & 0x0F];
    }
    return text;
}

// Byte count of the integer data fields 1..7 (5 is the IEEE real).
constexpr int kIntegerBytes[16] = {0, 1, 2, 3, 4, 0, 6, 8, 0, 0, 0, 0, 0, 0, 0, 0};
// Byte count of the BCD data fields 9..12 and 14.
constexpr int kBcdBytes[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 0, 6, 0};

// Longest binary number (LVAR E0..F6) shown as a number; longer ones are shown in hexadecimal.
constexpr int kLongestBinaryNumber = 8;

// A record's number as the decoder carries it. While it is an integer times a power of ten it is
// kept in that exact decimal form, from which its text is written without floating point. A real
// number, or an exact one of more digits than the text shows, is the floating-point value the
// texts were always computed from: the same steps in the same order.
class Number {
public:
    void setInteger(std::int64_t integer) {
        m_negative = integer < 0;
        m_magnitude = m_negative ? 0 - static_cast<std::uint64_t>(integer) : static_cast<std::uint64_t>(integer);
    }
    void setUnsigned(std::uint64_t integer) { m_magnitude = integer; }
    void setReal(long double value) {
        m_value = value;
        m_exact = false;
    }
    void negate() {
        m_negative = !m_negative;
        m_value = -m_value;
    }
    // Multiplies by 10^power.
    void scaleBy(int power) {
        if (!m_exact) {
            m_value = scale(m_value, power);
            return;
        }
        m_exponent += power;
        m_steps[m_stepCount++] = static_cast<std::int8_t>(power);
    }

    void writeText(std::string& out, std::string_view decimalSeparator) const {
        if (m_exact && formatDecimalText(m_magnitude, m_negative, m_exponent, decimalSeparator, out)) return;
        out = formatValueText(floatingValue(), decimalSeparator);
    }

private:
    long double floatingValue() const {
        if (!m_exact) return m_value;
        long double value = static_cast<long double>(m_magnitude);
        if (m_negative) value = -value;
        for (std::size_t i = 0; i < m_stepCount; ++i) value = scale(value, m_steps[i]);
        return value;
    }

    std::uint64_t m_magnitude = 0;
    bool m_negative = false;
    int m_exponent = 0;
    bool m_exact = true;
    long double m_value = 0;  // the real number, when not exact
    // The factors applied to the exact form, in order: primary VIF, extension, orthogonal VIFEs.
    std::int8_t m_steps[2 + std::tuple_size_v<ValueDecoder::VifeBuffer>];
    std::size_t m_stepCount = 0;
};

// A BCD number, least significant byte first; the last byte's high nibble F is a minus sign.
std::uint64_t bcdMagnitude(const std::uint8_t* bytes, int count, bool& negative) {
    std::uint64_t sum = 0;
    negative = count > 0 && bytes[count - 1] >= 0xF0;
    for (int i = count - 1; i >= 0; --i) {
        if (!(negative && i == count - 1)) sum = sum * 10 + (bytes[i] >> 4);
        sum = sum * 10 + (bytes[i] & 0x0F);
    }
    return sum;
}

// What the data bytes say before any factor: a number, or a text in its place.
struct RawValue {
    Number number;
    std::string text;
    bool hasText = false;
    bool invalid = false;
};

RawValue rawValue(std::uint8_t dataField, const std::uint8_t* data, std::uint8_t lvar, int length) {
    RawValue raw;
    dataField &= 0x0F;
    int bcdBytes = kBcdBytes[dataField];
    bool bcdNegated = false;
    if (dataField == 13 && lvar >= 0xC0 && lvar <= 0xD9 && (lvar & 0x0F) <= 9) {
        bcdBytes = lvar & 0x0F;
        bcdNegated = lvar >= 0xD0;
    }
    if (kIntegerBytes[dataField] > 0) {
        raw.number.setInteger(signedInteger(data, kIntegerBytes[dataField]));
    } else if (bcdBytes > 0) {
        if (!ValueDecoder::bcdDigitsValid(data, bcdBytes)) {
            // An error state (digits A..F): the digits as they came.
            raw.text = "Invalid (" + hexMostSignificantFirst(data, bcdBytes) + ")";
            raw.hasText = true;
            raw.invalid = true;
            return raw;
        }
        bool negative = false;
        const std::uint64_t magnitude = bcdMagnitude(data, bcdBytes, negative);
        raw.number.setUnsigned(magnitude);
        if (negative) raw.number.negate();
        if (bcdNegated) raw.number.negate();
    } else if (dataField == 5) {
        raw.number.setReal(realValue(data));
    } else if (dataField == 13 && lvar >= 0xE0) {
        // An unsigned binary number (LVAR E0..F6).
        if (length <= kLongestBinaryNumber) {
            raw.number.setUnsigned(unsignedInteger(data, length));
        } else {
            raw.text = hexMostSignificantFirst(data, length);
            raw.hasText = true;
        }
    }
    return raw;
}

// The texts the orthogonal VIFEs append to a description, at most one per VIFE; the storage is
// left uninitialised, since most records have none.
class AppendedTexts {
public:
    void add(std::string_view text) {
        m_data[m_count] = text.data();
        m_size[m_count] = text.size();
        ++m_count;
    }
    std::string join(std::string_view first) const {
        if (m_count == 0) return std::string(first);
        std::size_t length = first.size();
        for (std::size_t i = 0; i < m_count; ++i) length += m_size[i];
        std::string text;
        text.reserve(length);
        text += first;
        for (std::size_t i = 0; i < m_count; ++i) text.append(m_data[i], m_size[i]);
        return text;
    }

private:
    const char* m_data[std::tuple_size_v<ValueDecoder::VifeBuffer>];
    std::size_t m_size[std::tuple_size_v<ValueDecoder::VifeBuffer>];
    std::size_t m_count = 0;
};

// A type F date and time, or "Invalid (...)" around it when the meter marks it invalid.
std::string typeFText(const std::uint8_t* data, bool& invalid) {
    if (!TimePointText::typeFInvalid(data)) return TimePointText::typeF(data);
    invalid = true;
    return "Invalid (" + TimePointText::typeF(data) + ")";
}

}  // namespace

ValueDecoder::ValueDecoder(std::string decimalSeparator) : m_decimalSeparator(std::move(decimalSeparator)) {}

bool ValueDecoder::bcdDigitsValid(const std::uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        if ((bytes[i] & 0x0F) > 9) return false;
        if ((bytes[i] >> 4) > 9 && !(i == count - 1 && (bytes[i] >> 4) == 0x0F)) return false;
    }
    return true;
}

void ValueDecoder::decodeNumber(std::uint8_t dataField, const std::uint8_t* data, int exponent,
                                TVariable_MBus& var) const {
    RawValue raw = rawValue(dataField, data, 0, 0);
    var.Value_Invalid = raw.invalid;
    if (raw.hasText) {
        var.ValueStr = std::move(raw.text);
        return;
    }
    if (exponent != 0) raw.number.scaleBy(exponent);
    raw.number.writeText(var.ValueStr, m_decimalSeparator);
}

void ValueDecoder::decodeUnsigned(std::uint64_t count, int exponent, TVariable_MBus& var) const {
    Number number;
    number.setUnsigned(count);
    var.Value_Invalid = false;
    if (exponent != 0) number.scaleBy(exponent);
    number.writeText(var.ValueStr, m_decimalSeparator);
}

void ValueDecoder::decode(std::uint8_t vif, std::uint8_t firstVife, TVariable_MBus& var, int length, std::uint8_t lvar,
                          std::uint8_t dataField, const DataBuffer& data, const VifeBuffer& vifes) const {
    RawValue raw = rawValue(dataField, data.data(), lvar, std::min(std::max(length, 0), static_cast<int>(data.size())));
    Number& number = raw.number;
    std::string& text = raw.text;
    bool& hasText = raw.hasText;
    // The description: the quantity's text and the texts the orthogonal VIFEs append, joined once.
    std::string_view description;
    AppendedTexts appended;

    const VifEntry& primary = VifTables::primary(vif);
    var.type_data = static_cast<std::uint16_t>(primary.code);
    if (primary.kind == VifKind::TimePoint) {
        description = VifTables::timePointDescription(dataField);
        switch (dataField) {
            case 2:
                text = TimePointText::typeG(data.data());
                hasText = true;
                break;
            case 4:
                text = typeFText(data.data(), raw.invalid);
                hasText = true;
                break;
            case 3:
                text = TimePointText::typeJ(data.data());
                hasText = true;
                break;
            case 6:
                text = TimePointText::typeI(data.data());
                hasText = true;
                break;
            default:  // no time text: the value is the number
                break;
        }
    } else {
        description = primary.text;
    }
    if (primary.scaled) number.scaleBy(primary.exponent);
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
        if (extension.scaled) number.scaleBy(extension.exponent);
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
                appended.add(VifTables::phase(current));
            }
        } else {
            appended.add(entry.text);
            if (code == 0) code = entry.code;
            if (entry.scaled) number.scaleBy(entry.exponent);
            if (entry.kind == VifKind::DateText) {
                if (dataField == 2) {
                    text = TimePointText::typeG(data.data());
                    hasText = true;
                } else if (dataField == 4) {
                    text = typeFText(data.data(), raw.invalid);
                    hasText = true;
                }
            }
            // The VIFEs after 7F/FF are the manufacturer's own: they are not read from the
            // standard's tables.
            if ((current & 0x7F) == 0x7F) break;
        }
        if ((current & 0x80) == 0) break;
    }

    var.Desc_Type_Data = appended.join(description);
    var.Type_Data_Vife = code;
    var.Value_Invalid = raw.invalid;
    if (hasText) {
        var.ValueStr = std::move(text);
    } else {
        number.writeText(var.ValueStr, m_decimalSeparator);
    }
}

}  // namespace cardenor::scan
