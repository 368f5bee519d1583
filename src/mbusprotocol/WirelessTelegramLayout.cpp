#include "mbusprotocol/WirelessTelegramLayout.h"

#include "mbusprotocol/TelegramLayout.h"
#include "mbusprotocol/TelegramSecurity.h"

namespace cardenor::scan {

namespace {

constexpr std::uint8_t kCiLongHeader = 0x72;
constexpr std::uint8_t kCiNoHeader = 0x78;
constexpr std::uint8_t kCiShortHeader = 0x7A;
constexpr std::uint8_t kCiShortEll = 0x8C;
constexpr std::uint8_t kCiSessionEll = 0x8D;
constexpr std::uint8_t kCiAfl = 0x90;

constexpr std::size_t kLinkLayerEnd = 11;   // L, C, 8 address bytes, CI
constexpr std::size_t kShortEllSize = 3;    // CI, communication control, access number
constexpr std::size_t kSessionEllSize = 9;  // ... session number (4), payload CRC (2)

// The authentication types with a known MAC length (bits 0..3 of the message control byte).
constexpr std::size_t kUnknownMac = 255;
constexpr std::size_t kMacLengths[16] = {0,           kUnknownMac, kUnknownMac, 2,           4,           8,
                                         12,          16,          12,          kUnknownMac, kUnknownMac, kUnknownMac,
                                         kUnknownMac, kUnknownMac, kUnknownMac, kUnknownMac};

// Little-endian reads; the caller has checked the bounds.
std::uint16_t le16(std::span<const std::uint8_t> f, std::size_t p) {
    return static_cast<std::uint16_t>(f[p] | f[p + 1] << 8);
}
std::uint32_t le32(std::span<const std::uint8_t> f, std::size_t p) {
    return static_cast<std::uint32_t>(f[p]) | static_cast<std::uint32_t>(f[p + 1]) << 8 |
           static_cast<std::uint32_t>(f[p + 2]) << 16 | static_cast<std::uint32_t>(f[p + 3]) << 24;
}

// Identification, manufacturer, version, device type: the order of a long header.
WirelessAddress longHeaderAddress(std::span<const std::uint8_t> f, std::size_t p) {
    return {le16(f, p + 4), le32(f, p), f[p + 6], f[p + 7]};
}

class Reader {
public:
    Reader(std::span<const std::uint8_t> frame, WirelessTelegramLayout& layout) : m_frame(frame), m_layout(layout) {}

    // Follows the layers from the CI at byte 10.
    void read() {
        WirelessTelegramLayout& l = m_layout;
        l.frameEnd = m_frame.size();
        if (m_frame.size() < kLinkLayerEnd) return fail(WirelessUnreadable::TooShort);
        l.hasLinkLayer = true;
        l.cField = m_frame[1];
        l.link = {le16(m_frame, 2), le32(m_frame, 4), m_frame[8], m_frame[9]};
        l.meter = l.link;
        l.ci = m_frame[10];
        switch (l.ci) {
            case kCiShortHeader:
            case kCiNoHeader:
            case kCiShortEll:
            case kCiSessionEll:
                l.application = l.link;
                l.hasApplicationAddress = true;
                break;
            default:
                // Any other CI carries the meter's address after it (as a long header does).
                if (!fits(kLinkLayerEnd, 8)) return fail(WirelessUnreadable::TooShort);
                l.application = longHeaderAddress(m_frame, kLinkLayerEnd);
                l.hasApplicationAddress = true;
                break;
        }
        switch (l.ci) {
            case kCiShortEll:
                l.ell = WirelessTelegramLayout::Ell::Short;
                return readInner(10 + kShortEllSize);
            case kCiSessionEll:
                l.ell = WirelessTelegramLayout::Ell::Session;
                return readInner(10 + kSessionEllSize);
            case kCiShortHeader:
            case kCiLongHeader:
            case kCiNoHeader:
                return readTransport(10);
            default:
                return fail(WirelessUnreadable::UnknownCI);
        }
    }

