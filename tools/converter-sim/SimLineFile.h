#pragma once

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
//     ]
//   }
//
// Unknown keys are errors, so a misspelt option never goes unnoticed.
struct SimLineParse {
    std::optional<SimLine> line;
    std::string error;  // where and what, when `line` is empty
};

SimLineParse parseSimLine(std::string_view json);
SimLineParse loadSimLine(const std::filesystem::path& path);

}  // namespace cardenor::sim
