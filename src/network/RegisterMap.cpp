#include "network/RegisterMap.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "common/QuotedText.h"
#include "i18n/MessageTable.h"
#include "image/SlotLayout.h"
#include "network/NetworkCodeTables.h"
#include "network/NetworkModel.h"

namespace cardenor {

namespace {

constexpr int kTimePointRegisters = 6;  // year, month, day, hour, minute, second
// The identification number is an 8-digit number: the converter publishes it in two registers.
constexpr int kIdentNumberWidth = 2;

// Message table indices of the texts.
constexpr int kUseTexts = 770;  // 770..776 in RegisterUse order
constexpr int kRegister = 777;
constexpr int kUsedTwice = 778;
constexpr int kAnd = 779;
constexpr int kNode = 780;
constexpr int kVariable = 781;
constexpr int kConflictsOne = 782;
constexpr int kConflictsMany = 783;
constexpr int kMoreStart = 784;
constexpr int kMoreEnd = 785;

// How many registers the converter publishes for a variable's value: the image's slot layout.
int valueWidth(const TVariabile& v) {
    const bool timePoint = v.Type_Of_Data == codes::kTypeTimePoint && v.TP_Mod_Regs;
    if (timePoint) return 1;  // published at its time-point block instead
    const std::uint8_t options = (v.Conv_Float ? 1 : 0) | (v.Force_Int32 ? 2 : 0);
    const auto slot = image::SlotLayout::of(static_cast<std::uint8_t>(v.Dimension), static_cast<std::uint8_t>(v.Length),
                                            options, false, 0);
    return std::max(1, static_cast<int>(slot.registers));
}

void addNodeClaim(std::vector<RegisterClaim>& claims, RegisterUse use, std::size_t node, int reg, int width = 1) {
    if (reg > 0) claims.push_back({use, node, -1, reg, reg, width});
}

}  // namespace

std::vector<RegisterClaim> registerClaims(const std::vector<TNodo>& nodes, int deviceType) {
    std::vector<RegisterClaim> claims;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto& node = nodes[i];
        if (node.Enable != 1) continue;
        addNodeClaim(claims, RegisterUse::NodeState, i, node.Node_State);
        addNodeClaim(claims, RegisterUse::IdentNumber, i, node.Ident_Num, kIdentNumberWidth);
        if (isWirelessNode(node, deviceType)) addNodeClaim(claims, RegisterUse::Rssi, i, node.RSSI);
        addNodeClaim(claims, RegisterUse::AccessNumber, i, node.Access_Number);
        for (std::size_t j = 0; j < node.Var_List.size(); ++j) {
            const auto& v = node.Var_List[j];
            if (!v.Enable) continue;
            const int var = static_cast<int>(j);
            claims.push_back({RegisterUse::Value, i, var, v.Modbus_Register, v.Modbus_Register, valueWidth(v)});
            if (v.Modbus_Scale > 0) claims.push_back({RegisterUse::Scale, i, var, v.Modbus_Scale, v.Modbus_Scale, 1});
            if (v.TP_Mod_Regs) {
                const int last = v.TP_Mod_Year + kTimePointRegisters - 1;
                claims.push_back({RegisterUse::TimePoint, i, var, v.TP_Mod_Year, last, kTimePointRegisters});
            }
        }
    }
    return claims;
}

std::vector<RegisterConflict> findRegisterConflicts(const std::vector<TNodo>& nodes, int deviceType,
                                                    std::size_t limit) {
    const auto claims = registerClaims(nodes, deviceType);
    std::vector<std::size_t> order(claims.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return claims[a].first < claims[b].first; });
    // A sweep over the claims by first register: every claim still open when another starts
    // shares that register with it.
    struct Pair {
        int reg;
        std::size_t a, b;  // claim numbers, in document order
    };
    std::vector<Pair> pairs;
    std::vector<std::size_t> open;
    for (const auto index : order) {
        const auto& claim = claims[index];
        std::erase_if(open, [&](std::size_t o) { return claims[o].last < claim.first; });
        for (const auto o : open) {
            if (pairs.size() >= limit) break;
            pairs.push_back({claim.first, std::min(o, index), std::max(o, index)});
        }
        if (pairs.size() >= limit) break;
        open.push_back(index);
    }
    std::sort(pairs.begin(), pairs.end(),
              [](const Pair& x, const Pair& y) { return std::tie(x.reg, x.a, x.b) < std::tie(y.reg, y.a, y.b); });
    std::vector<RegisterConflict> conflicts;
    conflicts.reserve(pairs.size());
    for (const auto& p : pairs) conflicts.push_back({p.reg, claims[p.a], claims[p.b]});
    return conflicts;
}

int highestRegisterUsed(const std::vector<TNodo>& nodes, int deviceType) {
    int highest = 0;
    for (const auto& claim : registerClaims(nodes, deviceType))
        highest = std::max({highest, claim.last, claim.lastPublished()});
    return highest;
}

std::string registerUseText(const MessageTable& m, RegisterUse use) { return m[kUseTexts + static_cast<int>(use)]; }

std::string claimOwnerText(const MessageTable& m, const std::vector<TNodo>& nodes, const RegisterClaim& claim) {
    std::string text = m[kNode] + std::to_string(claim.node + 1);
    if (claim.node >= nodes.size()) return text;
    const auto& node = nodes[claim.node];
    if (!node.Description.empty()) text += " " + quotedText(node.Description);
    if (claim.variable >= 0) {
        text += m[kVariable] + std::to_string(claim.variable + 1);
        const auto index = static_cast<std::size_t>(claim.variable);
        if (index < node.Var_List.size() && !node.Var_List[index].Description.empty())
            text += " " + quotedText(node.Var_List[index].Description);
    }
    return text + " (" + registerUseText(m, claim.use) + ")";
}

std::string conflictText(const MessageTable& m, const std::vector<TNodo>& nodes, const RegisterConflict& conflict) {
    return m[kRegister] + std::to_string(conflict.reg) + m[kUsedTwice] + claimOwnerText(m, nodes, conflict.first) +
           m[kAnd] + claimOwnerText(m, nodes, conflict.second);
}

std::string conflictSummary(const MessageTable& m, const std::vector<TNodo>& nodes,
                            const std::vector<RegisterConflict>& conflicts, std::size_t shown) {
    std::string text = conflicts.size() == 1 ? m[kConflictsOne] : std::to_string(conflicts.size()) + m[kConflictsMany];
    for (std::size_t i = 0; i < conflicts.size() && i < shown; ++i)
        text += "\n- " + conflictText(m, nodes, conflicts[i]);
    if (conflicts.size() > shown) text += "\n" + m[kMoreStart] + std::to_string(conflicts.size() - shown) + m[kMoreEnd];
    return text;
}

}  // namespace cardenor
