#include "scan/WirelessFrameFormat.h"

namespace cardenor::scan {

namespace {

constexpr std::uint16_t kPolynomial = 0x3D65;
constexpr std::size_t kFirstBlock = 10;  // L, C, manufacturer (2), address (6)
constexpr std::size_t kBlockA = 16;
constexpr std::size_t kSecondBlockEndB = 126;  // format B: the second block's CRC sits at 126..127
constexpr std::size_t kCrcSize = 2;
constexpr std::size_t kShortestB = kFirstBlock + 1 + kCrcSize;  // the link layer, a CI, the CRC

bool crcAt(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t to) {
    const std::uint16_t crc = WirelessFrameFormat::crc(bytes.subspan(from, to - from));
    return bytes[to] == (crc >> 8) && bytes[to + 1] == (crc & 0xFF);
}

WirelessFrameFormat::Frame formatA(std::span<const std::uint8_t> bytes) {
    WirelessFrameFormat::Frame frame;
    frame.format = WirelessFrameFormat::Format::A;
    frame.bytes.reserve(bytes.size());
    std::size_t block = 0;
    std::size_t from = 0;
    while (from < bytes.size()) {
        ++block;
        const std::size_t size = block == 1 ? kFirstBlock : std::min(kBlockA, bytes.size() - from - kCrcSize);
        if (frame.badBlock == 0 && !crcAt(bytes, from, from + size)) frame.badBlock = block;
        frame.bytes.insert(frame.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(from),
                           bytes.begin() + static_cast<std::ptrdiff_t>(from + size));
        from += size + kCrcSize;
    }
    return frame;
}

std::optional<WirelessFrameFormat::Frame> formatB(std::span<const std::uint8_t> bytes) {
    const std::size_t size = bytes.size();
    if (size < kShortestB) return std::nullopt;
    WirelessFrameFormat::Frame frame;
    frame.format = WirelessFrameFormat::Format::B;
    if (size <= kSecondBlockEndB + kCrcSize) {
        if (!crcAt(bytes, 0, size - kCrcSize)) return std::nullopt;
        frame.bytes.assign(bytes.begin(), bytes.end() - kCrcSize);
    } else {
        const std::size_t third = kSecondBlockEndB + kCrcSize;
        if (size < third + 1 + kCrcSize) return std::nullopt;
        if (!crcAt(bytes, 0, kSecondBlockEndB) || !crcAt(bytes, third, size - kCrcSize)) return std::nullopt;
        frame.bytes.assign(bytes.begin(), bytes.begin() + kSecondBlockEndB);
        frame.bytes.insert(frame.bytes.end(), bytes.begin() + third, bytes.end() - kCrcSize);
    }
    frame.bytes[0] = static_cast<std::uint8_t>(frame.bytes.size() - 1);
    return frame;
}

}  // namespace

std::uint16_t WirelessFrameFormat::crc(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0;
    for (const std::uint8_t b : bytes) {
        crc ^= static_cast<std::uint16_t>(b << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ kPolynomial : crc << 1);
        }
    }
    return static_cast<std::uint16_t>(~crc);
}

std::size_t WirelessFrameFormat::lengthWithCrcA(std::uint8_t lField) {
    if (lField < kFirstBlock - 1) return 0;
    const std::size_t after = lField - (kFirstBlock - 1);  // bytes after the first block
    const std::size_t blocks = 1 + (after + kBlockA - 1) / kBlockA;
    return 1 + lField + kCrcSize * blocks;
}

std::optional<WirelessFrameFormat::Frame> WirelessFrameFormat::recognise(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    const std::uint8_t lField = bytes[0];
    if (bytes.size() == lengthWithCrcA(lField)) return formatA(bytes);
    if (bytes.size() != static_cast<std::size_t>(lField) + 1) return std::nullopt;
    if (auto b = formatB(bytes)) return b;
    return Frame{Format::None, 0, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

std::string_view WirelessFrameFormat::name(Format format) {
    switch (format) {
        case Format::A:
            return "A";
        case Format::B:
            return "B";
        case Format::None:
            break;
    }
    return "none";
}

}  // namespace cardenor::scan
