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

// A wired scan the user stopped or aborted: "Scan stopped at address 159 of 250: 4 meters found"
// (primary; `lastAddress` the last address done, -1 for none) or "Scan stopped during the
// secondary search: 4 meters found".
std::string scanCutText(const MessageTable& m, TScanType type, bool aborted, int lastAddress, std::size_t metersFound);

// How far the secondary search has come, 0 to 1, from the selection mask it sent last: the
// digits fixed from the left ("37FFFFFF" is 0.37 of the way), the wildcards counting as nothing.
double secondarySearchProgress(std::string_view mask);

}  // namespace cardenor::scan
