#pragma once

#include <cstdint>

#include "network/NetworkCodeTables.h"

namespace cardenor {

// A range of the network editor's entry checks: the values the editor stores, and the message
// it shows for a value outside.
struct ValueRange {
    std::int64_t lo;
    std::int64_t hi;
    int message;

    constexpr bool contains(std::int64_t value) const { return value >= lo && value <= hi; }
};

// The ranges of the node and variable pages. The editor checks them on entry; the update
// checks a document written elsewhere against the same ranges before it is compiled.
namespace ranges {

inline constexpr ValueRange kModbusRegister{1, 59999, 219};
inline constexpr ValueRange kModbusScale{0, 59999, 220};
inline constexpr ValueRange kStorageNumber{0, 0xFFFFFFFFLL, 222};
inline constexpr ValueRange kTariff{0, 0xFFFFF, 223};
inline constexpr ValueRange kVariableLength{0, 191, 224};   // "Variable Length" values only
inline constexpr ValueRange kTimePointBase{1, 59995, 225};  // six registers from the base
inline constexpr ValueRange kPosition{1, 512, 228};
inline constexpr ValueRange kPrimaryAddress{0, 255, 229};
inline constexpr ValueRange kSecondaryAddress{0, 99999999, 230};
inline constexpr ValueRange kNodeState{0, 59999, 231};
inline constexpr ValueRange kIdentNumber{0, 59999, 232};
inline constexpr ValueRange kManufacturerData{0, 59999, 234};
inline constexpr ValueRange kMsdLength{1, 241, 237};
inline constexpr ValueRange kMsdOffset{0, 240, 238};
inline constexpr std::int64_t kMsdLengthPlusOffset = 241;  // message 239
inline constexpr ValueRange kManufacturerId{0, 0xFFFF, 322};
inline constexpr ValueRange kVersion{0, 255, 324};
inline constexpr ValueRange kDeviceType{0, 255, 325};
inline constexpr ValueRange kKeyByte{0, 255, 326};  // message 326 + the byte's index (0 to 15)
inline constexpr ValueRange kRssi{0, 59999, 367};
inline constexpr ValueRange kWirelessAccessNumber{0, 59999, 380};
inline constexpr ValueRange kWiredAccessNumber{0, 59999, 384};
// "Cut After" is a choice of the node page: its entries "1" to "250" are stored as 0 to 249.
inline constexpr ValueRange kCutAfter{0, codes::kCutAfterEntries - 1, 764};

}  // namespace ranges

}  // namespace cardenor
