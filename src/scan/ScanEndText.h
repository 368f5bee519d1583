#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "scan/ScanTypes.h"

namespace cardenor {
class MessageTable;
}

namespace cardenor::scan {

// What the user is told when the converter stopped answering in the middle of a wired scan:
// what last got an answer (a primary address, or a selection mask of the secondary search) and
// that the meters found so far are kept.
std::string converterLostText(const MessageTable& m, TScanType type, std::string_view lastAnswered,
                              std::size_t metersFound);

}  // namespace cardenor::scan
