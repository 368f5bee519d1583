#include "mbusprotocol/RecordParser.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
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
    "Instantaneous value",
    "Maximum value",
    "Minimum value",
    "Value during error state",
};

constexpr char kHex[] = "0123456789ABCDEF";

// "$" + 2 hex digits, each followed by a blank; the last blank is left out when `trailingBlank`
// is false. Written in place into `out` (empty: a new record), without a temporary copy.
void setDollarList(std::string& out, const std::uint8_t* bytes, std::size_t count, bool trailingBlank = true) {
    if (count == 0) return;
    out.resize(4 * count - (trailingBlank ? 0 : 1));
    char* text = out.data();
    for (std::size_t i = 0; i < count; ++i) {
        text[4 * i] = '$';
        text[4 * i + 1] = kHex[bytes[i] >> 4];
        text[4 * i + 2] = kHex[bytes[i] & 0x0F];
        if (trailingBlank || i + 1 < count) text[4 * i + 3] = ' ';
    }
}

// Data length of a variable-length data field, by its LVAR byte (EN 13757-3:2018); nothing for
// the reserved LVARs F7..FF, whose length is unknown.
std::optional<std::size_t> lvarLength(std::uint8_t lvar) {
    if (lvar <= 0xBF) return lvar;                                       // ASCII characters
    if (lvar <= 0xCF) return lvar - 0xC0;                                // positive BCD
    if (lvar <= 0xDF) return lvar - 0xD0;                                // negative BCD
    if (lvar <= 0xEF) return lvar - 0xE0;                                // binary number
    if (lvar <= 0xF4) return 4 * static_cast<std::size_t>(lvar - 0xEC);  // binary, 16..32 bytes
    if (lvar == 0xF5) return 48;
    if (lvar == 0xF6) return 64;
    return std::nullopt;
}

std::string lvarTextOf(std::uint8_t lvar, std::size_t length) {
    if (lvar <= 0xBF) return "Variable Length - ASCII String with " + std::to_string(length) + "characters";
    if (lvar <= 0xCF) return "Variable Length - Positive BCD Number with " + std::to_string(2 * length) + " digits";
    if (lvar <= 0xDF) return "Variable Length - Negative BCD Number with " + std::to_string(2 * length) + " digits";
    return "Variable Length - Binary Number with " + std::to_string(length) + " Bytes";
}

// The data field texts of every LVAR with a known length, written once: records hold views of
// them.
const std::array<std::string, 256>& lvarTexts() {
    static const std::array<std::string, 256> texts = [] {
        std::array<std::string, 256> table;
        for (int lvar = 0; lvar < 256; ++lvar) {
            if (const auto length = lvarLength(static_cast<std::uint8_t>(lvar))) {
                table[static_cast<std::size_t>(lvar)] = lvarTextOf(static_cast<std::uint8_t>(lvar), *length);
            }
        }
        return table;
    }();
    return texts;
}

}  // namespace

bool isPartial(RecordStop stop) {
    switch (stop) {
        case RecordStop::EndOfData:
        case RecordStop::ManufacturerData:
        case RecordStop::MoreTelegrams:
        case RecordStop::ApplicationError:
            return false;
        default:
            return true;
    }
}

RecordParser::RecordParser(TMBusType type, std::string decimalSeparator)
    : m_type(type), m_valueDecoder(std::move(decimalSeparator)) {}

