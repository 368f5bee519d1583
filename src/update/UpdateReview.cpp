#include "update/UpdateReview.h"

#include "i18n/MessageTable.h"
#include "image/LeftOutText.h"
#include "update/ValueAudit.h"

namespace cardenor {

namespace {

constexpr int kLeftOutHeader = 750;
constexpr int kValuesHeader = 765;
constexpr int kGoOn = 760;
constexpr int kMoreStart = 784;
constexpr int kMoreEnd = 785;

void appendList(std::string& text, const MessageTable& m, const std::vector<std::string>& lines, std::size_t shown) {
    for (std::size_t i = 0; i < lines.size() && i < shown; ++i) text += "\n- " + lines[i];
    if (lines.size() > shown) text += "\n" + m[kMoreStart] + std::to_string(lines.size() - shown) + m[kMoreEnd];
}

std::vector<std::string> valueLines(const MessageTable& m, const UpdateReview& review) {
    std::vector<std::string> lines;
    lines.reserve(review.values.size());
    for (const auto& value : review.values) lines.push_back(refusedValueText(m, value));
    return lines;
}

}  // namespace

std::vector<std::string> reviewLines(const MessageTable& m, const UpdateReview& review) {
    auto lines = image::leftOutLines(m, review.leftOut);
    for (auto& line : valueLines(m, review)) lines.push_back(std::move(line));
    for (const auto& conflict : review.conflicts) lines.push_back(conflictText(m, review.network, conflict));
    return lines;
}

std::string reviewQuestion(const MessageTable& m, const UpdateReview& review, std::size_t shown) {
    std::string text;
    auto section = [&text](const std::string& part) { text += (text.empty() ? "" : "\n\n") + part; };
    if (!review.leftOut.empty()) {
        std::string part = m[kLeftOutHeader];
        appendList(part, m, image::leftOutLines(m, review.leftOut), shown);
        section(part);
    }
    if (!review.values.empty()) {
        std::string part = m[kValuesHeader];
        appendList(part, m, valueLines(m, review), shown);
        section(part);
    }
    if (!review.conflicts.empty()) section(conflictSummary(m, review.network, review.conflicts, shown));
    section(m[kGoOn]);
    return text;
}

}  // namespace cardenor
