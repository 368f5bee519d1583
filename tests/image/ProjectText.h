/*
 * Builds the input texts of test projects in memory and reads numbers back out of compiled banks.
 * Xml composes elements into strings; variable, wiredNode and wirelessNode return elements that
 * carry the attributes the tests rely on, network wraps nodes in the network root, and ParGen
 * yields the general parameter document with a default value for each element. compile feeds both
 * texts through ProjectDocuments into an ImageBuilder and hands it back, and le16 and le32 read
 * little-endian numbers from a bank for assertions. A child is serialised when it is added, so
 * later changes to that child do not reach its parent.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image/ImageBuilder.h"
#include "image/ProjectDocuments.h"

namespace cardenor::image::test {

// A small builder for the XML of test projects: an element with attributes (set replaces,
// remove drops), text and children, written without indentation.
class Xml {
public:
    explicit Xml(std::string name) : m_name(std::move(name)) {}

    // An existing key keeps its place and only takes the new value, so the attribute order in the
    // output stays fixed.
    Xml& set(const std::string& key, const std::string& value) {
        for (auto& a : m_attrs)
            if (a.first == key) {
                a.second = value;
                return *this;
            }
        m_attrs.emplace_back(key, value);
        return *this;
    }
    Xml& remove(const std::string& key) {
        // Removing a key that is absent changes nothing; tests use this to leave out required
        // attributes.
        std::erase_if(m_attrs, [&](const auto& a) { return a.first == key; });
        return *this;
    }
    Xml& add(const Xml& child) {
        // The child is turned into text now, a snapshot of its state at this call.
        m_children.push_back(child.str());
        return *this;
    }
    Xml& text(const std::string& t) {
        m_text = t;
        return *this;
    }
    // Example: Xml("Nodo").set("A", "1").str() gives <Nodo A="1"/>, and Xml("X").text("5").str()
    // gives <X>5</X>. Names, values and text go in unescaped.
    std::string str() const {
        std::string out = "<" + m_name;
        for (const auto& [k, v] : m_attrs) out += " " + k + "=\"" + v + "\"";
        // An empty text with no children gives a self-closing element, so text("") reads the same
        // as no text.
        if (m_children.empty() && m_text.empty()) return out + "/>";
        out += ">" + m_text;
        for (const auto& c : m_children) out += c;
        return out + "</" + m_name + ">";
    }

private:
    std::string m_name;
    std::vector<std::pair<std::string, std::string>> m_attrs;
    std::vector<std::string> m_children;
    std::string m_text;
};

// An enabled variable with every required attribute: "16" bits in register 10.
inline Xml variable(const std::string& desc = "v") {
    // Uses ModReg 10 and Dim 1; SingleImage tests expect register 10 and a status value of 2 for a
    // plain variable.
    return Xml("Variabile")
        .set("Enable", "1")
        .set("Desc", desc)
        .set("Type", "0")
        .set("Fun_Field", "0")
        .set("Dim", "1")
        .set("ModReg", "10")
        .set("ModScale", "0");
}

// An enabled wired node by primary address.
inline Xml wiredNode(int primary, const std::string& desc = "node") {
    // Secondary address 1 and Node_ID_Type 0; MBus_Type 1 here against 0 in wirelessNode.
    return Xml("Nodo")
        .set("Node_Enable", "1")
        .set("ID_Primary", std::to_string(primary))
        .set("ID_Secondary", "1")
        .set("Descrizione", desc)
        .set("Node_ID_Type", "0")
        .set("MBus_Type", "1");
}

// An enabled wireless node with its link-layer address.
inline Xml wirelessNode(const std::string& address, const std::string& desc = "radio") {
    // Carries no ID_Primary or ID_Secondary, only the wireless attributes.
    return Xml("Nodo")
        .set("Node_Enable", "1")
        .set("Descrizione", desc)
        .set("MBus_Type", "0")
        .set("wMBus_Add", address)
        .set("wMBus_ManID", "0")
        .set("wMBus_Ver", "0")
        .set("wMBus_DevType", "0")
        .set("wMBus_En_Key", "0");
}

// An empty list gives <M-Bus_Network/>, a network with no nodes.
inline std::string network(std::initializer_list<Xml> nodes) {
    Xml root("M-Bus_Network");
    for (const auto& n : nodes) root.add(n);
    return root.str();
}

// ParGen.xml with every element of every model at the editor's defaults (wired port present);
// set() changes one, remove() drops it.
class ParGen {
public:
    ParGen() {
        // The elements are kept in this order and written in it; values stay text as written, such
        // as "0xFF" for Node_State.
        for (const auto& [k, v] :
             std::initializer_list<std::pair<const char*, const char*>>{{"Sel_Dev", "0"},
                                                                        {"Sel_Dev_MBus_Present", "1"},
                                                                        {"Eth_Conn_DHCP_Cable", "0"},
                                                                        {"IP_1", "192"},
                                                                        {"IP_2", "168"},
                                                                        {"IP_3", "0"},
                                                                        {"IP_4", "10"},
                                                                        {"SM_1", "255"},
                                                                        {"SM_2", "255"},
                                                                        {"SM_3", "255"},
                                                                        {"SM_4", "0"},
                                                                        {"GA_1", "192"},
                                                                        {"GA_2", "168"},
                                                                        {"GA_3", "0"},
                                                                        {"GA_4", "1"},
                                                                        {"Gat_Enable", "0"},
                                                                        {"TCP_Port", "502"},
                                                                        {"TCP_Conn_TimeOut", "2"},
                                                                        {"Reset_24H", "0"},
                                                                        {"Meter_Baud", "3"},
                                                                        {"Meter_Par", "1"},
                                                                        {"Meter_Req_Type", "1"},
                                                                        {"Meter_Req_Delay", "100"},
                                                                        {"Node_State", "0xFF"},
                                                                        {"Enable_Use_Fix_C_Field", "0"},
                                                                        {"Use_Fix_C_Field_Value", "0"},
                                                                        {"Reply_Exception_Until_First_Read", "0"},
                                                                        {"MBus_Convert_Float_Option_Words_Order", "0"},
                                                                        {"Meter_Extention_TimeOut", "0"},
                                                                        {"MBUS_Ser", "1"},
                                                                        {"Mod_Ser", "1"},
                                                                        {"Mod_Baud", "7"},
                                                                        {"Mod_Par", "0"},
                                                                        {"Mod_Id", "1"},
                                                                        {"Mod_StopBit", "0"},
                                                                        {"Mod_Protocol", "0"},
                                                                        {"wMBus_Mode", "0"},
                                                                        {"wMBus_Radio_Channel", "0"}})
            m_elements.emplace_back(k, v);
    }
    // A name not yet present is appended at the end, so a test can add an element the defaults do
    // not list.
    ParGen& set(const std::string& name, const std::string& value) {
        for (auto& e : m_elements)
            if (e.first == name) {
                e.second = value;
                return *this;
            }
        m_elements.emplace_back(name, value);
        return *this;
    }
    // Lets RefusedSettings and AbortedSingleBankBuildWritesNothing drop one required element.
    ParGen& remove(const std::string& name) {
        std::erase_if(m_elements, [&](const auto& e) { return e.first == name; });
        return *this;
    }
    std::string str() const {
        Xml root("GeneralParameter");
        // Each element becomes <Name>value</Name> under GeneralParameter, for example
        // <Sel_Dev>0</Sel_Dev>.
        for (const auto& [k, v] : m_elements) root.add(Xml(k).text(v));
        return root.str();
    }

private:
    std::vector<std::pair<std::string, std::string>> m_elements;
};

// Compiles a project held in memory; nullopt stands for a missing document.
inline std::unique_ptr<ImageBuilder> compile(int type, int variant, const std::optional<std::string>& parGen,
                                             const std::optional<std::string>& mbus) {
    ProjectDocuments docs;
    // A nullopt argument leaves that document out, which is how tests build images with no
    // settings or no network.
    docs.loadText(parGen, mbus);
    auto builder = std::make_unique<ImageBuilder>(type, variant);
    // Build_Images can throw ImageBuildError, which reaches the caller because compile does not
    // catch it; RefusedSettings relies on this.
    builder->Build_Images(docs);
    return builder;
}

// Reading helpers over a bank buffer.
inline std::uint32_t le16(const ImageBuffer& b, std::size_t pos) { return b.at(pos) | (b.at(pos + 1) << 8); }
inline std::uint32_t le32(const ImageBuffer& b, std::size_t pos) {
    // The top byte is widened to uint32 before the 24-bit shift, so a value of 0x80 or more is
    // shifted in unsigned arithmetic rather than as a promoted int.
    return b.at(pos) | (b.at(pos + 1) << 8) | (b.at(pos + 2) << 16) | (std::uint32_t{b.at(pos + 3)} << 24);
}

}  // namespace cardenor::image::test