RecordParseResult RecordParser::locateRecords(std::span<const std::uint8_t> bytes) {
    const std::size_t n = bytes.size();
    RecordParseResult result;
    m_layouts.clear();
    std::size_t p = 0;

    // Ends the parse at the record that starts at `start`.
    const auto stop = [&result](RecordStop why, std::size_t start) {
        result.stop = why;
        result.stopIndex = start;
        return result;
    };

    while (p < n) {
        RecordLayout layout;
        layout.start = p;
        const std::uint8_t dif = bytes[p];
        layout.dif = dif;
        layout.dataField = dif & 0x0F;

        if (dif == 0x0F || dif == 0x1F) {
            // Manufacturer-specific data to the end of the telegram.
            result.manufacturerData.assign(bytes.begin() + static_cast<std::ptrdiff_t>(p + 1), bytes.end());
            if (dif == 0x1F) result.last = false;
            return stop(dif == 0x1F ? RecordStop::MoreTelegrams : RecordStop::ManufacturerData, p);
        }
        if (dif == 0x2F) {
            layout.filler = true;
            layout.dataField = 0x0F;
            if (m_type == mtWireless) m_layouts.push_back(layout);
            ++p;
            continue;
        }

        for (std::uint8_t previous = dif; previous & 0x80;) {
            if (layout.difeCount == kMaxExtensions) return stop(RecordStop::TooManyDIFEs, layout.start);
            if (p + 1 >= n) return stop(RecordStop::Truncated, layout.start);
            previous = bytes[++p];
            ++layout.difeCount;
        }
        if (p + 1 >= n) return stop(RecordStop::Truncated, layout.start);
        layout.vif = bytes[++p];
        if ((layout.vif & 0x7F) == 0x7C) {
            if (p + 1 >= n) return stop(RecordStop::Truncated, layout.start);
            layout.textLength = bytes[++p];
            if (layout.textLength > n - 1 - p) return stop(RecordStop::Truncated, layout.start);
            layout.textStart = p + 1;
            p += layout.textLength;
        }
        layout.vifeStart = p + 1;
        for (std::uint8_t previous = layout.vif; previous & 0x80;) {
            if (layout.vifeCount == kMaxExtensions) return stop(RecordStop::TooManyVIFEs, layout.start);
            if (p + 1 >= n) return stop(RecordStop::Truncated, layout.start);
            previous = bytes[++p];
            ++layout.vifeCount;
        }
        if (layout.dataField == 13) {
            if (p + 1 >= n) return stop(RecordStop::Truncated, layout.start);
            layout.lvar = bytes[++p];
            const auto length = lvarLength(layout.lvar);
            if (!length) return stop(RecordStop::ReservedLvar, layout.start);
            layout.dataLength = *length;
        } else {
            layout.dataLength = static_cast<std::size_t>(kDataFields[layout.dataField].length);
        }
        if (layout.dataLength > n - 1 - p) return stop(RecordStop::Truncated, layout.start);
        layout.dataStart = p + 1;
        p += layout.dataLength + 1;

        if (layout.dataField == 0x0F) {
            // DIF 3F..7F end the parse; 8F..FF carry nothing to keep.
            if (dif <= 0x7F) return stop(RecordStop::SpecialFunction, layout.start);
            continue;
        }
        if (layout.dataField == 8) return stop(RecordStop::Selection, layout.start);
        if (layout.vif == 0x7E || layout.vif == 0xFE) return stop(RecordStop::AnyVif, layout.start);
        m_layouts.push_back(layout);
    }
    result.stopIndex = n;
    return result;
}

RecordParseResult RecordParser::parse(std::span<const std::uint8_t> bytes, std::vector<TVariable_MBus>& list,
                                      ByteOrder order) {
    RecordParseResult result = locateRecords(bytes);
    list.reserve(list.size() + m_layouts.size());
    for (const RecordLayout& layout : m_layouts) {
        TVariable_MBus& var = list.emplace_back();
        var.Record_Offset = layout.start;
        if (layout.filler) {
            var.Record_Length = 1;
            // The placeholder of an idle filler in a wireless telegram.
            var.DataFieldStr = kDataFields[0x0F].text;
            var.Real_Wireless_Var = false;
            setDollarList(var.DIF, &layout.dif, 1, false);
            continue;
        }
        var.Record_Length = layout.dataStart + layout.dataLength - layout.start;
        decodeRecord(bytes, layout, order, var);
    }
    return result;
}

