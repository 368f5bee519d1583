#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace cardenor::scan {

// The CRCs of a wireless M-Bus frame as sent on air (EN 13757-4), which many tools log with the
// frame. The converter forwards frames without them; a telegram typed in may carry them.
//
// Frame format A: a CRC after the first 10 bytes (L, C, manufacturer, address) and after every
// 16 bytes after them (the last block shorter); the L field does not count the CRCs.
// Frame format B: one CRC after the first 126 bytes when the frame is longer than 128 bytes,
// and one at its end; the L field counts them.
// Each CRC is the CRC-16 of EN 13757-4 (polynomial 3D65, complemented, high byte first) of its
// block: in format A the bytes since the previous CRC, in format B the second block's CRC covers
// the first block as well.
class WirelessFrameFormat {
public:
    enum class Format : std::uint8_t {
        None,  // no CRC: the frame as the converter forwards it
        A,
        B,
    };

    struct Frame {
        Format format = Format::None;
        // The first block (1-based) whose CRC does not match; 0 when all do. Only format A
        // telegrams are taken with a wrong CRC: a length of L + 1 with a wrong format-B CRC is a
        // frame without CRC.
        std::size_t badBlock = 0;
        std::vector<std::uint8_t> bytes;  // the frame without its CRCs, the L field corrected
    };

    static std::uint16_t crc(std::span<const std::uint8_t> bytes);

    // The length of a frame format A telegram with its CRCs for this L field (0 below L 9).
    static std::size_t lengthWithCrcA(std::uint8_t lField);

    // What the bytes (the L field first, nothing after the frame) hold: a format A telegram when
    // its length is the one its L field gives with the CRCs; a format B telegram when the length
    // is L + 1 and its CRCs match; a frame without CRC when the length is L + 1 otherwise.
    // Nothing for any other length.
    static std::optional<Frame> recognise(std::span<const std::uint8_t> bytes);

    // "none", "A", "B".
    static std::string_view name(Format format);
};

}  // namespace cardenor::scan
