#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "mbusprotocol/ByteOrder.h"
#include "mbusprotocol/MBusType.h"
#include "mbusprotocol/RecordLayout.h"
#include "mbusprotocol/TVariable_MBus.h"
#include "mbusprotocol/ValueDecoder.h"

namespace cardenor::scan {

// Why the parse of a telegram's records ended.
enum class RecordStop : std::uint8_t {
    EndOfData,         // every byte was read
    ManufacturerData,  // DIF 0F: manufacturer-specific data to the end
    MoreTelegrams,     // DIF 1F: manufacturer-specific data, a further telegram follows
    SpecialFunction,   // DIF 3F..7F
    Selection,         // data field 8, selection for readout
    AnyVif,            // VIF 7E/FE
    Truncated,         // a record runs past the last byte received
    TooManyDIFEs,      // more than 10 chained DIFEs
    TooManyVIFEs,      // more than 10 chained VIFEs
    ReservedLvar,      // LVAR F7..FF: the length of the data is unknown
    ApplicationError,  // CI 70: the meter reports an application error and sends no records
    SurplusBytes,      // bytes after the two counters of a fixed data structure (CI 73/77)
    Encrypted,         // the records are encrypted and were not decrypted
};

// True when the parse ended at a record it could not read, so that the bytes from there on were
// not decoded; false for the telegram's own ends (last byte, manufacturer data, an application
// error).
bool isPartial(RecordStop stop);

struct RecordParseResult {
    // True when the telegram does not announce a further one (no DIF 1F met).
    bool last = true;
    RecordStop stop = RecordStop::EndOfData;
    // Index (in the parsed bytes) of the DIF of the record where the parse ended; the byte count
    // when every byte was read.
    std::size_t stopIndex = 0;
    // The manufacturer-specific bytes after DIF 0F or 1F, in received order; empty otherwise.
    std::vector<std::uint8_t> manufacturerData;

    bool partial() const { return isPartial(stop); }
};

// Parses the data records (DIF, DIFE, VIF, plain-text VIF, VIFE, data) of an EN 13757-3
// telegram and decodes their values. The same parser serves the records of a wired long frame
// and the decrypted application payload of a wireless telegram; the kind decides whether idle
// fillers leave a placeholder record.
//
// The parser never reads beyond the bytes it is given: a record whose data, LVAR, plain-text
// length or DIFE/VIFE chain points past the last byte, or that chains more than ten DIFEs or
// VIFEs, or whose LVAR is reserved, ends the parse; the records before it stay.
class RecordParser {
public:
    explicit RecordParser(TMBusType type = mtWired, std::string decimalSeparator = ".");

    // Appends the decoded records of `bytes` (first DIF to last record byte) to `list`.
    RecordParseResult parse(std::span<const std::uint8_t> bytes, std::vector<TVariable_MBus>& list) {
        return parse(bytes, list, ByteOrder::LsbFirst);
    }
    // The same, for records whose multi-byte values come in the given order (CI 76: most
    // significant byte first).
    RecordParseResult parse(std::span<const std::uint8_t> bytes, std::vector<TVariable_MBus>& list, ByteOrder order);

    TMBusType type() const { return m_type; }
    const ValueDecoder& valueDecoder() const { return m_valueDecoder; }

private:
    // Finds where each record's parts lie, up to the end of the bytes or the record that ends the
    // parse; fills m_layouts.
    RecordParseResult locateRecords(std::span<const std::uint8_t> bytes);
    void decodeRecord(std::span<const std::uint8_t> bytes, const RecordLayout& layout, ByteOrder order,
                      TVariable_MBus& var);

    TMBusType m_type;
    ValueDecoder m_valueDecoder;
    std::vector<RecordLayout> m_layouts;  // kept between telegrams to reuse its storage
    // Working buffers shared with the value decoder: the current record's data bytes and VIFEs.
    ValueDecoder::DataBuffer App_Data_Val{};
    ValueDecoder::VifeBuffer App_Vife_Val{};
    std::size_t m_dataInBuffer = 0;  // bytes of App_Data_Val that may be non-zero
};

}  // namespace cardenor::scan
