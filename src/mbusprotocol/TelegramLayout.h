#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mbusprotocol/ByteOrder.h"

namespace cardenor::scan {

// What follows the CI field of a meter's response.
enum class TelegramKind : std::uint8_t {
    VariableData,      // a header (long, short or none), then data records
    FixedData,         // the fixed data structure: identification, status, units, two counters
    ApplicationError,  // an application error code, no data
};

// The layout of a response as its CI field announces it (EN 13757-3).
struct TelegramLayout {
    std::uint8_t ci;
    TelegramKind kind;
    std::size_t headerLength;  // bytes after the CI field before the first record; the whole
                               // structure for fixed data
    ByteOrder order;           // of multi-byte values
    bool identification;       // the header carries identification, manufacturer, version, medium
    std::string_view text;     // what the CI field says, for the user

    // The layout of a CI field; nullptr for a CI field that is not a meter response this decoder
    // reads (a master's request such as 51, a wireless or network layer CI, a reserved value).
    static const TelegramLayout* find(std::uint8_t ci);
};

}  // namespace cardenor::scan
