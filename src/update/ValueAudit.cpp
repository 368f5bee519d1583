#include "update/ValueAudit.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "common/NumberText.h"
#include "common/ParGenElements.h"
#include "common/QuotedText.h"
#include "i18n/MessageTable.h"
#include "image/BcdConversion.h"
#include "image/ImageBuilder.h"
#include "image/NetworkNodes.h"
#include "image/ProjectDocuments.h"
#include "network/NetworkCodeTables.h"
#include "network/NetworkModel.h"
#include "network/NetworkRanges.h"
#include "params/ParGenChecks.h"
#include "params/ParGenDocument.h"

namespace cardenor {

namespace {

// Message texts of the lines (fragments joined with the values).
constexpr int kHeldStart = 761;
constexpr int kHeldEnd = 762;
constexpr int kWirelessAddress = 763;
constexpr int kNode = 755;
constexpr int kVariable = 781;

std::uint8_t low8(std::int32_t v) { return static_cast<std::uint8_t>(static_cast<std::uint32_t>(v)); }
std::uint16_t low16(std::int32_t v) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v)); }

// How the compiler reduces a ParGen.xml number into the images, element by element.
enum class Reduction { Low8, Low16, Low32, Milliseconds, AsWritten };
struct HeldRule {
    std::string_view element;
    Reduction reduction;
    bool inSingleBank;  // the single-bank image of the serial models carries it too
};
constexpr HeldRule kHeldRules[] = {
    {pargen::IP_1, Reduction::Low8, false},
    {pargen::IP_2, Reduction::Low8, false},
    {pargen::IP_3, Reduction::Low8, false},
    {pargen::IP_4, Reduction::Low8, false},
    {pargen::SM_1, Reduction::Low8, false},
    {pargen::SM_2, Reduction::Low8, false},
    {pargen::SM_3, Reduction::Low8, false},
    {pargen::SM_4, Reduction::Low8, false},
    {pargen::GA_1, Reduction::Low8, false},
    {pargen::GA_2, Reduction::Low8, false},
    {pargen::GA_3, Reduction::Low8, false},
    {pargen::GA_4, Reduction::Low8, false},
    {pargen::TCP_Port, Reduction::Low16, false},
    {pargen::TCP_Conn_TimeOut, Reduction::Milliseconds, false},  // minutes, held as milliseconds in 32 bits
    {pargen::Meter_Req_Delay, Reduction::Low16, true},
    {pargen::Node_State, Reduction::Low8, false},
    {pargen::Mod_Id, Reduction::Low8, false},
    {pargen::Meter_Extention_TimeOut, Reduction::Low32, false},
    {pargen::Mod_StopBit, Reduction::AsWritten, false},
};

// What the images hold of a ParGen.xml number the editor refuses; nothing when the model's
// images do not carry the element.
std::optional<std::string> heldParGenValue(std::string_view element, std::int32_t value, bool singleBank) {
    for (const auto& rule : kHeldRules) {
        if (rule.element != element) continue;
        if (singleBank && !rule.inSingleBank) return std::nullopt;
        switch (rule.reduction) {
            case Reduction::Low8:
                return std::to_string(low8(value));
            case Reduction::Low16:
                return std::to_string(low16(value));
            case Reduction::Low32:
                return std::to_string(static_cast<std::uint32_t>(value));
            case Reduction::Milliseconds:
                return std::to_string(static_cast<std::uint32_t>(value) * 60000u) + " ms";
            case Reduction::AsWritten:
                return std::to_string(value);
        }
    }
    return std::nullopt;
}

// The editor reads a text that is not a number as -1, which every range refuses.
std::int64_t editorValue32(const char* text) { return parseInt32(text).value_or(-1); }
std::int64_t editorValue64(const char* text) { return parseInt64(text).value_or(-1); }

// The element children of parent, in document order (node n is elements[n - 1]).
std::vector<pugi::xml_node> elementChildren(pugi::xml_node parent) {
    std::vector<pugi::xml_node> elements;
    for (auto e = parent.first_child(); e; e = e.next_sibling())
        if (e.type() == pugi::node_element) elements.push_back(e);
    return elements;
}

// Collects the refused values of one node or variable element.
class ElementAudit {
public:
    ElementAudit(std::vector<RefusedValue>& out, pugi::xml_node element, RefusedValue where)
        : m_out(out), m_element(element), m_where(std::move(where)) {}

