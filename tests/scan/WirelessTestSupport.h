#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ScanTestSupport.h"
#include "mbusprotocol/Aes128.h"
#include "mbusprotocol/WirelessAddress.h"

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

inline std::string hexText(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    for (const auto b : bytes) {
        out += "0123456789ABCDEF"[b >> 4];
        out += "0123456789ABCDEF"[b & 0x0F];
    }
    return out;
}

// The keys published with the examples in tests/data/wireless.
const Aes128::Key kAnnexN21Key = keyOf("0102030405060708090A0B0C0D0E0F11");
const Aes128::Key kCountingKey = keyOf("000102030405060708090A0B0C0D0E0F");

// The records of the OMS gas meter example: volume 28504.27 m3 (8-digit BCD, VIF 14), date-time
// 31/05/08 23:50 (type F), error flags 0000 (VIF FD 17).
const std::vector<std::uint8_t> kGasRecords = hexBytes("0C 14 27 04 85 02 04 6D 32 37 1F 15 02 FD 17 00 00");

// The gas meter of the examples: ELS 12345678, version 33, device type 03 (gas).
constexpr WirelessAddress kGasMeter{0x1593, 0x12345678, 0x33, 0x03};

}  // namespace cardenor::scan::test
