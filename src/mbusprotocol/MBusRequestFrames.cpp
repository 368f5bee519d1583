#include "mbusprotocol/MBusRequestFrames.h"

#include <numeric>

namespace cardenor::scan::mbus {

namespace {

std::uint8_t byteSum(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

void buildShort(std::vector<std::uint8_t>& out, std::uint8_t c, std::uint8_t address) {
    out.assign({0x10, c, address, static_cast<std::uint8_t>(c + address), 0x16});
}

// 68 L L 68, the user data (C field first), CS 16.
void buildLong(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> userData) {
    const auto length = static_cast<std::uint8_t>(userData.size());
    out.assign({0x68, length, length, 0x68});
    out.insert(out.end(), userData.begin(), userData.end());
    out.push_back(byteSum(userData));
    out.push_back(0x16);
}

std::uint8_t digitPair(int high, int low) {
    const auto nibble = [](int digit) { return static_cast<std::uint8_t>(digit < 0 ? 0x0F : digit & 0x0F); };
    return static_cast<std::uint8_t>(nibble(high) << 4 | nibble(low));
}

}  // namespace

void buildSndNke(std::vector<std::uint8_t>& out, std::uint8_t address) { buildShort(out, kCSndNke, address); }

void buildReqUd2(std::vector<std::uint8_t>& out, std::uint8_t c, std::uint8_t address) { buildShort(out, c, address); }

void buildApplicationReset(std::vector<std::uint8_t>& out, std::uint8_t c, std::uint8_t address, int resetByte) {
    if (resetByte < 0) {
        const std::uint8_t data[] = {c, address, kCiApplicationReset};
        buildLong(out, data);
    } else {
        const std::uint8_t data[] = {c, address, kCiApplicationReset, static_cast<std::uint8_t>(resetByte)};
        buildLong(out, data);
    }
}

void buildSelection(std::vector<std::uint8_t>& out, std::uint8_t c, const std::array<int, 8>& digits) {
    // The identification number travels least significant byte first.
    const std::uint8_t data[] = {c,
                                 kAddressSelected,
                                 kCiSelection,
                                 digitPair(digits[6], digits[7]),
                                 digitPair(digits[4], digits[5]),
                                 digitPair(digits[2], digits[3]),
                                 digitPair(digits[0], digits[1]),
                                 0xFF,
                                 0xFF,
                                 0xFF,
                                 0xFF};
    buildLong(out, data);
}

std::uint8_t sndUdCField(bool fixCField, int fixCFieldValue) {
    return fixCField && fixCFieldValue == 0 ? kCSndUdFixed5x : kCSndUd;
}

std::uint8_t reqUd2CField(bool fixCField, int fixCFieldValue, int framesRead) {
    if (fixCField) return fixCFieldValue == 1 ? kCReqUd2Fcb : kCReqUd2;
    return framesRead % 2 == 0 ? kCReqUd2Fcb : kCReqUd2;
}

bool isAck(std::span<const std::uint8_t> answer) { return answer.size() == 1 && answer[0] == kAck; }

}  // namespace cardenor::scan::mbus
