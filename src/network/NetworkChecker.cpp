#include "network/NetworkChecker.h"

#include <cstdint>

#include "common/IdentificationText.h"
#include "common/NumberText.h"
#include "network/NetworkCodeTables.h"
#include "network/NetworkModel.h"
#include "network/NetworkRanges.h"

namespace cardenor {

namespace {

constexpr std::int64_t kTimePointRegisters = 6;  // year, month, day, hour, minute, second

// A text that is not a number counts as -1 and so fails every range check.
std::int64_t value32(const std::string& text) { return parseInt32(text).value_or(-1); }
std::int64_t value64(const std::string& text) { return parseInt64(text).value_or(-1); }
bool inRange(std::int64_t value, std::int64_t lo, std::int64_t hi) { return value >= lo && value <= hi; }
bool inRange(std::int64_t value, const ValueRange& range) { return range.contains(value); }
bool inBlock(std::int64_t reg, std::int64_t base) { return reg >= base && reg < base + kTimePointRegisters; }
// The address of the kind not selected is not checked: an empty field stores 0.
bool unusedAddressStorable(const std::string& text) { return text.empty() || parseInt32(text).has_value(); }

}  // namespace

NetworkChecker::NetworkChecker(const MessageTable& messages, const std::vector<TNodo>& nodes, int deviceType,
                               int deviceVariant)
    : m_messages(messages), m_nodes(nodes), m_deviceType(deviceType), m_deviceVariant(deviceVariant) {}

void NetworkChecker::setSelection(int IND_NODO, int IND_VAR) {
    m_indNodo = IND_NODO;
    m_indVar = IND_VAR;
}

CheckMessage NetworkChecker::message(int index) const { return {index, m_messages[index]}; }

CheckMessage NetworkChecker::nodeConflict(int first, const TNodo& node) const {
    return {first, m_messages[first] + node.Description + m_messages[first + 1]};
}

CheckMessage NetworkChecker::variableConflict(int first, const TNodo& node, const TVariabile& variable) const {
    return {first, m_messages[first] + node.Description + m_messages[first + 1] + variable.Description +
                       m_messages[first + 2]};
}

std::optional<CheckMessage> NetworkChecker::conflictInNode(const TNodo& node, int R, int S, int B, int skipVar) const {
    const bool rssi = isWirelessNode(node, m_deviceType) && node.RSSI > 0;
    if (node.Node_State == R) return nodeConflict(177, node);
    if (node.Ident_Num == R) return nodeConflict(179, node);
    if (rssi && node.RSSI == R) return nodeConflict(370, node);
    if (S > 0) {
        if (node.Node_State == S) return nodeConflict(181, node);
        if (node.Ident_Num == S) return nodeConflict(183, node);
        if (rssi && node.RSSI == S) return nodeConflict(372, node);
    }
    if (B > 0) {
        if (inBlock(node.Node_State, B)) return nodeConflict(185, node);
        if (inBlock(node.Ident_Num, B)) return nodeConflict(187, node);
        if (rssi && inBlock(node.RSSI, B)) return nodeConflict(374, node);
    }
    for (std::size_t j = 0; j < node.Var_List.size(); ++j) {
        const auto& v = node.Var_List[j];
        if (!v.Enable || static_cast<int>(j) == skipVar) continue;
        const std::int64_t tp = v.TP_Mod_Year;
        if (v.Modbus_Register == R) return variableConflict(189, node, v);
        if (v.Modbus_Scale == R) return variableConflict(192, node, v);
        if (v.TP_Mod_Regs && inBlock(R, tp)) return variableConflict(195, node, v);
        if (S > 0) {
            if (v.Modbus_Register == S) return variableConflict(198, node, v);
            if (v.Modbus_Scale == S) return variableConflict(201, node, v);
            if (v.TP_Mod_Regs && inBlock(S, tp)) return variableConflict(204, node, v);
        }
        if (B > 0) {
            if (inBlock(v.Modbus_Register, B)) return variableConflict(207, node, v);
            if (inBlock(v.Modbus_Scale, B)) return variableConflict(210, node, v);
            if (v.TP_Mod_Regs && inBlock(tp, B)) return variableConflict(213, node, v);
            if (v.TP_Mod_Regs && inBlock(tp + kTimePointRegisters - 1, B)) return variableConflict(216, node, v);
        }
    }
    return std::nullopt;
}

std::optional<CheckMessage> NetworkChecker::Check_Registers(int Reg_Mod, int Reg_RE_Mod, int Reg_TP,
                                                            bool NewVar) const {
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        const auto& node = m_nodes[i];
        if (node.Enable != 1) continue;
        const int skipVar = (!NewVar && static_cast<int>(i) == m_indNodo) ? m_indVar : -1;
        if (auto conflict = conflictInNode(node, Reg_Mod, Reg_RE_Mod, Reg_TP, skipVar)) return conflict;
    }
    return std::nullopt;
}

