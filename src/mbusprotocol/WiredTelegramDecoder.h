#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mbusprotocol/Aes128.h"
#include "mbusprotocol/RecordParser.h"
#include "mbusprotocol/TSlave_MBus.h"
#include "mbusprotocol/WirelessTelegramLayout.h"
#include "mbusprotocol/WirelessUnreadable.h"

namespace cardenor::scan {

// Outcome of the long-frame checks on a wired answer.
enum class LongFrameCheck : std::uint8_t {
    Valid,
    TooShort,       // fewer than 9 bytes (68 L L 68 C A CI CS 16)
    BadStart,       // byte 0 or byte 3 is not 68
    BadLength,      // the two L fields differ
    BadStop,        // the last byte is not 16
    BadChecksum,    // the byte before the stop byte is not the sum of the bytes from the C field on
    BadLField,      // the L field is not the frame length − 6
    UnsupportedCI,  // the CI field is not a meter response the decoder reads
    ShortHeader,    // fewer bytes after the CI field than its header (or fixed structure) needs
};

// Decodes wired long frames (68 L L 68 C A CI, the data of the CI field's layout, CS 16) into
// meters and their records. The CI field decides the layout: 72 and 76 a 12-byte header and data
// records (76 most significant byte first), 7A a 4-byte header and 78 none before the records,
// 73 and 77 the fixed data structure, 70 an application error; 90 an authentication and
// fragmentation layer (security mode 7) before a 72, 76 or 7A transport layer.
class WiredTelegramDecoder {
public:
    struct Result {
        int position = -1;  // the meter's position in the slave list
        RecordParseResult records;
        std::uint8_t ci = 0;                           // the CI field of the telegram
        std::size_t firstRecord = 0;                   // index in the frame of the first record byte; the parse's
                                                       // stopIndex counts from here
        std::optional<std::uint8_t> applicationError;  // CI 70: the error code (0 when none is sent)
        // The security mode of the configuration word when it names a security method (1..15),
        // else 0 (not encrypted). An encrypted telegram
        // gives records only when it was decrypted with the key and passed the checks; `security`
        // then is None, otherwise why not ("no key", "wrong key", "unsupported security layer").
        int securityMode = 0;
        WirelessUnreadable security = WirelessUnreadable::None;
        bool decrypted = false;

        // Index in the frame of the record where the parse ended.
        std::size_t stopOffset() const { return firstRecord + records.stopIndex; }
    };

    explicit WiredTelegramDecoder(std::string decimalSeparator = ".");

    // The checks an answer must pass before it is decoded, in this order: its length, start
    // bytes, equal L fields that match the length (L = length - 6), stop byte, checksum, and a CI
    // field the decoder reads, with its header complete.
    static LongFrameCheck checkLongFrame(std::span<const std::uint8_t> frame);
    // The check in words, e.g. "checksum mismatch".
    static std::string_view checkText(LongFrameCheck check);
    // Why `frame` fails the checks, with the bytes concerned, e.g. "checksum mismatch (the frame
    // says 19, its bytes sum to 18)"; "valid long frame" when it passes.
    static std::string checkMessage(std::span<const std::uint8_t> frame);

    // The meter described by the header of a valid long frame; no records. A telegram without
    // identification (CI 70, 78, 7A) gives the primary address only.
    static TSlave_MBus readHeader(std::span<const std::uint8_t> frame);

    // Decodes one telegram. With `position` -1 (or outside the list) a new meter is made from
    // the header and appended to `slaves`; otherwise the records go to the meter at `position`.
    // Returns nothing, and changes nothing, when the frame fails the long-frame checks.
    // A telegram whose configuration word names a security method (modes 1..15) is not read as
    // records: with `key` it is decrypted (mode 5 with the long header; mode 7 with the long header
    // behind an authentication and fragmentation layer, CI 90) and shown only when it
    // passes the same checks as a wireless telegram; otherwise it has no records and the result
    // says why.
    std::optional<Result> decode(std::span<const std::uint8_t> frame, std::vector<TSlave_MBus>& slaves,
                                 int position = -1, const Aes128::Key* key = nullptr);

private:
    // An encrypted telegram: the data after the transport layer's CI (header first, its length
    // counting mode 7's configuration extension), the
    // authentication and fragmentation layer before it if any, the bytes its MAC covers (from the
    // transport layer's CI to the checksum) and the whole frame (where the MAC lies).
    struct Encrypted {
        std::span<const std::uint8_t> data;
        std::size_t headerLength = 0;
        std::uint16_t configuration = 0;
        const WirelessTelegramLayout::Afl* afl = nullptr;
        std::span<const std::uint8_t> macCovered;
        std::span<const std::uint8_t> frame;
    };
    // Decrypts and reads the records of an encrypted telegram into `list`; returns why not.
    WirelessUnreadable decodeEncrypted(const Encrypted& telegram, const Aes128::Key& key,
                                       std::vector<TVariable_MBus>& list, RecordParseResult& records);

    RecordParser m_parser;
    std::vector<std::uint8_t> m_plain;      // the records of an encrypted telegram, decrypted
    std::vector<TVariable_MBus> m_records;  // their records, kept only when they pass the checks
    std::vector<std::uint8_t> m_macInput;   // the bytes a mode 7 MAC covers
};

}  // namespace cardenor::scan