    // Reads the AFL at `p`; returns the position of the CI after it.
    std::optional<std::size_t> readAfl(std::size_t p) {
        if (!fits(p, 2)) return fail(WirelessUnreadable::TooShort), std::nullopt;
        WirelessTelegramLayout::Afl afl;
        afl.position = p;
        afl.length = m_frame[p + 1];
        const std::size_t end = p + 2 + afl.length;
        if (afl.length < 2 || !fits(p + 2, afl.length)) return fail(WirelessUnreadable::TooShort), std::nullopt;
        std::size_t cursor = p + 2;
        const auto take = [&](std::size_t count) -> std::optional<std::size_t> {
            if (count > end - cursor) return std::nullopt;
            const std::size_t at = cursor;
            cursor += count;
            return at;
        };
        afl.fragmentControl = le16(m_frame, *take(2));
        const std::uint16_t fcl = afl.fragmentControl;
        bool complete = true;
        if (fcl & 0x2000) {
            if (const auto at = take(1))
                afl.messageControl = m_frame[*at];
            else
                complete = false;
        }
        if (complete && (fcl & 0x0200)) {
            if (const auto at = take(2))
                afl.keyInformation = le16(m_frame, *at);
            else
                complete = false;
        }
        if (complete && (fcl & 0x0800)) {
            if (const auto at = take(4))
                afl.messageCounter = le32(m_frame, *at);
            else
                complete = false;
        }
        if (complete && (fcl & 0x0400)) {
            const std::size_t length = afl.messageControl ? kMacLengths[afl.authenticationType()] : kUnknownMac;
            if (length == kUnknownMac) {
                // The fields after the MAC cannot be placed; the next CI still follows the AFLL.
                afl.macLengthKnown = false;
            } else if (const auto at = take(length)) {
                afl.macPosition = *at;
                afl.macLength = length;
            } else {
                complete = false;
            }
        }
        if (complete && afl.macLengthKnown && (fcl & 0x1000)) {
            if (const auto at = take(2))
                afl.messageLength = le16(m_frame, *at);
            else
                complete = false;
        }
        if (!complete) return fail(WirelessUnreadable::TooShort), std::nullopt;
        m_layout.afl = afl;
        return end;
    }

private:
    bool fits(std::size_t position, std::size_t count) const {
        return position <= m_frame.size() && count <= m_frame.size() - position;
    }
    void fail(WirelessUnreadable problem) { m_layout.problem = problem; }

    // The layer behind an extended link layer: the AFL or the transport layer.
    void readInner(std::size_t p) {
        if (!fits(p, 1)) return fail(WirelessUnreadable::TooShort);
        if (m_frame[p] == kCiAfl) {
            const auto next = readAfl(p);
            if (!next) return;
            if (!fits(*next, 1)) return fail(WirelessUnreadable::TooShort);
            if (m_frame[*next] != kCiShortHeader && m_frame[*next] != kCiLongHeader) {
                return fail(WirelessUnreadable::UnknownCI);
            }
            return readTransport(*next);
        }
        switch (m_frame[p]) {
            case kCiShortHeader:
            case kCiLongHeader:
            case kCiNoHeader:
                return readTransport(p);
            default:
                return fail(WirelessUnreadable::UnknownCI);
        }
    }

    void readTransport(std::size_t p) {
        WirelessTelegramLayout& l = m_layout;
        l.tplPosition = p;
        l.tplCi = m_frame[p];
        std::size_t cursor = p + 1;
        // The transport header's size and whether it carries the meter's address: the table the
        // wired decoder reads too.
        const TelegramLayout& header = *TelegramLayout::find(l.tplCi);
        if (header.headerLength == 0) {
            l.header = WirelessTelegramLayout::Header::None;
        } else {
            const bool isLong = header.identification;
            if (!fits(cursor, header.headerLength)) return fail(WirelessUnreadable::TooShort);
            if (isLong) {
                l.header = WirelessTelegramLayout::Header::Long;
                l.meter = longHeaderAddress(m_frame, cursor);
                cursor += 8;
            } else {
                l.header = WirelessTelegramLayout::Header::Short;
            }
            l.accessNumber = m_frame[cursor];
            l.status = m_frame[cursor + 1];
            l.configuration = le16(m_frame, cursor + 2);
            cursor += 4;
            if (const std::size_t extension = TelegramSecurity::configurationExtensionLength(l.configuration)) {
                if (!fits(cursor, extension)) return fail(WirelessUnreadable::TooShort);
                l.configurationExtension = m_frame[cursor];
                cursor += extension;
            }
        }
        l.dataStart = cursor;
    }

    std::span<const std::uint8_t> m_frame;
    WirelessTelegramLayout& m_layout;
};

}  // namespace

WirelessTelegramLayout WirelessTelegramLayout::read(std::span<const std::uint8_t> frame) {
    WirelessTelegramLayout layout;
    Reader(frame, layout).read();
    return layout;
}

std::optional<WirelessTelegramLayout::Afl> WirelessTelegramLayout::readAfl(std::span<const std::uint8_t> bytes,
                                                                           std::size_t position) {
    WirelessTelegramLayout layout;
    if (!Reader(bytes, layout).readAfl(position)) return std::nullopt;
    return layout.afl;
}

}  // namespace cardenor::scan
