#pragma once

#include <optional>
#include <ostream>

namespace cardenor::ui {

// The configurator's own command-line options, answered before any window exists (so they work
// without a display): --help (-h) and --version. Returns the exit status when one of them was
// given (the text is on `out`), nothing when the windows should start. Every other argument is
// left to Qt (-platform, -style, ...).
std::optional<int> answerProgramOptions(int argc, char** argv, int deviceType, std::ostream& out);

}  // namespace cardenor::ui
