#include "scan/WiredTelegramDecoder.h"

#include <array>
#include <charconv>

#include "scan/Trova_Man.h"

namespace cardenor::scan {

namespace {

constexpr std::size_t kMinimumLength = 22;
constexpr std::size_t kFirstRecord = 19;

constexpr std::array<std::string_view, 6> kCheckTexts{
    "valid long frame",
    "too short for a long frame (22 bytes at least)",
    "not a long frame (bytes 0 and 3 must be 68)",
    "the two length fields differ",
    "the last byte is not the stop byte 16",
    "checksum mismatch",
};

}  // namespace

WiredTelegramDecoder::WiredTelegramDecoder(std::string decimalSeparator)
    : m_parser(mtWired, std::move(decimalSeparator)) {}

LongFrameCheck WiredTelegramDecoder::checkLongFrame(std::span<const std::uint8_t> frame) {
    const std::size_t n = frame.size();
    if (n < kMinimumLength) return LongFrameCheck::TooShort;
    if (frame[0] != 0x68 || frame[3] != 0x68) return LongFrameCheck::BadStart;
    if (frame[1] != frame[2]) return LongFrameCheck::BadLength;
    if (frame[n - 1] != 0x16) return LongFrameCheck::BadStop;
    std::uint8_t sum = 0;
    for (std::size_t i = 4; i <= n - 3; ++i) sum = static_cast<std::uint8_t>(sum + frame[i]);
    if (frame[n - 2] != sum) return LongFrameCheck::BadChecksum;
    return LongFrameCheck::Valid;
}

std::string_view WiredTelegramDecoder::checkText(LongFrameCheck check) {
    return kCheckTexts[static_cast<std::size_t>(check)];
}

TSlave_MBus WiredTelegramDecoder::readHeader(std::span<const std::uint8_t> frame) {
    TSlave_MBus slave;
    if (frame.size() < kFirstRecord) return slave;
    slave.Primary_Addresss = frame[5];
    const std::uint32_t id = static_cast<std::uint32_t>(frame[7]) | static_cast<std::uint32_t>(frame[8]) << 8 |
                             static_cast<std::uint32_t>(frame[9]) << 16 | static_cast<std::uint32_t>(frame[10]) << 24;
    char buffer[9];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, id, 16).ptr;
    std::string text(buffer, end);
    for (char& c : text) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    if (text.size() < 2) text.insert(0, 2 - text.size(), '0');
    slave.Secondary_Addresss = std::move(text);
    slave.Manufacture = frame[11] | frame[12] << 8;
    slave.Version = frame[13];
    slave.Medium = frame[14];
    slave.descManufacture = Trova_Man(slave.Manufacture);
    return slave;
}

std::optional<WiredTelegramDecoder::Result> WiredTelegramDecoder::decode(std::span<const std::uint8_t> frame,
                                                                         std::vector<TSlave_MBus>& slaves,
                                                                         int position) {
    if (checkLongFrame(frame) != LongFrameCheck::Valid) return std::nullopt;
    Result result;
    if (position < 0 || static_cast<std::size_t>(position) >= slaves.size()) {
        slaves.push_back(readHeader(frame));
        position = static_cast<int>(slaves.size() - 1);
    }
    result.position = position;
    // Records run from the byte after the fixed header up to the byte before the checksum.
    const auto records = frame.subspan(kFirstRecord, frame.size() - 2 - kFirstRecord);
    result.records = m_parser.parse(records, slaves[static_cast<std::size_t>(position)].List_Var);
    return result;
}

}  // namespace cardenor::scan
