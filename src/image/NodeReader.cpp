#include "image/NodeReader.h"

#include <optional>
#include <string>

#include "common/NumberText.h"
#include "common/QuotedText.h"
#include "image/AttributeCursor.h"
#include "image/CodeTables.h"
#include "image/ImageBuildError.h"
#include "image/UnitText.h"

namespace cardenor::image {

namespace {

constexpr std::size_t kMaxUnitText = 255;

std::optional<std::int32_t> attrNumber(AttributeCursor& node, const char* name) {
    const auto attr = node.find(name);
    if (!attr) return std::nullopt;
    return parseInt32(attr.value());
}

std::int32_t attrOr(AttributeCursor& node, const char* name, std::int32_t fallback) {
    return attrNumber(node, name).value_or(fallback);
}

// Low 32 bits of a value read as a 64-bit number.
std::uint32_t attrLow32(AttributeCursor& node, const char* name, std::uint32_t fallback) {
    const auto attr = node.find(name);
    if (!attr) return fallback;
    const auto value = parseInt64(attr.value());
    return value ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(*value)) : fallback;
}

bool attrIsOne(AttributeCursor& node, const char* name) {
    const auto attr = node.find(name);
    return attr && std::string_view(attr.value()) == "1";
}

std::uint8_t low8(std::int32_t v) { return static_cast<std::uint8_t>(static_cast<std::uint32_t>(v)); }
std::uint16_t low16(std::int32_t v) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v)); }

std::string describe(const char* kind, std::size_t number, pugi::xml_node element, const char* nameAttribute) {
    std::string text = std::string(kind) + " " + std::to_string(number);
    const auto name = element.attribute(nameAttribute);
    if (name) text += " " + quotedText(name.value());
    return text;
}

// Names a variable in error messages; the text is composed only when an error is raised.
class VariableContext {
public:
    VariableContext(const std::string& nodeLabel, std::size_t number, pugi::xml_node element)
        : m_nodeLabel(nodeLabel), m_number(number), m_element(element), m_attributes(element) {}

    AttributeCursor& attributes() { return m_attributes; }

    std::int32_t required(const char* name) {
        const auto attr = m_attributes.find(name);
        if (!attr)
            refuse(std::string("the attribute \"") + name + "\" is missing; it is required to build the images.");
        const auto value = parseInt32(attr.value());
        if (!value)
            refuse(std::string("the attribute \"") + name + "\" does not hold a number (" + quotedText(attr.value()) +
                   ").");
        return *value;
    }
    [[noreturn]] void refuse(const std::string& why) const {
        throw ImageBuildError("M_Bus.xml, " + m_nodeLabel + ", " + describe("variable", m_number, m_element, "Desc") +
                              ": " + why);
    }

private:
    const std::string& m_nodeLabel;
    std::size_t m_number;
    pugi::xml_node m_element;
    AttributeCursor m_attributes;
};

TVariabile readVariable(VariableContext&& ctx, const NodeReadRules& rules) {
    auto& e = ctx.attributes();
    TVariabile v;
    v.Type_Of_Data = low8(ctx.required("Type"));
    v.Function_Field = low8(functionFieldCode(ctx.required("Fun_Field")));
    v.Dimension = low8(ctx.required("Dim"));
    v.Unita = low8(attrOr(e, "Unit", 0));
    v.Modbus_Register = low16(ctx.required("ModReg"));
    v.Modbus_Scale = low16(ctx.required("ModScale"));
    v.Storage_Num = attrLow32(e, "StoNumber", 0);
    v.Tarif = attrLow32(e, "Tariff", 0);
    v.VIFE = low8(attrOr(e, "VIFE", 0));
    v.Length = v.Dimension == 7 ? low8(attrOr(e, "Length", 0)) : 0;
    if (v.Type_Of_Data == TVariabile::TypeVifInAscii) {
        const auto text = unitTextToLatin1(e.find("VIF_ASCII").value());
        if (!text)
            ctx.refuse("the unit text holds a character the converter cannot store (only ISO 8859-1 characters).");
        if (text->size() > kMaxUnitText)
            ctx.refuse("the unit text has " + std::to_string(text->size()) +
                       " characters; the converter stores at most " + std::to_string(kMaxUnitText) + ".");
        v.VIF_ASCII = *text;
        v.Len_VIF_ASCII = static_cast<std::uint8_t>(text->size());
    }
    if (attrIsOne(e, "Conv_Float")) v.Options |= TVariabile::OptConvFloat;
    if (attrIsOne(e, "Force_Int32")) v.Options |= TVariabile::OptForceInt32;
    if (attrIsOne(e, "BCDtoINT")) v.Options |= TVariabile::OptBcdToInt;
    if (attrIsOne(e, "TP_Mod_Regs")) v.Options |= TVariabile::OptTimePointRegs;
    v.TP_Mod_Year = low16(attrOr(e, "TP_Mod_Year", 0));
    v.Position = low16(attrOr(e, "Position", 1));
    v.Post_Ope = rules.postOperation ? low8(attrOr(e, "Post_Operation", 0)) : 0;
    return v;
}