std::optional<CheckMessage> NetworkChecker::Check_Node_ID(int ID, int type_ID) const {
    // With a node selected, that node is the one being modified; with a variable selected,
    // its node is an ordinary other node.
    const int beingModified = m_indVar == -1 ? m_indNodo : -1;
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        const auto& node = m_nodes[i];
        if (static_cast<int>(i) == beingModified || isWirelessNode(node, m_deviceType)) continue;
        if (node.Node_ID_Type != type_ID) continue;
        const auto address = type_ID == 1 ? node.Node_Sec : node.Node_Pri;
        if (address == ID) return message(static_cast<int>(i) == m_indNodo ? 241 : 242);
    }
    return std::nullopt;
}

std::optional<CheckMessage> NetworkChecker::Check_Node_ID2(int ID, int type_ID) const {
    for (const auto& node : m_nodes) {
        if (isWirelessNode(node, m_deviceType) || node.Node_ID_Type != type_ID) continue;
        if ((type_ID == 1 ? node.Node_Sec : node.Node_Pri) == ID) return message(240);
    }
    return std::nullopt;
}

CheckResult NetworkChecker::Controllo_Dati_New_Var(const VariablePanel& p, bool newvar) const {
    CheckResult result;
    auto fail = [&](int index) {
        result.ok = false;
        result.messages.push_back(message(index));
        return result;
    };
    const auto R = value32(p.Modbus_Register);
    if (!inRange(R, ranges::kModbusRegister)) return fail(ranges::kModbusRegister.message);
    const auto S = value32(p.Modbus_Scale);
    if (!inRange(S, ranges::kModbusScale)) return fail(ranges::kModbusScale.message);
    if (R == S) return fail(221);
    if (!inRange(value64(p.Storage_Number), ranges::kStorageNumber)) return fail(ranges::kStorageNumber.message);
    if (!inRange(value64(p.Tariff), ranges::kTariff)) return fail(ranges::kTariff.message);
    if (p.Dimension == codes::kDimVariableLength && !inRange(value32(p.Length), ranges::kVariableLength))
        return fail(ranges::kVariableLength.message);
    std::int64_t B = 0;
    if (p.Type_Of_Data == codes::kTypeTimePoint && p.TP_Mod_Regs) {
        B = value32(p.TP_Mod_Year);
        if (!inRange(B, ranges::kTimePointBase)) return fail(ranges::kTimePointBase.message);
    }
    if (B > 0) {
        if (inBlock(R, B)) return fail(226);
        if (S > 0 && inBlock(S, B)) return fail(227);
    }
    if (!inRange(value32(p.Position), ranges::kPosition)) return fail(ranges::kPosition.message);
    if (auto conflict = Check_Registers(static_cast<int>(R), static_cast<int>(S), static_cast<int>(B), newvar)) {
        result.ok = false;
        result.messages.push_back(std::move(*conflict));
    }
    return result;
}

