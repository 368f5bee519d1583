#include "scan/ScanEndText.h"

#include "i18n/MessageTable.h"
#include "scan/WiredScanMachine.h"

namespace cardenor::scan {

namespace {

constexpr int kLostStart = 620;
constexpr int kLostRequests = 621;
constexpr int kAddress = 622;
constexpr int kSelection = 623;
constexpr int kNothing = 624;
constexpr int kKept = 625;
constexpr int kLastAnswer = 626;

}  // namespace

std::string converterLostText(const MessageTable& m, TScanType type, std::string_view lastAnswered,
                              std::size_t metersFound) {
    std::string text = m[kLostStart] + std::to_string(WiredScanMachine::kConverterLostAfter) + m[kLostRequests];
    if (lastAnswered.empty()) {
        text += m[kNothing];
    } else {
        text += m[kLastAnswer] + m[type == saPrimaryAddress ? kAddress : kSelection] + std::string(lastAnswered) + ".";
    }
    return text + m[kKept] + std::to_string(metersFound);
}

}  // namespace cardenor::scan
