#include "network/NetworkDocumentReader.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

#include "common/NumberText.h"
#include "common/QuotedText.h"
#include "network/NetworkModel.h"

namespace cardenor {

namespace {

// What one element's walk collects besides the fields themselves.
struct NodeRead {
    TNodo& node;
    std::optional<std::int32_t> legacyId;  // "ID": an address of the kind Node_ID_Type names
    std::int32_t enable = 1;               // "Node_Enable" as a whole number (the field keeps 8 bits)
};

struct VariableRead {
    TVariabile& variable;
    unsigned readable = 0;  // bits of the required numbers that were read
};

// The numbers a variable cannot do without, with the editor's caption for the message.
enum RequiredBit : unsigned { kType = 1, kFunction = 2, kDimension = 4, kRegister = 8 };
struct RequiredNumber {
    RequiredBit bit;
    const char* attribute;
    const char* caption;
};
constexpr std::array<RequiredNumber, 4> kRequired{{{kType, "Type", "Type of Data"},
                                                   {kFunction, "Fun_Field", "Function Field"},
                                                   {kDimension, "Dim", "Dimension (bit)"},
                                                   {kRegister, "ModReg", "Modbus Register"}}};

template <typename Read>
struct Attribute {
    const char* name;
    bool wirelessOnly;  // read only by the models with a radio
    void (*store)(Read&, std::string_view);
};

// An integer field: the number's low bits, or the fallback when the text is not a number.
template <auto Member, std::int32_t Fallback>
void integer(NodeRead& r, std::string_view text) {
    using Field = std::remove_reference_t<decltype(r.node.*Member)>;
    r.node.*Member = static_cast<Field>(parseInt32(text).value_or(Fallback));
}
template <auto Member>
void text(NodeRead& r, std::string_view value) {
    r.node.*Member = value;
}
template <std::size_t K>
void keyByte(NodeRead& r, std::string_view value) {
    r.node.wMBus_Key[K] = value;
}
void legacyId(NodeRead& r, std::string_view text) { r.legacyId = parseInt32(text); }
void nodeEnable(NodeRead& r, std::string_view text) {
    r.enable = parseInt32(text).value_or(1);
    r.node.Enable = static_cast<std::uint8_t>(r.enable);
}

template <auto Member, std::int32_t Fallback>
void integer(VariableRead& r, std::string_view text) {
    using Field = std::remove_reference_t<decltype(r.variable.*Member)>;
    r.variable.*Member = static_cast<Field>(parseInt32(text).value_or(Fallback));
}
template <auto Member, RequiredBit Bit>
void required(VariableRead& r, std::string_view text) {
    if (const auto value = parseInt32(text)) {
        r.variable.*Member = *value;
        r.readable |= Bit;
    }
}
// Flags of a variable: only the exact text "1" is true.
template <auto Member>
void flag(VariableRead& r, std::string_view text) {
    r.variable.*Member = text == "1";
}
template <auto Member>
void text(VariableRead& r, std::string_view value) {
    r.variable.*Member = value;
}
// Storage numbers use the whole unsigned 32-bit range.
void storageNumber(VariableRead& r, std::string_view text) {
    r.variable.Storage_Number = static_cast<std::uint32_t>(parseInt64(text).value_or(0));
}

// The attributes in the order the writer writes them, which is the order of the usual document.
constexpr Attribute<NodeRead> kNodeAttributes[] = {
    {"Node_Enable", false, nodeEnable},
    {"ID_Primary", false, integer<&TNodo::Node_Pri, 1>},
    {"ID_Secondary", false, integer<&TNodo::Node_Sec, 1>},
    {"Descrizione", false, text<&TNodo::Description>},
    {"Send_SND_NKE", false, integer<&TNodo::Send_SNK, 0>},
    {"Reset_App", false, integer<&TNodo::Reset_App, 0>},
    {"Node_State", false, integer<&TNodo::Node_State, 0>},
    {"Ident_Num", false, integer<&TNodo::Ident_Num, 0>},
    {"BCDtoINT_IN", false, integer<&TNodo::BCDtoINT_IN, 0>},
    {"Swap_IN", false, integer<&TNodo::Swap_Ident, 0>},
    {"Node_ID_Type", false, integer<&TNodo::Node_ID_Type, 0>},
    {"Var_List_Type", false, integer<&TNodo::Var_List_Type, 0>},
    {"Cut_After", false, integer<&TNodo::Cut_After, 0>},
    {"Manufacturer_Specific_Data", false, integer<&TNodo::Manufacturer_Spec, 0>},
    {"MSD_Length", false, integer<&TNodo::MSD_Length, 0>},
    {"MSD_Offset", false, integer<&TNodo::MSD_Offset, 0>},
    {"Access_Number", false, integer<&TNodo::Access_Number, 0>},
    {"MBus_Type", true, integer<&TNodo::MBus_Type, 1>},
    {"wMBus_ManID", true, text<&TNodo::wMBus_ManID>},
    {"wMBus_Add", true, text<&TNodo::wMBus_Add>},
    {"wMBus_Ver", true, text<&TNodo::wMBus_Ver>},
    {"wMBus_DevType", true, text<&TNodo::wMBus_DevType>},
    {"wMBus_En_Key", true, integer<&TNodo::wMBus_En_Key, 0>},
    {"wMBus_Key_1", true, keyByte<0>},
    {"wMBus_Key_2", true, keyByte<1>},
    {"wMBus_Key_3", true, keyByte<2>},
    {"wMBus_Key_4", true, keyByte<3>},
    {"wMBus_Key_5", true, keyByte<4>},
    {"wMBus_Key_6", true, keyByte<5>},
    {"wMBus_Key_7", true, keyByte<6>},
    {"wMBus_Key_8", true, keyByte<7>},
    {"wMBus_Key_9", true, keyByte<8>},
    {"wMBus_Key_10", true, keyByte<9>},
    {"wMBus_Key_11", true, keyByte<10>},
    {"wMBus_Key_12", true, keyByte<11>},
    {"wMBus_Key_13", true, keyByte<12>},
    {"wMBus_Key_14", true, keyByte<13>},
    {"wMBus_Key_15", true, keyByte<14>},
    {"wMBus_Key_16", true, keyByte<15>},
    {"wMBus_RSSI", true, integer<&TNodo::RSSI, 0>},
    // Written by scans only: one address whose kind Node_ID_Type gives.
    {"ID", false, legacyId},
};

constexpr Attribute<VariableRead> kVariableAttributes[] = {
    {"Enable", false, flag<&TVariabile::Enable>},
    {"Desc", false, text<&TVariabile::Description>},
    {"Type", false, required<&TVariabile::Type_Of_Data, kType>},
    {"Fun_Field", false, required<&TVariabile::Function_Field, kFunction>},
    {"Dim", false, required<&TVariabile::Dimension, kDimension>},
    {"Unit", false, integer<&TVariabile::Unita, 0>},
    {"ModReg", false, required<&TVariabile::Modbus_Register, kRegister>},
    {"ModScale", false, integer<&TVariabile::Modbus_Scale, 0>},
    {"StoNumber", false, storageNumber},
    {"Tariff", false, integer<&TVariabile::Tariff, 0>},
    {"VIFE", false, integer<&TVariabile::VIFE, 0>},
    {"BCDtoINT", false, flag<&TVariabile::BCDtoINT>},
    {"VIF_ASCII", false, text<&TVariabile::VIF_ASCII>},
    {"Length", false, integer<&TVariabile::Length, 0>},
    {"Conv_Float", false, flag<&TVariabile::Conv_Float>},
    {"Force_Int32", false, flag<&TVariabile::Force_Int32>},
    {"TP_Mod_Regs", false, flag<&TVariabile::TP_Mod_Regs>},
    {"TP_Mod_Year", false, integer<&TVariabile::TP_Mod_Year, 0>},
    {"Position", false, integer<&TVariabile::Position, 1>},
    {"Post_Operation", false, integer<&TVariabile::Post_Operation, 0>},
};

static_assert(std::size(kNodeAttributes) <= 64 && std::size(kVariableAttributes) <= 64);

// Walks the element's attributes once. The next expected name is tried first, so the usual
// document costs one comparison per attribute; any other order is found by a full search.
template <typename Read, std::size_t N>
void walkAttributes(pugi::xml_node element, const Attribute<Read> (&table)[N], bool wireless, Read& read) {
    std::uint64_t seen = 0;
    std::size_t next = 0;
    for (auto a = element.first_attribute(); a; a = a.next_attribute()) {
        const char* name = a.name();
        std::size_t found = N;
        if (next < N && std::strcmp(table[next].name, name) == 0) {
            found = next;
        } else {
            for (std::size_t i = 0; i < N; ++i)
                if (std::strcmp(table[i].name, name) == 0) {
                    found = i;
                    break;
                }
        }
        if (found == N) continue;  // an attribute this model does not know
        next = found + 1;
        const std::uint64_t bit = std::uint64_t{1} << found;
        if ((seen & bit) != 0 || (table[found].wirelessOnly && !wireless)) continue;
        seen |= bit;
        table[found].store(read, a.value());
    }
}

std::size_t elementCount(pugi::xml_node parent) {
    std::size_t count = 0;
    for (auto e = parent.first_child(); e; e = e.next_sibling())
        if (e.type() == pugi::node_element) ++count;
    return count;
}

std::string nodeName(std::size_t number, const TNodo& node) {
    std::string name = "node " + std::to_string(number);
    if (!node.Description.empty()) name += " (" + quotedText(node.Description) + ")";
    return name;
}

}  // namespace

TNodo NetworkDocumentReader::defaultNode() {
    TNodo n;
    n.Enable = 1;
    n.Node_Pri = 1;
    n.Node_Sec = 1;
    n.MBus_Type = 1;
    return n;
}

TVariabile NetworkDocumentReader::defaultVariable() {
    TVariabile v;
    v.Position = 1;
    return v;
}

std::string NetworkDocumentReader::read(pugi::xml_node root, std::vector<TNodo>& nodes) const {
    nodes.clear();
    const bool wireless = hasWirelessMBus(m_deviceType);
    nodes.reserve(elementCount(root));

    std::size_t nodeNumber = 0;
    for (auto element = root.first_child(); element; element = element.next_sibling()) {
        if (element.type() != pugi::node_element) continue;
        ++nodeNumber;
        auto& node = nodes.emplace_back(defaultNode());
        NodeRead nodeRead{node, std::nullopt, 1};
        walkAttributes(element, kNodeAttributes, wireless, nodeRead);
        if (nodeRead.legacyId) {
            node.Node_Pri = node.Node_ID_Type == 1 ? 1 : *nodeRead.legacyId;
            node.Node_Sec = node.Node_ID_Type == 1 ? *nodeRead.legacyId : 1;
        }

        node.Var_List.reserve(elementCount(element));
        std::size_t variableNumber = 0;
        for (auto child = element.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            ++variableNumber;
            auto& variable = node.Var_List.emplace_back(defaultVariable());
            VariableRead variableRead{variable};
            walkAttributes(child, kVariableAttributes, wireless, variableRead);
            // Only a variable the converter would read must be complete: an enabled variable
            // ("1") of a node whose Node_Enable is the number 1, as the image compiler decides.
            if (!variable.Enable || nodeRead.enable != 1) continue;
            for (const auto& number : kRequired) {
                if ((variableRead.readable & number.bit) != 0) continue;
                std::string where = nodeName(nodeNumber, node) + ", variable " + std::to_string(variableNumber);
                if (!variable.Description.empty()) where += " (" + quotedText(variable.Description) + ")";
                nodes.clear();
                return where + ": the attribute \"" + number.attribute + "\" is missing or not a number (" +
                       number.caption + "); every enabled variable of an enabled node needs it.";
            }
        }
    }
    return {};
}

}  // namespace cardenor
