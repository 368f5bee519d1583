#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace cardenor {

// The wireless M-Bus radio modes the user chooses (Set Communication, Scan & Decode, listen),
// in the order of their lists, with what each means to the converter and its radio modules.
struct RadioMode {
    std::string_view name;     // the list entry: "S", "T", "N1", "N2", "C"
    int code;                  // the mode code of the parameter block and of Telit register 400
    bool narrowBand;           // N1, N2: the Telit set-up leaves registers 421, 442 and 454 alone
    std::uint8_t radioCrafts;  // the RadioCrafts mode register value
};

inline constexpr std::array<RadioMode, 5> kRadioModes = {{
    {"S", 1, false, 0x03},
    {"T", 5, false, 0x01},
    {"N1", 15, true, 0x11},
    {"N2", 17, true, 0x10},
    {"C", 11, false, 0x0A},
}};

// The mode of a list position; the first ("S") for a position outside the list.
const RadioMode& radioModeAt(int position);
// The mode with this code, if any.
std::optional<RadioMode> radioModeOfCode(int code);

}  // namespace cardenor
