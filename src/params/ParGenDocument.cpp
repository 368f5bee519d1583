#include "params/ParGenDocument.h"

#include <pugixml.hpp>

#include "base/DeviceCapabilities.h"
#include "base/DeviceCatalog.h"
#include "common/AtomicFile.h"
#include "common/NumberText.h"
#include "common/ParGenElements.h"
#include "common/XmlText.h"

namespace cardenor {

namespace {

enum class Kind { Flag, Choice, Number, Polls };

// One element of ParGen.xml: its name, its encoding and the editor value it is stored from.
struct ElementDef {
    const char* name;
    Kind kind;
    bool ParGenFields::*flag;
    int ParGenFields::*choice;
    int choiceCount;
    std::string ParGenFields::*number;
};

constexpr ElementDef flagDef(const char* name, bool ParGenFields::*m) {
    return {name, Kind::Flag, m, nullptr, 0, nullptr};
}
constexpr ElementDef choiceDef(const char* name, int ParGenFields::*m, int count) {
    return {name, Kind::Choice, nullptr, m, count, nullptr};
}
constexpr ElementDef numberDef(const char* name, std::string ParGenFields::*m) {
    return {name, Kind::Number, nullptr, nullptr, 0, m};
}

using F = ParGenFields;

// Every element of the document.
const ElementDef kElements[] = {
    choiceDef(pargen::Sel_Dev, &F::Sel_Dev, 2),
    choiceDef(pargen::Sel_Dev_MBus_Present, &F::Sel_Dev_MBus_Present, 2),
    flagDef(pargen::Eth_Conn_DHCP_Cable, &F::Eth_Conn_DHCP_Cable),
    numberDef(pargen::IP_1, &F::IP_1),
    numberDef(pargen::IP_2, &F::IP_2),
    numberDef(pargen::IP_3, &F::IP_3),
    numberDef(pargen::IP_4, &F::IP_4),
    numberDef(pargen::SM_1, &F::SM_1),
    numberDef(pargen::SM_2, &F::SM_2),
    numberDef(pargen::SM_3, &F::SM_3),
    numberDef(pargen::SM_4, &F::SM_4),
    numberDef(pargen::GA_1, &F::GA_1),
    numberDef(pargen::GA_2, &F::GA_2),
    numberDef(pargen::GA_3, &F::GA_3),
    numberDef(pargen::GA_4, &F::GA_4),
    flagDef(pargen::Gat_Enable, &F::Gat_Enable),
    numberDef(pargen::TCP_Port, &F::TCP_Port),
    numberDef(pargen::TCP_Conn_TimeOut, &F::TCP_Conn_TimeOut),
    flagDef(pargen::Reset_24H, &F::Reset_24H),
    choiceDef(pargen::Meter_Baud, &F::Meter_Baud, 8),
    choiceDef(pargen::Meter_Par, &F::Meter_Par, 3),
    {pargen::Meter_Req_Type, Kind::Polls, nullptr, &F::Meter_Polls, 3, nullptr},
    numberDef(pargen::Meter_Req_Delay, &F::Meter_Req_Delay),
    numberDef(pargen::Node_State, &F::Node_State),
    flagDef(pargen::Enable_Use_Fix_C_Field, &F::Enable_Use_Fix_C_Field),
    choiceDef(pargen::Use_Fix_C_Field_Value, &F::Use_Fix_C_Field_Value, 2),
    flagDef(pargen::Reply_Exception_Until_First_Read, &F::Reply_Exception_Until_First_Read),
    choiceDef(pargen::MBus_Convert_Float_Option_Words_Order, &F::MBus_Convert_Float_Option_Words_Order, 2),
    numberDef(pargen::Meter_Extention_TimeOut, &F::Meter_Extention_TimeOut),
    choiceDef(pargen::MBUS_Ser, &F::MBUS_Ser, 2),
    choiceDef(pargen::Mod_Ser, &F::Mod_Ser, 2),
    choiceDef(pargen::Mod_Baud, &F::Mod_Baud, 8),
    choiceDef(pargen::Mod_Par, &F::Mod_Par, 3),
    numberDef(pargen::Mod_Id, &F::Mod_Id),
    choiceDef(pargen::Mod_StopBit, &F::Mod_StopBit, 2),
    choiceDef(pargen::Mod_Protocol, &F::Mod_Protocol, 5),
    choiceDef(pargen::wMBus_Mode, &F::wMBus_Mode, 5),
    choiceDef(pargen::wMBus_Radio_Channel, &F::wMBus_Radio_Channel, 9),
};

const ElementDef& elementDef(std::string_view name) {
    for (const auto& def : kElements)
        if (name == def.name) return def;
    // The order tables below only name elements of kElements.
    return kElements[0];
}

// One entry of a type's writing order; `fixed` is the text always written, if any.
struct OrderEntry {
    const char* name;
    const char* fixed = nullptr;
};

#define CARDENOR_ETHERNET_ELEMENTS                                                                                  \
    {pargen::IP_1}, {pargen::IP_2}, {pargen::IP_3}, {pargen::IP_4}, {pargen::SM_1}, {pargen::SM_2}, {pargen::SM_3}, \
        {pargen::SM_4}, {pargen::GA_1}, {pargen::GA_2}, {pargen::GA_3}, {pargen::GA_4}, {                           \
        pargen::Gat_Enable                                                                                          \
    }

const std::vector<OrderEntry> kOrderType1 = {
    {pargen::Sel_Dev},
    {pargen::Eth_Conn_DHCP_Cable},
    CARDENOR_ETHERNET_ELEMENTS,
    {pargen::TCP_Port},
    {pargen::TCP_Conn_TimeOut},
    {pargen::Reset_24H},
    {pargen::Meter_Baud},
    {pargen::Meter_Par},
    {pargen::Meter_Req_Type},
    {pargen::Meter_Req_Delay},
    {pargen::Node_State},
    {pargen::Enable_Use_Fix_C_Field},
    {pargen::Use_Fix_C_Field_Value},
    {pargen::Reply_Exception_Until_First_Read},
    {pargen::MBus_Convert_Float_Option_Words_Order},
    {pargen::Meter_Extention_TimeOut},
};

const std::vector<OrderEntry> kOrderType2 = {
    {pargen::Sel_Dev},
    {pargen::Sel_Dev_MBus_Present, "1"},
    {pargen::Mod_Ser},
    {pargen::Mod_Baud},
    {pargen::Mod_Par},
    {pargen::Mod_Id},
    {pargen::Mod_StopBit},
    {pargen::Mod_Protocol},
    {pargen::Meter_Baud},
    {pargen::Meter_Par},
    {pargen::Meter_Req_Type},
    {pargen::Meter_Req_Delay},
    {pargen::Node_State},
    {pargen::Enable_Use_Fix_C_Field},
    {pargen::Use_Fix_C_Field_Value},
    {pargen::MBus_Convert_Float_Option_Words_Order},
    {pargen::Meter_Extention_TimeOut},
    CARDENOR_ETHERNET_ELEMENTS,
    {pargen::Reset_24H},
};

const std::vector<OrderEntry> kOrderType3 = {
    {pargen::Sel_Dev},        {pargen::Sel_Dev_MBus_Present, "1"},
    {pargen::Mod_Ser},        {pargen::Mod_Baud},
    {pargen::Mod_Par},        {pargen::Mod_Id},
    {pargen::Mod_StopBit},    {pargen::Mod_Protocol},
    {pargen::Meter_Baud},     {pargen::Meter_Par},
    {pargen::Meter_Req_Type}, {pargen::Meter_Req_Delay},
    {pargen::Node_State},     CARDENOR_ETHERNET_ELEMENTS,
    {pargen::Reset_24H},
};

const std::vector<OrderEntry> kOrderType4 = {
    {pargen::Mod_Ser},        {pargen::Mod_Baud},        {pargen::Mod_Par},    {pargen::Mod_Id},
    {pargen::Mod_StopBit},    {pargen::Mod_Protocol},    {pargen::Meter_Baud}, {pargen::Meter_Par},
    {pargen::Meter_Req_Type}, {pargen::Meter_Req_Delay}, {pargen::Node_State}, {pargen::MBUS_Ser},
};

const std::vector<OrderEntry> kOrderType5 = {
    {pargen::Mod_Ser, "1"},   {pargen::Mod_Baud},        {pargen::Mod_Par},    {pargen::Mod_Id},
    {pargen::Mod_StopBit},    {pargen::Mod_Protocol},    {pargen::Meter_Baud}, {pargen::Meter_Par},
    {pargen::Meter_Req_Type}, {pargen::Meter_Req_Delay}, {pargen::Node_State},
};

const std::vector<OrderEntry> kOrderType6 = {
    {pargen::Sel_Dev_MBus_Present},
    {pargen::Mod_Ser},
    {pargen::Mod_Baud},
    {pargen::Mod_Par},
    {pargen::Mod_Id},
    {pargen::Mod_StopBit},
    {pargen::wMBus_Mode},
    {pargen::wMBus_Radio_Channel},
    {pargen::MBus_Convert_Float_Option_Words_Order},
    {pargen::Meter_Extention_TimeOut},
    {pargen::Meter_Baud},
    {pargen::Meter_Par},
    {pargen::Meter_Req_Type},
    {pargen::Meter_Req_Delay},
    {pargen::Node_State},
    CARDENOR_ETHERNET_ELEMENTS,
    {pargen::Reset_24H},
};

const std::vector<OrderEntry> kOrderType7 = {
    {pargen::Sel_Dev_MBus_Present},
    CARDENOR_ETHERNET_ELEMENTS,
    {pargen::TCP_Port},
    {pargen::TCP_Conn_TimeOut},
    {pargen::Reset_24H},
    {pargen::wMBus_Mode},
    {pargen::wMBus_Radio_Channel},
    {pargen::MBus_Convert_Float_Option_Words_Order},
    {pargen::Meter_Extention_TimeOut},
    {pargen::Meter_Baud},
    {pargen::Meter_Par},
    {pargen::Meter_Req_Type},
    {pargen::Meter_Req_Delay},
    {pargen::Node_State},
};

#undef CARDENOR_ETHERNET_ELEMENTS

const std::vector<OrderEntry>& writingOrder(int deviceType) {
    static const std::vector<OrderEntry> none;
    switch (deviceType) {
        case 1:
        case 1001:
            return kOrderType1;
        case 2:
            return kOrderType2;
        case 3:
            return kOrderType3;
        case 4:
            return kOrderType4;
        case 5:
            return kOrderType5;
        case 6:
            return kOrderType6;
        case 7:
        case 1007:
            return kOrderType7;
        default:
            return none;
    }
}

// Text content of an element: all character data below it, in document order. Hostile
// documents may nest deeply, so the recursion follows at most 32 levels.
std::string boundedTextContent(pugi::xml_node node, int depth = 0) {
    std::string out;
    for (auto child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            out += child.value();
        else if (child.type() == pugi::node_element && depth < 32)
            out += boundedTextContent(child, depth + 1);
    }
    return out;
}

}  // namespace

ParGenDocument ParGenDocument::fromDom(const pugi::xml_document& doc) {
    ParGenDocument result;
    const auto root = firstElement(doc);
    if (!root) return result;
    // pugixml accepts several top-level elements; XML (and the original reader) does not.
    for (auto node = root.next_sibling(); node; node = node.next_sibling())
        if (node.type() == pugi::node_element) return result;
    return fromRoot(root);
}

ParGenDocument ParGenDocument::fromRoot(pugi::xml_node root) {
    ParGenDocument result;
    if (!root) return result;
    result.m_exists = true;
    for (auto child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        result.m_texts.try_emplace(child.name(), boundedTextContent(child));
    }
    return result;
}

ParGenDocument ParGenDocument::load(const std::filesystem::path& file) {
    pugi::xml_document doc;
    if (!loadXmlFile(file, doc)) return {};
    return fromDom(doc);
}

ParGenDocument ParGenDocument::parse(std::string_view bytes) {
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_comments)) return {};
    return fromDom(doc);
}