bool NetworkChecker::checkWirelessPanel(const NodePanel& p, CheckResult& result) const {
    auto fail = [&](int index) {
        result.ok = false;
        result.messages.push_back(message(index));
        return false;
    };
    if (!inRange(value32(p.wMBus_ManID), ranges::kManufacturerId)) return fail(ranges::kManufacturerId.message);
    // The address is stored as typed, and must be a number of 32 bits (older documents keep
    // addresses from 0x80000000 up as negative numbers): any other text would be compiled as 0.
    if (!identificationFromNumberText(p.wMBus_Add)) return fail(323);
    if (!inRange(value32(p.wMBus_Ver), ranges::kVersion)) return fail(ranges::kVersion.message);
    if (!inRange(value32(p.wMBus_DevType), ranges::kDeviceType)) return fail(ranges::kDeviceType.message);
    if (p.wMBus_En_Key) {
        for (std::size_t k = 0; k < p.wMBus_Key.size(); ++k)
            if (!inRange(value32(p.wMBus_Key[k]), ranges::kKeyByte))
                return fail(ranges::kKeyByte.message + static_cast<int>(k));
    }
    const auto state = value32(p.wMBus_NodeState);
    if (!inRange(state, ranges::kNodeState)) return fail(ranges::kNodeState.message);
    const auto ident = value32(p.wMBus_Ident);
    if (!inRange(ident, ranges::kIdentNumber)) return fail(ranges::kIdentNumber.message);
    const auto rssi = value32(p.wMBus_RSSI);
    if (!inRange(rssi, ranges::kRssi)) return fail(ranges::kRssi.message);
    const auto access = value32(p.wMBus_Access_Number);
    if (!inRange(access, ranges::kWirelessAccessNumber)) return fail(ranges::kWirelessAccessNumber.message);
    struct Pair {
        std::int64_t a, b;
        int index;
    };
    const Pair pairs[] = {{ident, state, 233}, {ident, rssi, 368},   {ident, access, 381},
                          {state, rssi, 369},  {state, access, 382}, {rssi, access, 383}};
    for (const auto& pair : pairs)
        if (pair.a > 0 && pair.b > 0 && pair.a == pair.b) return fail(pair.index);
    return true;
}

bool NetworkChecker::checkWiredPanel(const NodePanel& p, CheckResult& result) const {
    auto fail = [&](int index) {
        result.ok = false;
        result.messages.push_back(message(index));
        return false;
    };
    const bool secondary = p.Node_ID_Type == 1;
    const auto address = value32(secondary ? p.Node_Sec : p.Node_Pri);
    if (!secondary && !inRange(address, ranges::kPrimaryAddress)) return fail(ranges::kPrimaryAddress.message);
    if (secondary && !inRange(address, ranges::kSecondaryAddress)) return fail(ranges::kSecondaryAddress.message);
    // Both addresses are stored: the one not selected stores 0 when empty, and must otherwise
    // hold a number (what was typed there is not thrown away silently).
    if (!unusedAddressStorable(secondary ? p.Node_Pri : p.Node_Sec))
        return fail(secondary ? ranges::kPrimaryAddress.message : ranges::kSecondaryAddress.message);
    if (auto taken = Check_Node_ID(static_cast<int>(address), secondary ? 1 : 0)) {
        // A taken address fails the check, but the remaining fields are still checked.
        result.ok = false;
        result.messages.push_back(std::move(*taken));
    }
    const auto state = value32(p.Node_State);
    if (!inRange(state, ranges::kNodeState)) return fail(ranges::kNodeState.message);
    const auto ident = value32(p.Ident_Num);
    if (!inRange(ident, ranges::kIdentNumber)) return fail(ranges::kIdentNumber.message);
    if (state > 0 && ident > 0 && state == ident) return fail(233);
    return true;
}

bool NetworkChecker::checkSharedPart(const NodePanel& p, bool wireless, CheckResult& result) const {
    auto fail = [&](int index) {
        result.ok = false;
        result.messages.push_back(message(index));
        return false;
    };
    if (!showsOptionalNodeFields(m_deviceType, m_deviceVariant)) return true;
    const auto state = value32(wireless ? p.wMBus_NodeState : p.Node_State);
    const auto ident = value32(wireless ? p.wMBus_Ident : p.Ident_Num);
    const auto msd = value32(p.Manufacturer_Spec);
    if (!inRange(msd, ranges::kManufacturerData)) return fail(ranges::kManufacturerData.message);
    if (msd > 0 && ident > 0 && msd == ident) return fail(235);
    if (msd > 0 && state > 0 && msd == state) return fail(236);
    if (msd > 0) {
        const auto length = value32(p.MSD_Length);
        const auto offset = value32(p.MSD_Offset);
        if (!inRange(length, ranges::kMsdLength)) return fail(ranges::kMsdLength.message);
        if (!inRange(offset, ranges::kMsdOffset)) return fail(ranges::kMsdOffset.message);
        if (length + offset > ranges::kMsdLengthPlusOffset) return fail(239);
    }
    if (wireless) return true;  // the wired access number field is hidden
    const auto access = value32(p.Access_Number);
    if (!inRange(access, ranges::kWiredAccessNumber)) return fail(ranges::kWiredAccessNumber.message);
    if (access > 0) {
        if (ident > 0 && access == ident) return fail(385);
        if (state > 0 && access == state) return fail(386);
        if (msd > 0 && access == msd) return fail(387);
    }
    return true;
}

