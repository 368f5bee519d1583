#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace cardenor::scan {

// The EN 13757-2 request frames of a wired scan. Each builder replaces the contents of `out`, so
// one request buffer serves the whole scan. CS is the byte sum from the C field to the byte before it.
namespace mbus {

inline constexpr std::uint8_t kAck = 0xE5;
inline constexpr std::uint8_t kAddressSelected = 253;   // the meter chosen by secondary address
inline constexpr std::uint8_t kAddressBroadcast = 255;  // every meter, none answers

inline constexpr std::uint8_t kCSndNke = 0x40;
inline constexpr std::uint8_t kCSndUd = 0x73;         // SND_UD with the frame count bit
inline constexpr std::uint8_t kCSndUdFixed5x = 0x53;  // SND_UD, fixed "0x5X"
inline constexpr std::uint8_t kCReqUd2Fcb = 0x7B;     // REQ_UD2, frame count bit set
inline constexpr std::uint8_t kCReqUd2 = 0x5B;        // REQ_UD2, frame count bit clear
inline constexpr std::uint8_t kCiApplicationReset = 0x50;
inline constexpr std::uint8_t kCiSelection = 0x52;

// 10 40 A CS 16
void buildSndNke(std::vector<std::uint8_t>& out, std::uint8_t address);

// 10 C A CS 16
void buildReqUd2(std::vector<std::uint8_t>& out, std::uint8_t c, std::uint8_t address);

// 68 03 03 68 C A 50 CS 16, or with a reset byte (0..255): 68 04 04 68 C A 50 B CS 16. A
// `resetByte` of -1 sends none.
void buildApplicationReset(std::vector<std::uint8_t>& out, std::uint8_t c, std::uint8_t address, int resetByte);

// 68 0B 0B 68 C FD 52 I0 I1 I2 I3 FF FF FF FF CS 16: the eight identification digits, most
// significant first, each 0..9 or -1 for the wildcard nibble F; manufacturer, version and medium
// are always wildcards.
void buildSelection(std::vector<std::uint8_t>& out, std::uint8_t c, const std::array<int, 8>& digits);

// The C field of the application reset and the selection: 73, or 53 with the fixed "0x5X" field.
std::uint8_t sndUdCField(bool fixCField, int fixCFieldValue);

// The C field of REQ_UD2: fixed 7B ("0x7X") or 5B ("0x5X"), or alternating with the device's
// telegram count, 7B for the first telegram.
std::uint8_t reqUd2CField(bool fixCField, int fixCFieldValue, int framesRead);

// The answer is one E5 byte.
bool isAck(std::span<const std::uint8_t> answer);

}  // namespace mbus

}  // namespace cardenor::scan
