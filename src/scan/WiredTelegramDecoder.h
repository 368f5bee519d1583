#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "scan/RecordParser.h"
#include "scan/TSlave_MBus.h"

namespace cardenor::scan {

// Outcome of the long-frame checks on a wired answer.
enum class LongFrameCheck : std::uint8_t {
    Valid,
    TooShort,     // 21 bytes or fewer
    BadStart,     // byte 0 or byte 3 is not 68
    BadLength,    // the two L fields differ
    BadStop,      // the last byte is not 16
    BadChecksum,  // the byte before the stop byte is not the sum of the bytes from the C field on
};

// Decodes wired long frames (68 L L 68 C A CI, a 12-byte fixed header, data records, CS 16)
// into meters and their records.
class WiredTelegramDecoder {
public:
    struct Result {
        int position = -1;  // the meter's position in the slave list
        RecordParseResult records;
    };

    explicit WiredTelegramDecoder(std::string decimalSeparator = ".");

    // The checks an answer must pass before it is decoded: start bytes, equal L fields, stop
    // byte, checksum and a length above 21 bytes. The L field is not compared with the length
    // and the CI field is not examined.
    static LongFrameCheck checkLongFrame(std::span<const std::uint8_t> frame);
    static std::string_view checkText(LongFrameCheck check);

    // The meter described by the fixed header of a valid long frame; no records.
    static TSlave_MBus readHeader(std::span<const std::uint8_t> frame);

    // Decodes one telegram. With `position` -1 (or outside the list) a new meter is made from
    // the header and appended to `slaves`; otherwise the records go to the meter at `position`.
    // Returns nothing, and changes nothing, when the frame fails the long-frame checks.
    std::optional<Result> decode(std::span<const std::uint8_t> frame, std::vector<TSlave_MBus>& slaves,
                                 int position = -1);

private:
    RecordParser m_parser;
};

}  // namespace cardenor::scan