void RecordParser::decodeRecord(std::span<const std::uint8_t> bytes, const RecordLayout& layout, ByteOrder order,
                                TVariable_MBus& var) {
    const std::uint8_t dif = layout.dif;
    const std::uint8_t dataField = layout.dataField;
    const std::uint8_t* difes = bytes.data() + layout.start + 1;
    const std::uint8_t* vifes = bytes.data() + layout.vifeStart;
    const std::uint8_t* data = bytes.data() + layout.dataStart;
    const std::size_t dataLength = layout.dataLength;

    var.Is_BCD = kDataFields[dataField].bcd;
    var.DataFieldStr = dataField == 13 ? std::string_view(lvarTexts()[layout.lvar]) : kDataFields[dataField].text;
    setDollarList(var.DIF, &dif, 1, false);
    var.dimension = dataField;
    var.nbyte = static_cast<int>(dataLength);
    var.function_fild = static_cast<std::uint16_t>((dif >> 4) & 0x03);
    std::int64_t storage = 0;
    std::uint32_t tariff = 0;
    std::uint32_t subunit = 0;
    for (std::size_t k = 0; k < layout.difeCount; ++k) {
        storage |= static_cast<std::int64_t>(difes[k] & 0x0F) << (4 * k);
        tariff |= static_cast<std::uint32_t>((difes[k] >> 4) & 0x03) << (2 * k);
        subunit |= static_cast<std::uint32_t>((difes[k] >> 6) & 0x01) << k;
    }
    var.storage_number = 2 * storage + ((dif >> 6) & 0x01);
    var.tarif = tariff;
    var.device = static_cast<std::uint16_t>(subunit);
    setDollarList(var.DIFE, difes, layout.difeCount);
    var.VIF = layout.vif;
    if (layout.textLength > 0) {
        // The unit text comes in the order of the data: last character first, unless the
        // telegram sends its values most significant byte first.
        const std::uint8_t* text = bytes.data() + layout.textStart;
        std::string unit(layout.textLength, '\0');
        for (std::size_t i = 0; i < layout.textLength; ++i) {
            unit[i] = static_cast<char>(order == ByteOrder::MsbFirst ? text[i] : text[layout.textLength - 1 - i]);
        }
        var.VIF_ASCII = cp1252ToUtf8(unit);
    }
    setDollarList(var.VIFE, vifes, layout.vifeCount);
    // The data bytes as hex digits, written in place.
    var.totdati.resize(2 * dataLength);
    char* hex = var.totdati.data();
    for (std::size_t i = 0; i < dataLength; ++i) {
        hex[2 * i] = kHex[data[i] >> 4];
        hex[2 * i + 1] = kHex[data[i] & 0x0F];
    }

    // The value decoder reads the data least significant byte first, zero-filled beyond it.
    const std::size_t kept = std::min(dataLength, App_Data_Val.size());
    std::size_t written = kept;
    if (order == ByteOrder::MsbFirst) {
        std::reverse_copy(data + (dataLength - kept), data + dataLength, App_Data_Val.begin());
    } else if (kept <= 8) {
        // Most records hold at most 8 bytes: one 8-byte store, zeros beyond the data included.
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < kept; ++i) word |= static_cast<std::uint64_t>(data[i]) << (8 * i);
        for (std::size_t i = 0; i < 8; ++i) App_Data_Val[i] = static_cast<std::uint8_t>(word >> (8 * i));
        written = 8;
    } else {
        std::copy(data, data + kept, App_Data_Val.begin());
    }
    if (m_dataInBuffer > written) {
        std::fill(App_Data_Val.begin() + written, App_Data_Val.begin() + m_dataInBuffer, 0);
    }
    m_dataInBuffer = written;
    App_Vife_Val.fill(0);
    for (std::size_t i = 0; i < layout.vifeCount; ++i) App_Vife_Val[i] = vifes[i];
    const std::uint8_t firstVife = layout.vifeCount > 0 ? vifes[0] : 0;

    m_valueDecoder.decode(layout.vif, firstVife, var, static_cast<int>(dataLength), layout.lvar, dataField,
                          App_Data_Val, App_Vife_Val);
    var.FunctionFieldStr = kFunctionFields[var.function_fild];
}

}  // namespace cardenor::scan
