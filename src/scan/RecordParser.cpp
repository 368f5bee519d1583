#include "scan/RecordParser.h"

#include <string_view>

#include "i18n/TextEncoding.h"

namespace cardenor::scan {

namespace {

constexpr std::size_t kMaxExtensions = 10;

struct DataFieldInfo {
    int length;
    std::string_view text;
    bool bcd;
};

// Data field (DIF bits 0..3): data length, text and whether it is BCD. 13 takes its length from
// the LVAR byte.
constexpr DataFieldInfo kDataFields[16] = {
    {0, "", false},
    {1, "8 Bit Integer", false},
    {2, "16 Bit Integer", false},
    {3, "24 Bit Integer", false},
    {4, "32 Bit Integer", false},
    {4, "32 Bit Real", false},
    {6, "48 Bit Integer", false},
    {8, "64 Bit Integer", false},
    {0, "", false},
    {1, "2 Digit BCD", true},
    {2, "4 Digit BCD", true},
    {3, "6 Digit BCD", true},
    {4, "8 Digit BCD", true},
    {0, "", false},
    {6, "12 Digit BCD", true},
    {0, "Special Function", false},
};

constexpr std::string_view kFunctionFields[4] = {
    "Istantaneous value",
    "Maximum value",
    "Minimum value",
    "Value during error state",
};

constexpr char kHex[] = "0123456789ABCDEF";

void appendHexByte(std::string& out, std::uint8_t byte) {
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

// "$" + 2 hex digits, each followed by a blank.
std::string dollarList(const std::uint8_t* bytes, std::size_t count) {
    std::string out;
    out.reserve(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        out += '$';
        appendHexByte(out, bytes[i]);
        out += ' ';
    }
    return out;
}

// Length and text of a variable-length data field, by its LVAR byte.
int lvarLength(std::uint8_t lvar, std::string& text) {
    if (lvar <= 0xBF) {
        text = "Variable Length - ASCII String with " + std::to_string(lvar) + "characters";
        return lvar;
    }
    if (lvar <= 0xCF) {
        text = "Variable Length - Positive BCD Number with " + std::to_string(2 * (lvar - 0xC0)) + " digits";
        return lvar - 0xC0;
    }
    if (lvar <= 0xDF) {
        text = "Variable Length - Negative BCD Number with " + std::to_string(2 * (lvar - 0xD0)) + " digits";
        return lvar - 0xD0;
    }
    if (lvar <= 0xEF) {
        text = "Variable Length - Binary Number with " + std::to_string(lvar - 0xE0) + " Bytes";
        return lvar - 0xE0;
    }
    if (lvar <= 0xFA) {
        text = "Variable Length - Floating Point Number with " + std::to_string(lvar - 0xF0) + " Bytes";
        return lvar - 0xF0;
    }
    text = "Variable Length - Reserved";
    return 0;
}

}  // namespace

RecordParser::RecordParser(TMBusType type, std::string decimalSeparator)
    : m_type(type), m_valueDecoder(std::move(decimalSeparator)) {}

RecordParseResult RecordParser::parse(std::span<const std::uint8_t> bytes, std::vector<TVariable_MBus>& list) {
    const std::size_t n = bytes.size();
    RecordParseResult result;
    std::size_t p = 0;

    // Ends the parse at the record that starts at `start`.
    const auto stop = [&result](RecordStop why, std::size_t start) {
        result.stop = why;
        result.stopIndex = start;
        return result;
    };

    while (p < n) {
        const std::size_t start = p;
        const std::uint8_t dif = bytes[p];
        std::uint8_t dataField = dif & 0x0F;
        std::uint8_t difes[kMaxExtensions];
        std::size_t difeCount = 0;
        std::uint8_t vifes[kMaxExtensions];
        std::size_t vifeCount = 0;
        std::uint8_t vif = 0;
        std::uint8_t lvar = 0;
        std::size_t textStart = 0;
        std::size_t textLength = 0;
        int length = 0;
        std::string dataFieldText;

        const bool special = dif == 0x0F || dif == 0x1F || dif == 0x2F;
        if (special) {
            dataField = 0x0F;
        } else {
            for (std::uint8_t previous = dif; previous & 0x80;) {
                if (difeCount == kMaxExtensions) return stop(RecordStop::TooManyDIFEs, start);
                if (p + 1 >= n) return stop(RecordStop::Truncated, start);
                previous = bytes[++p];
                difes[difeCount++] = previous;
            }
            if (p + 1 >= n) return stop(RecordStop::Truncated, start);
            vif = bytes[++p];
            if ((vif & 0x7F) == 0x7C) {
                if (p + 1 >= n) return stop(RecordStop::Truncated, start);
                textLength = bytes[++p];
                if (textLength > n - 1 - p) return stop(RecordStop::Truncated, start);
                textStart = p + 1;
                p += textLength;
            }
            for (std::uint8_t previous = vif; previous & 0x80;) {
                if (vifeCount == kMaxExtensions) return stop(RecordStop::TooManyVIFEs, start);
                if (p + 1 >= n) return stop(RecordStop::Truncated, start);
                previous = bytes[++p];
                vifes[vifeCount++] = previous;
            }
            if (dataField == 13) {
                if (p + 1 >= n) return stop(RecordStop::Truncated, start);
                lvar = bytes[++p];
                length = lvarLength(lvar, dataFieldText);
            }
        }
        if (dataField != 13) {
            length = kDataFields[dataField].length;
            dataFieldText = kDataFields[dataField].text;
        }
        const auto dataLength = static_cast<std::size_t>(length);
        if (dataLength > n - 1 - p) return stop(RecordStop::Truncated, start);
        const std::size_t dataStart = p + 1;
        p += dataLength;

        if (dataField == 0x0F) {
            if (dif == 0x0F) return stop(RecordStop::ManufacturerData, start);
            if (dif == 0x1F) {
                result.last = false;
                return stop(RecordStop::MoreTelegrams, start);
            }
            if (dif == 0x2F) {
                if (m_type == mtWireless) {
                    TVariable_MBus& filler = list.emplace_back();
                    filler.DataFieldStr = dataFieldText;
                    filler.Real_Wireless_Var = false;
                    filler.DIF = dollarList(&dif, 1);
                    filler.DIF.pop_back();
                }
            } else if (dif <= 0x7F) {
                return stop(RecordStop::SpecialFunction, start);
            }
            ++p;  // 2F idle filler, or 8F..FF: nothing to keep
            continue;
        }
        if (dataField == 8) return stop(RecordStop::Selection, start);
        if (vif == 0x7E || vif == 0xFE) return stop(RecordStop::AnyVif, start);

        TVariable_MBus& var = list.emplace_back();
        var.Is_BCD = kDataFields[dataField].bcd;
        var.DataFieldStr = std::move(dataFieldText);
        var.DIF = dollarList(&dif, 1);
        var.DIF.pop_back();
        var.dimension = dataField;
        var.nbyte = length;
        var.function_fild = static_cast<std::uint16_t>((dif >> 4) & 0x03);
        std::int64_t storage = 0;
        std::uint32_t tariff = 0;
        std::uint32_t subunit = 0;
        for (std::size_t k = 0; k < difeCount; ++k) {
            storage |= static_cast<std::int64_t>(difes[k] & 0x0F) << (4 * k);
            tariff |= static_cast<std::uint32_t>((difes[k] >> 4) & 0x03) << (2 * k);
            subunit |= static_cast<std::uint32_t>((difes[k] >> 6) & 0x01) << k;
        }
        var.storage_number = 2 * storage + ((dif >> 6) & 0x01);
        var.tarif = tariff;
        var.device = static_cast<std::uint16_t>(subunit);
        var.DIFE = dollarList(difes, difeCount);
        var.VIF = vif;
        if (textLength > 0) {
            // The unit text is sent last character first.
            std::string unit(textLength, '\0');
            for (std::size_t i = 0; i < textLength; ++i)
                unit[i] = static_cast<char>(bytes[textStart + textLength - 1 - i]);
            var.VIF_ASCII = cp1252ToUtf8(unit);
        }
        var.VIFE = dollarList(vifes, vifeCount);
        var.totdati.reserve(2 * dataLength);
        for (std::size_t i = 0; i < dataLength; ++i) appendHexByte(var.totdati, bytes[dataStart + i]);

        App_Data_Val.fill(0);
        for (std::size_t i = 0; i < dataLength && i < App_Data_Val.size(); ++i) App_Data_Val[i] = bytes[dataStart + i];
        App_Vife_Val.fill(0);
        for (std::size_t i = 0; i < vifeCount; ++i) App_Vife_Val[i] = vifes[i];

        m_valueDecoder.decode(vif, App_Vife_Val[0], var, length, lvar, dataField, App_Data_Val, App_Vife_Val);
        var.FunctionFieldStr = kFunctionFields[var.function_fild];
        ++p;
    }
    result.stopIndex = n;
    return result;
}

}  // namespace cardenor::scan
