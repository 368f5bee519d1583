#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "converter-sim/SimLine.h"

namespace cardenor::sim {

// A simulated M-Bus line described in JSON:
//
//   {
//     "noAnswer": "no-slave",              // optional: "no-slave" (default) or "nothing"
//     "meters": [
//       {
//         "name": "Heat meter",            // optional
//         "primary": 5,                    // optional, 0..250
//         "id": "12345678",                // optional, 8 digits; default: the first telegram's
//         "answers": "all",                // optional: "all", "ack-only" or "none"
//         "noAnswer": "nothing",           // optional, overrides the line's for this meter
//         "telegrams": ["68 1F 1F 68 ..."] // one or more long frames in hexadecimal
//       }
//     ],
//     "radio": {                           // optional: the radio side of a wireless converter
//       "module": "telit",                 // "telit" (default) or "radiocrafts"
//       "rate": 2,                         // telegrams per second while the module receives
//       "meters": [
//         {
//           "name": "Water meter",         // optional
//           "manufacturer": "ABC",         // three letters
//           "id": "12345678",              // 8 hexadecimal digits, as printed on the meter
//           "version": 1, "deviceType": 7,
//           "security": "mode5",           // "plain" (default), "mode5" or "mode7"
//           "key": "00112233...",          // 32 hexadecimal digits; not for "plain"
//           "records": "04 13 ...",        // the data records, unencrypted
//           "signal": 80                   // optional: the module's signal byte (default 80)
//         }
//       ]
//     }
//   }
//
// Unknown keys are errors, so a misspelt option never goes unnoticed.
struct SimLineParse {
    std::optional<SimLine> line;
    std::string error;  // where and what, when `line` is empty
};

// The largest line file read: far more than any line of 250 meters needs.
inline constexpr std::uintmax_t kMaxLineFileBytes = 4u << 20;

SimLineParse parseSimLine(std::string_view json);
// Reads a regular file of at most kMaxLineFileBytes; a FIFO, a device or a larger file is refused
// without reading it.
SimLineParse loadSimLine(const std::filesystem::path& path);

}  // namespace cardenor::sim
