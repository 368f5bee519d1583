#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ScanTestSupport.h"
#include "mbusprotocol/Aes128.h"
#include "mbusprotocol/WirelessAddress.h"
#include "mbusprotocol/WirelessTelegramBuilder.h"

namespace cardenor::scan::test {

inline Aes128::Key keyOf(std::string_view hex) {
    const auto bytes = hexBytes(hex);
    if (bytes.size() != 16) throw std::invalid_argument("a key has 16 bytes");
    Aes128::Key key{};
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}

// A published telegram of tests/data/wireless as bytes.
inline std::vector<std::uint8_t> wirelessFrame(std::string_view name) {
    return hexBytes(
        readText(std::filesystem::path(CARDENOR_TEST_DATA_DIR) / "wireless" / (std::string(name) + ".hex")));
}

// The CRC-16 of EN 13757-4 written out bit by bit (polynomial 3D65, complemented), for building
// frames with their CRCs independently of the decoder's table.
inline std::uint16_t linkCrc(const std::uint8_t* bytes, std::size_t size) {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool in = ((bytes[i] >> bit) & 1) != 0;
            const bool top = (crc & 0x8000) != 0;
            crc = static_cast<std::uint16_t>(crc << 1);
            if (in != top) crc ^= 0x3D65;
        }
    }
    return static_cast<std::uint16_t>(~crc);
}

inline void appendCrc(std::vector<std::uint8_t>& out, const std::uint8_t* from, std::size_t size) {
    const std::uint16_t crc = linkCrc(from, size);
    out.push_back(static_cast<std::uint8_t>(crc >> 8));
    out.push_back(static_cast<std::uint8_t>(crc & 0xFF));
}

// A frame without CRCs (L first) as sent in frame format A: a CRC after the first 10 bytes and
// after every 16 bytes after them; L unchanged.
inline std::vector<std::uint8_t> withCrcA(const std::vector<std::uint8_t>& frame) {
    std::vector<std::uint8_t> out;
    std::size_t from = 0;
    while (from < frame.size()) {
        const std::size_t size = from == 0 ? 10 : std::min<std::size_t>(16, frame.size() - from);
        out.insert(out.end(), frame.begin() + static_cast<std::ptrdiff_t>(from),
                   frame.begin() + static_cast<std::ptrdiff_t>(from + size));
        appendCrc(out, frame.data() + from, size);
        from += size;
    }
    return out;
}

// The same in frame format B: a CRC after the first 126 bytes when longer, one at the end; L counts them.
inline std::vector<std::uint8_t> withCrcB(const std::vector<std::uint8_t>& frame) {
    std::vector<std::uint8_t> out = frame;
    const bool twoCrcs = frame.size() + 2 > 128;
    out[0] = static_cast<std::uint8_t>(frame.size() - 1 + (twoCrcs ? 4 : 2));
    if (!twoCrcs) {
        appendCrc(out, out.data(), out.size());
        return out;
    }
    std::vector<std::uint8_t> b(out.begin(), out.begin() + 126);
    appendCrc(b, b.data(), b.size());
    const std::size_t third = b.size();
    b.insert(b.end(), out.begin() + 126, out.end());
    appendCrc(b, b.data() + third, b.size() - third);
    return b;
}

// The keys published with the examples in tests/data/wireless.
const Aes128::Key kAnnexN21Key = keyOf("0102030405060708090A0B0C0D0E0F11");
const Aes128::Key kCountingKey = keyOf("000102030405060708090A0B0C0D0E0F");

// The records of the OMS gas meter example: volume 28504.27 m3 (8-digit BCD, VIF 14), date-time
// 31/05/08 23:50 (type F), error flags 0000 (VIF FD 17).
const std::vector<std::uint8_t> kGasRecords = hexBytes("0C 14 27 04 85 02 04 6D 32 37 1F 15 02 FD 17 00 00");

// The gas meter of the examples: ELS 12345678, version 33, device type 03 (gas).
constexpr WirelessAddress kGasMeter{0x1593, 0x12345678, 0x33, 0x03};

// A mode 7 telegram of the gas meter longer than 128 bytes (nine encrypted blocks behind an
// extended link layer): logged in frame format B, its first CRC sits inside the encrypted data.
inline std::vector<std::uint8_t> longMode7Frame() {
    std::vector<std::uint8_t> records;
    for (int i = 0; i < 7; ++i) records.insert(records.end(), kGasRecords.begin(), kGasRecords.end());
    WirelessTelegramBuilder::Mode7Options options;
    options.messageCounter = 0x0AB3;
    return WirelessTelegramBuilder()
        .link(kGasMeter)
        .shortEll(0x20, 5)
        .shortHeader(5)
        .records(records)
        .mode7(kCountingKey, options)
        .frame();
}

}  // namespace cardenor::scan::test