CheckResult NetworkChecker::Controllo_Dati_New_Nodo(const NodePanel& panel) const {
    CheckResult result;
    const bool wireless = panel.isWireless(m_deviceType);
    const bool passed = wireless ? checkWirelessPanel(panel, result) : checkWiredPanel(panel, result);
    if (passed) checkSharedPart(panel, wireless, result);
    return result;
}

CheckResult NetworkChecker::Check_NewID(const NewIdEntries& e) const {
    CheckResult result;
    auto fail = [&](int index) {
        result.ok = false;
        result.messages.push_back(message(index));
        return result;
    };
    if (e.Form_Type == 1) {
        const bool secondary = e.Node_ID_Type == 1;
        const auto address = value32(secondary ? e.Node_Sec : e.Node_Pri);
        if (!secondary && !inRange(address, ranges::kPrimaryAddress)) return fail(268);
        if (secondary && !inRange(address, ranges::kSecondaryAddress)) return fail(269);
        if (!unusedAddressStorable(secondary ? e.Node_Pri : e.Node_Sec)) return fail(secondary ? 268 : 269);
        if (auto taken = Check_Node_ID2(static_cast<int>(address), secondary ? 1 : 0)) {
            result.ok = false;
            result.messages.push_back(std::move(*taken));
        }
    }
    if (e.Form_Type == 1 || e.Form_Type == 3) {
        // The new node's registers are stored as numbers.
        if (!parseInt32(e.Node_State)) return fail(231);
        if (!parseInt32(e.Ident_Num)) return fail(232);
        if (e.Form_Type == 3 && !parseInt32(e.RSSI)) return fail(367);
        if (e.Form_Type == 3 && !identificationFromNumberText(e.wMBus_Add)) return fail(323);
    }
    // The pasted node's own variables, as far as they are checked, for the comparison among them.
    TNodo pasted;
    pasted.Enable = 1;
    pasted.MBus_Type = 1;
    pasted.Description = e.nodeDescription;
    const bool compareAmongPasted = e.Form_Type != 2 && e.nodeEnabled;
    for (const auto& block : e.blocks) {
        const auto R = value32(block.Modbus_Register);
        if (!inRange(R, ranges::kModbusRegister)) return fail(270);
        const auto S = value32(block.Modbus_Scale);
        if (!inRange(S, ranges::kModbusScale)) return fail(271);
        const auto T = value32(block.TP_Mod_Year);
        if (!inRange(T, 0, ranges::kTimePointBase.hi)) return fail(272);
        const int B = block.usesTimePoint ? static_cast<int>(T) : 0;
        auto conflict = Check_Registers(static_cast<int>(R), static_cast<int>(S), B, true);
        if (!conflict && compareAmongPasted)
            conflict = conflictInNode(pasted, static_cast<int>(R), static_cast<int>(S), B, -1);
        if (conflict) {
            result.ok = false;
            result.messages.push_back(std::move(*conflict));
        }
        TVariabile checked;
        checked.Enable = block.Enable;
        checked.Description = block.Description;
        checked.Modbus_Register = static_cast<std::int32_t>(R);
        checked.Modbus_Scale = static_cast<std::int32_t>(S);
        checked.TP_Mod_Regs = block.usesTimePoint;
        checked.TP_Mod_Year = static_cast<std::int32_t>(T);
        pasted.Var_List.push_back(std::move(checked));
    }
    return result;
}

}  // namespace cardenor
