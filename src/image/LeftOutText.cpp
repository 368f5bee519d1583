#include "image/LeftOutText.h"

#include <algorithm>

#include "common/QuotedText.h"

namespace cardenor::image {

namespace {

// Message table indices of the texts (fragments joined with names and values).
constexpr int kHeader = 750;
constexpr int kParGenMissing = 751;
constexpr int kNotANumberStart = 752;
constexpr int kNotANumberMiddle = 753;
constexpr int kNotANumberEnd = 754;
constexpr int kNode = 755;
constexpr int kPortNotPresent = 756;
constexpr int kPortWithoutParGen = 757;
constexpr int kNoRadio = 758;
constexpr int kNoVariable = 759;
constexpr int kGoOn = 760;

std::string nodeText(const MessageTable& m, const LeftOut& item) {
    std::string text = m[kNode] + std::to_string(item.nodeNumber);
    if (!item.name.empty()) text += " " + quotedText(item.name);
    return text;
}

}  // namespace

std::string leftOutText(const MessageTable& m, const LeftOut& item, bool parGenMissing) {
    switch (item.kind) {
        case LeftOut::Kind::ParGenMissing:
            return m[kParGenMissing];
        case LeftOut::Kind::ParGenNotANumber:
            return m[kNotANumberStart] + "\"" + item.name + "\" (" + quotedText(item.value) + ")" +
                   m[kNotANumberMiddle] + item.fallback + m[kNotANumberEnd];
        case LeftOut::Kind::WiredNodeWithoutPort:
            return nodeText(m, item) + m[parGenMissing ? kPortWithoutParGen : kPortNotPresent];
        case LeftOut::Kind::WirelessNodeWithoutRadio:
            return nodeText(m, item) + m[kNoRadio];
        case LeftOut::Kind::NodeWithoutEnabledVariable:
            return nodeText(m, item) + m[kNoVariable];
    }
    return {};
}

std::vector<std::string> leftOutLines(const MessageTable& m, const std::vector<LeftOut>& items) {
    const bool parGenMissing = std::any_of(items.begin(), items.end(),
                                           [](const LeftOut& i) { return i.kind == LeftOut::Kind::ParGenMissing; });
    std::vector<std::string> lines;
    lines.reserve(items.size());
    for (const auto& item : items) lines.push_back(leftOutText(m, item, parGenMissing));
    return lines;
}

std::string leftOutQuestion(const MessageTable& m, const std::vector<LeftOut>& items) {
    std::string text = m[kHeader];
    for (const auto& line : leftOutLines(m, items)) text += "\n- " + line;
    return text + "\n\n" + m[kGoOn];
}

}  // namespace cardenor::image