TNodo readNodeFields(pugi::xml_node element, bool wireless, const NodeReadRules& rules) {
    AttributeCursor e(element);
    TNodo n;
    n.wireless = wireless;
    if (wireless) {
        n.ID = static_cast<std::uint32_t>(attrOr(e, "wMBus_Add", 0));
        n.RSSI = low16(attrOr(e, "wMBus_RSSI", 0));
    } else {
        n.ID_Type = low8(attrOr(e, "Node_ID_Type", 0));
        const auto idAttr = e.find("ID");
        const auto id = idAttr ? parseInt64(idAttr.value()) : std::nullopt;
        if (id)
            n.ID = static_cast<std::uint32_t>(static_cast<std::uint64_t>(*id));
        else
            n.ID = static_cast<std::uint32_t>(attrOr(e, n.ID_Type == 0 ? "ID_Primary" : "ID_Secondary", 1));
        n.SND_NKE = low8(attrOr(e, "Send_SND_NKE", 0));
        n.Reset_App = low8(attrOr(e, "Reset_App", 0));
        const auto cut = attrNumber(e, "Cut_After");
        n.Cut_After = cut ? static_cast<std::uint8_t>(static_cast<std::uint32_t>(*cut) + 1u) : 250;
    }
    n.Node_State = low16(attrOr(e, "Node_State", 0));
    n.Ident_Num = low16(attrOr(e, "Ident_Num", 0));
    n.BCDtoINT_IN = low8(attrOr(e, "BCDtoINT_IN", 0));
    n.Swap_IN = low8(attrOr(e, "Swap_IN", 0));
    n.Var_Type = low8(attrOr(e, "Var_List_Type", 0));
    if (rules.manufacturerData) {
        n.Mamu_Spec_Data = low16(attrOr(e, "Manufacturer_Specific_Data", 0));
        n.MSD_Length = low8(attrOr(e, "MSD_Length", 0));
        n.MSD_Offset = low8(attrOr(e, "MSD_Offset", 0));
    }
    if (rules.accessNumber) n.Access_Number = low16(attrOr(e, "Access_Number", 0));
    return n;
}

TKey_Item readKey(pugi::xml_node element, const std::string& label) {
    AttributeCursor e(element);
    TKey_Item key;
    key.wMBus_ManID = low16(attrOr(e, "wMBus_ManID", 0));
    key.wMBus_Add = static_cast<std::uint32_t>(attrOr(e, "wMBus_Add", 0));
    key.wMBus_Ver = low8(attrOr(e, "wMBus_Ver", 0));
    key.wMBus_DevType = low8(attrOr(e, "wMBus_DevType", 0));
    const auto enable = attrOr(e, "wMBus_En_Key", 0);
    key.wMBus_En_Key = low8(enable);
    if (enable == 1) {
        // A key in use must be complete: a byte that is missing or not a number would give
        // the converter a wrong key without anyone noticing.
        for (std::size_t i = 0; i < key.Key.size(); ++i) {
            const std::string name = "wMBus_Key_" + std::to_string(i + 1);
            const auto attr = e.find(name.c_str());
            const auto value = attr ? parseInt32(attr.value()) : std::nullopt;
            if (!value)
                throw ImageBuildError("M_Bus.xml, " + label + ": the key byte \"" + name +
                                      (attr ? "\" does not hold a number (" + quotedText(attr.value()) + ")."
                                            : "\" is missing; the node's key is in use."));
            key.Key[i] = low8(*value);
        }
    }
    return key;
}

bool nodeEnabled(pugi::xml_node e, const NodeReadRules& rules) {
    if (rules.enableTest == NodeReadRules::EnableTest::TextIsNotZero) {
        const auto attr = e.attribute("Node_Enable");
        return !(attr && std::string_view(attr.value()) == "0");
    }
    AttributeCursor attributes(e);
    return attrOr(attributes, "Node_Enable", 1) == 1;
}

}  // namespace

NetworkNodes NodeReader::read(pugi::xml_node root, const NodeReadRules& rules, LeftOutList* leftOut) {
    NetworkNodes nodes;
    std::size_t nodeNumber = 0;
    auto note = [&](LeftOut::Kind kind, pugi::xml_node e) {
        if (leftOut) leftOut->add({kind, nodeNumber, e.attribute("Descrizione").value(), {}, {}});
    };
    for (auto e = root.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element) continue;
        ++nodeNumber;
        if (!nodeEnabled(e, rules)) continue;
        AttributeCursor attributes(e);
        // A node written as wireless (MBus_Type other than 1) on a model without a radio.
        const bool writtenWireless = attrOr(attributes, "MBus_Type", 1) != 1;
        const bool wireless = rules.nodeTypes && writtenWireless;
        if (!wireless && !rules.wiredNodes) {
            note(LeftOut::Kind::WiredNodeWithoutPort, e);
            continue;
        }

        TNodo node = readNodeFields(e, wireless, rules);
        node.label = describe("node", nodeNumber, e, "Descrizione");
        node.number = nodeNumber;
        std::size_t varNumber = 0;
        for (auto v = e.first_child(); v; v = v.next_sibling()) {
            if (v.type() != pugi::node_element) continue;
            ++varNumber;
            const auto enable = v.attribute("Enable");
            if (!enable || std::string_view(enable.value()) != "1") continue;
            node.Vars.push_back(readVariable(VariableContext(node.label, varNumber, v), rules));
            node.Vars.back().number = varNumber;
        }
        if (node.Vars.empty()) {
            note(LeftOut::Kind::NodeWithoutEnabledVariable, e);
            continue;
        }
        if (writtenWireless && !rules.radio) note(LeftOut::Kind::WirelessNodeWithoutRadio, e);
        if (wireless) {
            nodes.keys.push_back(readKey(e, node.label));
            nodes.wireless.push_back(std::move(node));
        } else {
            nodes.wired.push_back(std::move(node));
        }
    }
    return nodes;
}

}  // namespace cardenor::image