    // Checks the attribute (when present) against the range; held is what the image holds.
    template <typename Held>
    void range(const char* attribute, const ValueRange& range, Held held, bool wide = false, int message = 0) {
        const auto a = m_element.attribute(attribute);
        if (!a) return;
        const auto value = wide ? editorValue64(a.value()) : editorValue32(a.value());
        if (range.contains(value)) return;
        add(attribute, a.value(), std::to_string(held), message ? message : range.message);
    }
    void add(const char* attribute, std::string value, std::string held, int message) {
        auto item = m_where;
        item.name = attribute;
        item.value = std::move(value);
        item.held = std::move(held);
        item.message = message;
        m_out.push_back(std::move(item));
    }
    pugi::xml_attribute attribute(const char* name) const { return m_element.attribute(name); }
    std::string text(const char* name) const { return m_element.attribute(name).value(); }
    // The value as the editor holds it: a missing attribute reads as 0, a text that is not a
    // number as -1.
    std::int64_t number(const char* name) const {
        const auto a = m_element.attribute(name);
        return a ? editorValue32(a.value()) : 0;
    }

private:
    std::vector<RefusedValue>& m_out;
    pugi::xml_node m_element;
    RefusedValue m_where;
};

// The secondary address as the image holds it: its last eight decimal digits in BCD.
std::string bcdText(std::uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(image::To_BCD8(id)));
    return text;
}

void auditNode(std::vector<RefusedValue>& out, pugi::xml_node element, const image::TNodo& node,
               const image::TKey_Item* key, bool optionalFields, bool singleBank) {
    RefusedValue where;
    where.node = node.number;
    where.nodeName = element.attribute("Descrizione").value();
    ElementAudit a(out, element, where);
    if (node.wireless) {
        a.range("wMBus_ManID", ranges::kManufacturerId, key->wMBus_ManID);
        // The editor stores the address as typed; the compiler reads it as a signed 32-bit number.
        if (const auto address = a.attribute("wMBus_Add"); address && !parseInt32(address.value()))
            a.add("wMBus_Add", address.value(), std::to_string(key->wMBus_Add), kWirelessAddress);
        a.range("wMBus_Ver", ranges::kVersion, key->wMBus_Ver);
        a.range("wMBus_DevType", ranges::kDeviceType, key->wMBus_DevType);
        if (key->wMBus_En_Key == 1)
            for (std::size_t k = 0; k < key->Key.size(); ++k) {
                const std::string name = "wMBus_Key_" + std::to_string(k + 1);
                a.range(name.c_str(), ranges::kKeyByte, key->Key[k], false,
                        ranges::kKeyByte.message + static_cast<int>(k));
            }
        a.range("Node_State", ranges::kNodeState, node.Node_State);
        a.range("Ident_Num", ranges::kIdentNumber, node.Ident_Num);
        a.range("wMBus_RSSI", ranges::kRssi, node.RSSI);
        a.range("Access_Number", ranges::kWirelessAccessNumber, node.Access_Number);
    } else {
        // The address the node is read by: the "ID" of a scan, else the one Node_ID_Type selects.
        const auto id = a.attribute("ID");
        const char* addressAttribute =
            id && parseInt64(id.value()) ? "ID" : (node.ID_Type == 0 ? "ID_Primary" : "ID_Secondary");
        if (node.ID_Type == 0)
            a.range(addressAttribute, ranges::kPrimaryAddress, node.ID & 0xFFu);
        else if (const auto text = a.attribute(addressAttribute);
                 text && !ranges::kSecondaryAddress.contains(editorValue32(text.value())))
            a.add(addressAttribute, text.value(), bcdText(node.ID), ranges::kSecondaryAddress.message);
        a.range("Node_State", ranges::kNodeState, node.Node_State);
        a.range("Ident_Num", ranges::kIdentNumber, node.Ident_Num);
        a.range("Cut_After", ranges::kCutAfter, node.Cut_After);
        if (optionalFields && !singleBank) a.range("Access_Number", ranges::kWiredAccessNumber, node.Access_Number);
    }
    if (!optionalFields) return;
    // The editor's shared part: the manufacturer-specific data and their register, compared with
    // the node's other registers (a register claimed twice otherwise is a register conflict).
    const auto msd = a.number("Manufacturer_Specific_Data");
    const auto ident = a.number("Ident_Num");
    const auto state = a.number("Node_State");
    a.range("Manufacturer_Specific_Data", ranges::kManufacturerData, node.Mamu_Spec_Data);
    const bool msdInRange = ranges::kManufacturerData.contains(msd);
    if (msdInRange && msd > 0) {
        const auto held = std::to_string(node.Mamu_Spec_Data);
        if (ident > 0 && msd == ident)
            a.add("Manufacturer_Specific_Data", a.text("Manufacturer_Specific_Data"), held, 235);
        if (state > 0 && msd == state)
            a.add("Manufacturer_Specific_Data", a.text("Manufacturer_Specific_Data"), held, 236);
        a.range("MSD_Length", ranges::kMsdLength, node.MSD_Length);
        a.range("MSD_Offset", ranges::kMsdOffset, node.MSD_Offset);
        const auto length = a.number("MSD_Length");
        const auto offset = a.number("MSD_Offset");
        if (ranges::kMsdLength.contains(length) && ranges::kMsdOffset.contains(offset) &&
            length + offset > ranges::kMsdLengthPlusOffset)
            a.add("MSD_Offset", a.text("MSD_Offset"), std::to_string(node.MSD_Offset), 239);
    }
    if (node.wireless || singleBank) return;
    const auto access = a.number("Access_Number");
    if (msdInRange && msd > 0 && ranges::kWiredAccessNumber.contains(access) && access == msd)
        a.add("Access_Number", a.text("Access_Number"), std::to_string(node.Access_Number), 387);
}

