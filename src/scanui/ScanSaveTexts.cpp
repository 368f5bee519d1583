#include "scanui/ScanSaveTexts.h"

#include "common/QuotedText.h"

namespace cardenor::scanui {

namespace {

constexpr int kHolds = 711;
constexpr int kNodesNow = 712;
constexpr int kComma = 713;
constexpr int kWirelessAmong = 714;
constexpr int kAllLost = 715;
constexpr int kWriteAnyway = 716;
constexpr int kUnreadable = 717;
constexpr int kUnreadableReplace = 718;
constexpr int kUnreadableAppend = 719;
constexpr int kAlreadyHolds = 720;
constexpr int kSkipAddCancel = 721;
constexpr int kSkipChoice = 722;
constexpr int kAddChoice = 723;
constexpr int kCancelChoice = 724;
constexpr int kIsNode = 725;
constexpr int kStartError = 727;
constexpr int kStartOverlaps = 728;
constexpr int kFirstFree = 729;
constexpr int kErrorRow = 708;
constexpr int kErrorRows = 730;
constexpr int kRowsOverlap = 731;
constexpr int kSaved = 732;
constexpr int kMetersAnd = 733;
constexpr int kVariablesOn = 734;
constexpr int kTo = 735;
constexpr int kVariablesNoRegister = 736;
constexpr int kIn = 737;
constexpr int kNoParGen = 738;
constexpr int kMetersShare = 742;
constexpr int kPortNotPresent = 739;
// The network's own texts: "... and ", " more".
constexpr int kMoreStart = 784;
constexpr int kMoreEnd = 785;

std::string more(const MessageTable& m, std::size_t count) {
    return m[kMoreStart] + std::to_string(count) + m[kMoreEnd];
}

// The first conflict, and how many more there are.
std::string firstConflict(const MessageTable& m, const scan::PlannedSave& planned) {
    if (planned.conflicts.empty()) return {};
    std::string text = conflictText(m, planned.nodes, planned.conflicts.front());
    if (planned.conflicts.size() > 1) text += "\n" + more(m, planned.conflicts.size() - 1);
    return text;
}

}  // namespace

std::string replaceQuestion(const MessageTable& m, const scan::NodeCount& count) {
    std::string text = m[kHolds] + std::to_string(count.nodes) + m[kNodesNow];
    if (count.wireless > 0) text += m[kComma] + std::to_string(count.wireless) + m[kWirelessAmong];
    return text + m[kAllLost] + "\n" + m[kWriteAnyway];
}

std::string unreadableReplaceQuestion(const MessageTable& m, const std::string& why) {
    return m[kUnreadable] + why + "\n" + m[kUnreadableReplace];
}

std::string unreadableAppendText(const MessageTable& m, const std::string& why) { return m[kUnreadableAppend] + why; }

std::string metersInNetworkQuestion(const MessageTable& m, const std::vector<std::string>& labels,
                                    const std::vector<scan::MeterInNetwork>& found, const std::vector<TNodo>& nodes,
                                    std::size_t shown) {
    std::string text = m[kAlreadyHolds];
    for (std::size_t i = 0; i < found.size() && i < shown; ++i) {
        const auto& f = found[i];
        text += "\n- " + (f.meter < labels.size() ? labels[f.meter] : std::to_string(f.meter + 1)) + m[kIsNode] +
                std::to_string(f.node + 1);
        if (f.node < nodes.size() && !nodes[f.node].Description.empty())
            text += " " + quotedText(nodes[f.node].Description);
    }
    if (found.size() > shown) text += "\n" + more(m, found.size() - shown);
    return text + "\n" + m[kSkipAddCancel];
}

std::vector<std::string> metersInNetworkChoices(const MessageTable& m) {
    return {m[kSkipChoice], m[kAddChoice], m[kCancelChoice]};
}

std::string startConflictText(const MessageTable& m, int start, const scan::PlannedSave& planned, int firstFree) {
    // Values of the meters found on one register, whatever the start.
    if (!planned.conflicts.empty() && planned.conflicts.front().first.node >= planned.existingNodes)
        return m[kMetersShare] + firstConflict(m, planned);
    return m[kStartError] + std::to_string(start) + m[kStartOverlaps] + firstConflict(m, planned) + "\n" +
           m[kFirstFree] + std::to_string(firstFree) + ".";
}

std::string rowConflictText(const MessageTable& m, const scan::PlannedSave& planned) {
    const auto meters = planned.conflictingMeters();
    std::string rows;
    for (const auto k : meters) rows += (rows.empty() ? "" : ", ") + std::to_string(k + 1);
    return (meters.size() == 1 ? m[kErrorRow] : m[kErrorRows]) + rows + m[kRowsOverlap] + firstConflict(m, planned);
}

std::string savedSummary(const MessageTable& m, const ScanSaveResult& saved, const std::filesystem::path& file) {
    std::string text = m[kSaved] + std::to_string(saved.meters) + m[kMetersAnd] + std::to_string(saved.variables);
    if (saved.lastRegister > 0)
        text += m[kVariablesOn] + std::to_string(saved.firstRegister) + m[kTo] + std::to_string(saved.lastRegister);
    else
        text += m[kVariablesNoRegister];
    return text + m[kIn] + file.string() + ".";
}

std::string wiredPortNotice(const MessageTable& m, WiredPortState state) {
    switch (state) {
        case WiredPortState::Present:
            return {};
        case WiredPortState::NotPresent:
            return m[kPortNotPresent];
        case WiredPortState::NoParGen:
            return m[kNoParGen];
    }
    return {};
}

}  // namespace cardenor::scanui