std::optional<std::string> ParGenDocument::text(std::string_view element) const {
    const auto it = m_texts.find(element);
    if (it == m_texts.end()) return std::nullopt;
    return it->second;
}

std::string meterReqTypeText(int pollsEntry, int deviceType) {
    if (pollsFixedCyclic(deviceType)) return "0";
    if (pollsEntry == kPollsOnRequest) return "1";
    if (deviceCapabilities(deviceType).passivePolling) return pollsEntry == kPollsCyclic ? "0" : "2";
    return "0";
}

int pollsEntryFromMeterReqType(const std::optional<std::string>& text, int deviceType) {
    if (pollsFixedCyclic(deviceType)) return kPollsCyclic;
    if (!text || *text == "1") return kPollsOnRequest;
    if (deviceCapabilities(deviceType).passivePolling) return *text == "0" ? kPollsCyclic : kPollsPassive;
    return kPollsCyclic;
}

ParGenFields ParGenDocument::fields(int deviceType) const {
    ParGenFields out = parGenDefaults(deviceType);
    for (const auto& entry : writingOrder(deviceType)) {
        const auto& def = elementDef(entry.name);
        const std::optional<std::string> stored = entry.fixed ? std::optional<std::string>(entry.fixed)
                                                  : m_exists  ? text(def.name)
                                                              : std::nullopt;
        switch (def.kind) {
            case Kind::Flag:
                if (stored) out.*def.flag = (*stored == "1");
                break;
            case Kind::Number:
                if (stored) out.*def.number = *stored;
                break;
            case Kind::Choice:
                // A text that is not a number, or an index outside the list, gives the default entry.
                if (stored) {
                    const auto index = parseInt32(*stored);
                    if (index && *index >= 0 && *index < def.choiceCount) out.*def.choice = *index;
                }
                break;
            case Kind::Polls:
                out.Meter_Polls = pollsEntryFromMeterReqType(stored, deviceType);
                break;
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> parGenElements(const ParGenFields& fields, int deviceType) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& entry : writingOrder(deviceType)) {
        const auto& def = elementDef(entry.name);
        std::string value;
        if (entry.fixed) {
            value = entry.fixed;
        } else {
            switch (def.kind) {
                case Kind::Flag:
                    value = fields.*def.flag ? "1" : "0";
                    break;
                case Kind::Number:
                    value = fields.*def.number;
                    break;
                case Kind::Choice:
                    value = std::to_string(fields.*def.choice);
                    break;
                case Kind::Polls:
                    value = meterReqTypeText(fields.Meter_Polls, deviceType);
                    break;
            }
        }
        out.emplace_back(def.name, std::move(value));
    }
    return out;
}

std::string parGenToXml(const ParGenFields& fields, int deviceType) {
    pugi::xml_document doc;
    auto root = doc.append_child(pargen::GeneralParameter);
    doc.append_child(pugi::node_comment).set_value(("SW_VERSION = " + deviceModel(deviceType).version).c_str());
    for (const auto& [name, value] : parGenElements(fields, deviceType))
        root.append_child(name.c_str()).text().set(value.c_str());
    return xmlToString(doc);
}

std::string saveParGen(const std::filesystem::path& file, const ParGenFields& fields, int deviceType) {
    return saveFileAtomically(file, parGenToXml(fields, deviceType));
}

}  // namespace cardenor