void auditVariable(std::vector<RefusedValue>& out, pugi::xml_node element, const image::TNodo& node,
                   pugi::xml_node nodeElement, const image::TVariabile& v) {
    RefusedValue where;
    where.node = node.number;
    where.nodeName = nodeElement.attribute("Descrizione").value();
    where.variable = v.number;
    where.variableName = element.attribute("Desc").value();
    ElementAudit a(out, element, where);
    a.range("ModReg", ranges::kModbusRegister, v.Modbus_Register);
    a.range("ModScale", ranges::kModbusScale, v.Modbus_Scale);
    a.range("StoNumber", ranges::kStorageNumber, v.Storage_Num, true);
    a.range("Tariff", ranges::kTariff, v.Tarif, true);
    if (v.Dimension == codes::kDimVariableLength) a.range("Length", ranges::kVariableLength, v.Length);
    if (v.Type_Of_Data == codes::kTypeTimePoint && (v.Options & image::TVariabile::OptTimePointRegs))
        a.range("TP_Mod_Year", ranges::kTimePointBase, v.TP_Mod_Year);
    a.range("Position", ranges::kPosition, v.Position);
}

}  // namespace

std::vector<RefusedValue> auditParGen(const image::ProjectDocuments& docs, int deviceType, int deviceVariant) {
    std::vector<RefusedValue> refused;
    if (!docs.hasParGen()) return refused;
    const bool singleBank = image::ImageBuilder::usesSingleBank(deviceType, deviceVariant);
    const auto fields = ParGenDocument::fromRoot(docs.parGenRoot()).fields(deviceType);
    for (const auto& check : parGenValueChecks(fields, deviceType)) {
        if (check.passed) continue;
        const auto value = parseInt32(check.text);
        if (!value) continue;  // the compiler refuses it or tells the default it uses
        const auto held = heldParGenValue(check.element, *value, singleBank);
        if (!held) continue;
        RefusedValue item;
        item.name = check.element;
        item.value = check.text;
        item.held = *held;
        item.message = check.index;
        refused.push_back(std::move(item));
    }
    return refused;
}

std::vector<RefusedValue> auditNetwork(const image::ProjectDocuments& docs, const image::NetworkNodes& compiled,
                                       int deviceType, int deviceVariant) {
    std::vector<RefusedValue> refused;
    if (!docs.hasMBus()) return refused;
    const bool optionalFields = showsOptionalNodeFields(deviceType, deviceVariant);
    const bool singleBank = image::ImageBuilder::usesSingleBank(deviceType, deviceVariant);
    const auto nodeElements = elementChildren(docs.mbusRoot());
    auto auditList = [&](const std::vector<image::TNodo>& nodes, bool withKeys) {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const auto& node = nodes[i];
            if (node.number == 0 || node.number > nodeElements.size()) continue;
            const auto element = nodeElements[node.number - 1];
            const image::TKey_Item* key = withKeys && i < compiled.keys.size() ? &compiled.keys[i] : nullptr;
            if (node.wireless && !key) continue;
            auditNode(refused, element, node, key, optionalFields, singleBank);
            const auto variableElements = elementChildren(element);
            for (const auto& v : node.Vars)
                if (v.number > 0 && v.number <= variableElements.size())
                    auditVariable(refused, variableElements[v.number - 1], node, element, v);
        }
    };
    auditList(compiled.wired, false);
    auditList(compiled.wireless, true);
    // Document order, whatever list the compiler put a node in.
    std::stable_sort(refused.begin(), refused.end(),
                     [](const RefusedValue& x, const RefusedValue& y) { return x.node < y.node; });
    return refused;
}

std::string refusedValueText(const MessageTable& m, const RefusedValue& item) {
    std::string where = "ParGen.xml";
    if (item.node > 0) {
        where = m[kNode] + std::to_string(item.node);
        if (!item.nodeName.empty()) where += " " + quotedText(item.nodeName);
        if (item.variable > 0) {
            where += m[kVariable] + std::to_string(item.variable);
            if (!item.variableName.empty()) where += " " + quotedText(item.variableName);
        }
    }
    return where + ", " + item.name + " " + quotedText(item.value) + ": " + m[item.message] + m[kHeldStart] +
           item.held + m[kHeldEnd];
}

}  // namespace cardenor
