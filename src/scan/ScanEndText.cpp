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
constexpr int kStopped = 630;
constexpr int kAborted = 631;
constexpr int kAtAddress = 632;
constexpr int kOf = 633;
constexpr int kDuringSecondary = 634;
constexpr int kMetersFound = 635;
constexpr int kBeforeFirst = 636;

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

std::string scanCutText(const MessageTable& m, TScanType type, bool aborted, int lastAddress, std::size_t metersFound) {
    std::string text = m[aborted ? kAborted : kStopped];
    if (type == saSecondaryAddress) {
        text += m[kDuringSecondary];
    } else if (lastAddress < 0) {
        text += m[kBeforeFirst];
    } else {
        text += m[kAtAddress] + std::to_string(lastAddress) + m[kOf] + "250";
    }
    return text + ": " + std::to_string(metersFound) + m[kMetersFound];
}

double secondarySearchProgress(std::string_view mask) {
    double progress = 0;
    double weight = 0.1;
    for (const char c : mask) {
        if (c < '0' || c > '9') break;
        progress += (c - '0') * weight;
        weight /= 10;
    }
    return progress;
}

}  // namespace cardenor::scan
