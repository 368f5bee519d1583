#include "scanui/TelegramHexText.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace cardenor::scanui {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::size_t kBytesPerLine = 16;

void appendBytes(std::string& out, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ' ';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0F];
    }
}

void appendOffset(std::string& out, std::size_t offset) {
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(offset >> shift) & 0x0F];
    out += "  ";
}

// Bytes outside any record, 16 to a line.
void appendLoose(std::string& out, std::span<const std::uint8_t> bytes, std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to; at += kBytesPerLine) {
        appendOffset(out, at);
        appendBytes(out, bytes.subspan(at, std::min(kBytesPerLine, to - at)));
        out += '\n';
    }
}

}  // namespace

std::string telegramHexText(const scan::ReceivedTelegram& telegram) {
    const std::span<const std::uint8_t> bytes(telegram.bytes);
    std::string out;
    out.reserve(bytes.size() * 7 + telegram.records.size() * 48);
    appendBytes(out, bytes);
    out += '\n';
    std::size_t at = 0;
    for (const auto& record : telegram.records) {
        // Records lie inside the bytes, in order and apart; one that does not is left unmarked.
        if (record.offset < at || record.offset > bytes.size() || record.length > bytes.size() - record.offset)
            continue;
        appendLoose(out, bytes, at, record.offset);
        appendOffset(out, record.offset);
        out += '[';
        appendBytes(out, bytes.subspan(record.offset, record.length));
        out += "]  ";
        out += record.label;
        out += '\n';
        at = record.offset + record.length;
    }
    appendLoose(out, bytes, at, bytes.size());
    return out;
}

}  // namespace cardenor::scanui
