#include "base/RadioModes.h"

namespace cardenor {

const RadioMode& radioModeAt(int position) {
    if (position < 0 || static_cast<std::size_t>(position) >= kRadioModes.size()) return kRadioModes[0];
    return kRadioModes[static_cast<std::size_t>(position)];
}

std::optional<RadioMode> radioModeOfCode(int code) {
    for (const RadioMode& mode : kRadioModes) {
        if (mode.code == code) return mode;
    }
    return std::nullopt;
}

}  // namespace cardenor
