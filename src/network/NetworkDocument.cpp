#include "network/NetworkDocument.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <pugixml.hpp>
#include <utility>

#include "base/DeviceCatalog.h"
#include "common/AtomicFile.h"
#include "common/NumberText.h"
#include "common/XmlText.h"
#include "network/NetworkDocumentScanner.h"
#include "network/NetworkModel.h"

namespace cardenor {

namespace {

constexpr const char* kRootName = "M-Bus_Network";
constexpr const char* kNodeName = "Nodo";
constexpr const char* kVariableName = "Variabile";

constexpr std::array<const char*, 16> kKeyAttributes = {"wMBus_Key_1",  "wMBus_Key_2",  "wMBus_Key_3",  "wMBus_Key_4",
                                                        "wMBus_Key_5",  "wMBus_Key_6",  "wMBus_Key_7",  "wMBus_Key_8",
                                                        "wMBus_Key_9",  "wMBus_Key_10", "wMBus_Key_11", "wMBus_Key_12",
                                                        "wMBus_Key_13", "wMBus_Key_14", "wMBus_Key_15", "wMBus_Key_16"};

// Reads the attributes of one element. Lookups follow the writing order, so each search
// starts where the previous one stopped.
class AttributeReader {
public:
    explicit AttributeReader(pugi::xml_node element) : m_element(element), m_hint(element.first_attribute()) {}

    pugi::xml_attribute find(const char* name) { return m_element.attribute(name, m_hint); }

    std::optional<std::int32_t> integer(const char* name) {
        const auto attribute = find(name);
        if (!attribute) return std::nullopt;
        return parseInt32(attribute.value());
    }
    std::int32_t integer(const char* name, std::int32_t fallback) { return integer(name).value_or(fallback); }
    std::uint8_t byte(const char* name, std::int32_t fallback) {
        return static_cast<std::uint8_t>(integer(name, fallback));
    }
    std::optional<std::string> text(const char* name) {
        const auto attribute = find(name);
        if (!attribute) return std::nullopt;
        return std::string(attribute.value());
    }
    std::string text(const char* name, const char* fallback) { return text(name).value_or(fallback); }
    bool flag(const char* name) {
        const auto attribute = find(name);
        return attribute && std::string_view(attribute.value()) == "1";
    }

private:
    pugi::xml_node m_element;
    pugi::xml_attribute m_hint;
};

std::string inQuotes(std::string_view text) {
    std::string out = "\"";
    out.append(text).append("\"");
    return out;
}

std::string nodeName(std::size_t index, const std::string* description) {
    std::string name = "node " + std::to_string(index + 1);
    if (description) name += " (" + inQuotes(*description) + ")";
    return name;
}

std::string missingText(const char* attribute) { return "the attribute " + inQuotes(attribute) + " is missing"; }
std::string missingNumber(const char* attribute) {
    return "the attribute " + inQuotes(attribute) + " is missing or not a number";
}

std::string nodeKindText(pugi::xml_node_type type) {
    switch (type) {
        case pugi::node_comment:
            return "a comment";
        case pugi::node_pcdata:
        case pugi::node_cdata:
            return "text";
        default:
            return "a non-element item";
    }
}

// Reads one variable; returns an error text (empty on success).
std::string readVariable(pugi::xml_node element, TVariabile& v) {
    AttributeReader in(element);
    v.Enable = in.flag("Enable");
    const auto desc = in.text("Desc");
    if (!desc) return missingText("Desc");
    v.Description = *desc;
    const auto type = in.integer("Type");
    if (!type) return missingNumber("Type");
    const auto function = in.integer("Fun_Field");
    if (!function) return missingNumber("Fun_Field");
    const auto dimension = in.integer("Dim");
    if (!dimension) return missingNumber("Dim");
    v.Type_Of_Data = *type;
    v.Function_Field = *function;
    v.Dimension = *dimension;
    v.Unita = in.integer("Unit", 0);
    const auto reg = in.integer("ModReg");
    if (!reg) return missingNumber("ModReg");
    v.Modbus_Register = *reg;
    v.Modbus_Scale = in.integer("ModScale", 0);
    {
        // Storage numbers use the full unsigned 32-bit range.
        const auto attribute = in.find("StoNumber");
        const auto value = attribute ? parseInt64(attribute.value()) : std::nullopt;
        v.Storage_Number = static_cast<std::uint32_t>(value.value_or(0));
    }
    v.Tariff = in.integer("Tariff", 0);
    v.VIFE = in.byte("VIFE", 0);
    v.BCDtoINT = in.flag("BCDtoINT");
    v.VIF_ASCII = in.text("VIF_ASCII", "");
    v.Length = in.integer("Length", 0);
    v.Conv_Float = in.flag("Conv_Float");
    v.Force_Int32 = in.flag("Force_Int32");
    v.TP_Mod_Regs = in.flag("TP_Mod_Regs");
    v.TP_Mod_Year = in.integer("TP_Mod_Year", 0);
    v.Position = static_cast<std::uint16_t>(in.integer("Position", 1));
    v.Post_Operation = in.byte("Post_Operation", 0);
    return {};
}

// Reads one node with its variables; returns an error text naming the node (empty on success).
std::string readNode(pugi::xml_node element, std::size_t index, int deviceType, TNodo& n) {
    AttributeReader in(element);
    n.Enable = in.byte("Node_Enable", 1);
    const auto desc = in.text("Descrizione");
    if (!desc) return nodeName(index, nullptr) + ": " + missingText("Descrizione");
    n.Description = *desc;
    n.Node_ID_Type = in.byte("Node_ID_Type", 0);
    if (const auto legacy = in.integer("ID")) {
        // Older documents carry one address of the kind given by Node_ID_Type.
        n.Node_Pri = n.Node_ID_Type == 1 ? 1 : *legacy;
        n.Node_Sec = n.Node_ID_Type == 1 ? *legacy : 1;
    } else {
        n.Node_Pri = in.integer("ID_Primary", 1);
        n.Node_Sec = in.integer("ID_Secondary", 1);
    }
    n.Send_SNK = in.byte("Send_SND_NKE", 0);
    n.Reset_App = in.byte("Reset_App", 0);
    n.Node_State = in.integer("Node_State", 0);
    n.Ident_Num = in.integer("Ident_Num", 0);
    n.BCDtoINT_IN = in.byte("BCDtoINT_IN", 0);
    n.Swap_Ident = in.integer("Swap_IN", 0);
    n.Var_List_Type = in.byte("Var_List_Type", 0);
    n.Cut_After = in.byte("Cut_After", 0);
    n.Manufacturer_Spec = in.integer("Manufacturer_Specific_Data", 0);
    n.MSD_Length = in.byte("MSD_Length", 0);
    n.MSD_Offset = in.byte("MSD_Offset", 0);
    n.Access_Number = in.integer("Access_Number", 0);
    if (hasWirelessMBus(deviceType)) {
        n.MBus_Type = in.byte("MBus_Type", 1);
        n.wMBus_ManID = in.text("wMBus_ManID", "");
        n.wMBus_Add = in.text("wMBus_Add", "");
        n.wMBus_Ver = in.text("wMBus_Ver", "");
        n.wMBus_DevType = in.text("wMBus_DevType", "");
        n.wMBus_En_Key = in.byte("wMBus_En_Key", 0);
        for (std::size_t k = 0; k < kKeyAttributes.size(); ++k) n.wMBus_Key[k] = in.text(kKeyAttributes[k], "");
        n.RSSI = in.integer("wMBus_RSSI", 0);
    } else {
        n.MBus_Type = 1;
    }

    n.Var_List.reserve(static_cast<std::size_t>(std::distance(element.begin(), element.end())));
    std::size_t varIndex = 0;
    for (auto child = element.first_child(); child; child = child.next_sibling(), ++varIndex) {
        if (child.type() != pugi::node_element)
            return nodeName(index, &n.Description) + ": " + nodeKindText(child.type()) + " where variable " +
                   std::to_string(varIndex + 1) + " is expected";
        auto& v = n.Var_List.emplace_back();
        if (auto error = readVariable(child, v); !error.empty()) {
            const auto* varDesc = child.attribute("Desc") ? &v.Description : nullptr;
            std::string where = nodeName(index, &n.Description) + ", variable " + std::to_string(varIndex + 1);
            if (varDesc) where += " (" + inQuotes(*varDesc) + ")";
            return where + ": " + error;
        }
    }
    return {};
}

// The writer builds the text directly: attribute values escaped, no declaration, no indentation.
class DocumentWriter {
public:
    explicit DocumentWriter(std::string& out) : m_out(out) {}

    void open(const char* name) { m_out.append("<").append(name); }
    void closeOpening() { m_out.push_back('>'); }
    void closeEmpty() { m_out.append("/>"); }
    void end(const char* name) { m_out.append("</").append(name).append(">"); }

    void text(const char* name, std::string_view value) {
        attributeStart(name);
        for (const char c : value) {
            switch (c) {
                case '&':
                    m_out.append("&amp;");
                    break;
                case '<':
                    m_out.append("&lt;");
                    break;
                case '>':
                    m_out.append("&gt;");
                    break;
                case '"':
                    m_out.append("&quot;");
                    break;
                default:
                    if (static_cast<unsigned char>(c) < 32) {
                        m_out.append("&#").append(std::to_string(static_cast<int>(c))).push_back(';');
                    } else {
                        m_out.push_back(c);
                    }
            }
        }
        m_out.push_back('"');
    }
    void integer(const char* name, long long value) {
        attributeStart(name);
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
        (void)ec;
        m_out.append(digits, end).push_back('"');
    }
    void flag(const char* name, bool value) {
        attributeStart(name);
        m_out.append(value ? "1\"" : "0\"");
    }

private:
    void attributeStart(const char* name) { m_out.append(" ").append(name).append("=\""); }

    std::string& m_out;
};

void writeVariable(DocumentWriter& w, const TVariabile& v) {
    w.open(kVariableName);
    w.flag("Enable", v.Enable);
    w.text("Desc", v.Description);
    w.integer("Type", v.Type_Of_Data);
    w.integer("Fun_Field", v.Function_Field);
    w.integer("Dim", v.Dimension);
    w.integer("Unit", v.Unita);
    w.integer("ModReg", v.Modbus_Register);
    w.integer("ModScale", v.Modbus_Scale);
    w.integer("StoNumber", v.Storage_Number);
    w.integer("Tariff", v.Tariff);
    w.integer("VIFE", v.VIFE);
    w.flag("BCDtoINT", v.BCDtoINT);
    w.text("VIF_ASCII", v.VIF_ASCII);
    w.integer("Length", v.Length);
    w.flag("Conv_Float", v.Conv_Float);
    w.flag("Force_Int32", v.Force_Int32);
    w.flag("TP_Mod_Regs", v.TP_Mod_Regs);
    w.integer("TP_Mod_Year", v.TP_Mod_Year);
    w.integer("Position", v.Position);
    w.integer("Post_Operation", v.Post_Operation);
    w.closeEmpty();
}

void writeNode(DocumentWriter& w, const TNodo& n, bool wirelessModel) {
    w.open(kNodeName);
    w.integer("Node_Enable", n.Enable);
    w.integer("ID_Primary", n.Node_Pri);
    w.integer("ID_Secondary", n.Node_Sec);
    w.text("Descrizione", n.Description);
    w.integer("Send_SND_NKE", n.Send_SNK);
    w.integer("Reset_App", n.Reset_App);
    w.integer("Node_State", n.Node_State);
    w.integer("Ident_Num", n.Ident_Num);
    w.integer("BCDtoINT_IN", n.BCDtoINT_IN);
    w.integer("Swap_IN", n.Swap_Ident);
    w.integer("Node_ID_Type", n.Node_ID_Type);
    w.integer("Var_List_Type", n.Var_List_Type);
    w.integer("Cut_After", n.Cut_After);
    w.integer("Manufacturer_Specific_Data", n.Manufacturer_Spec);
    w.integer("MSD_Length", n.MSD_Length);
    w.integer("MSD_Offset", n.MSD_Offset);
    w.integer("Access_Number", n.Access_Number);
    if (wirelessModel) {
        w.integer("MBus_Type", n.MBus_Type);
        w.text("wMBus_ManID", n.wMBus_ManID);
        w.text("wMBus_Add", n.wMBus_Add);
        w.text("wMBus_Ver", n.wMBus_Ver);
        w.text("wMBus_DevType", n.wMBus_DevType);
        w.integer("wMBus_En_Key", n.wMBus_En_Key);
        for (std::size_t k = 0; k < kKeyAttributes.size(); ++k) w.text(kKeyAttributes[k], n.wMBus_Key[k]);
        w.integer("wMBus_RSSI", n.RSSI);
    }
    if (n.Var_List.empty()) {
        w.closeEmpty();
        return;
    }
    w.closeOpening();
    for (const auto& v : n.Var_List) writeVariable(w, v);
    w.end(kNodeName);
}

}  // namespace

std::string networkDocumentVersion(int DeviceType) { return deviceModel(DeviceType).version; }

namespace {

// The document text appended to out: no declaration, no indentation.
void appendDocumentText(std::string& out, const std::vector<TNodo>& nodes, int DeviceType) {
    std::size_t variables = 0;
    for (const auto& n : nodes) variables += n.Var_List.size();
    out.reserve(out.size() + 64 + nodes.size() * 900 + variables * 420);
    DocumentWriter w(out);
    const bool wireless = hasWirelessMBus(DeviceType);
    w.open(kRootName);
    if (nodes.empty()) {
        w.closeEmpty();
    } else {
        w.closeOpening();
        for (const auto& n : nodes) writeNode(w, n, wireless);
        w.end(kRootName);
    }
    out.append("<!--SW_VERSION = ").append(networkDocumentVersion(DeviceType)).append("-->");
}

// Loading and saving pass the whole file through one text buffer. Each thread keeps its buffer
// from one document to the next, so that repeated loads and saves reuse memory that is already
// mapped instead of taking fresh pages from the system every time; a buffer grown past
// kKeptBufferBytes is given back after use. A nested use gets a buffer of its own.
class DocumentBuffer {
public:
    DocumentBuffer() : m_shared(!t_inUse) {
        if (m_shared) {
            t_inUse = true;
            t_text.clear();
        }
    }
    ~DocumentBuffer() {
        if (!m_shared) return;
        if (t_text.capacity() > kKeptBufferBytes) std::string().swap(t_text);
        t_inUse = false;
    }
    DocumentBuffer(const DocumentBuffer&) = delete;
    DocumentBuffer& operator=(const DocumentBuffer&) = delete;

    std::string& text() { return m_shared ? t_text : m_own; }

private:
    static constexpr std::size_t kKeptBufferBytes = std::size_t{8} << 20;
    static thread_local std::string t_text;
    static thread_local bool t_inUse;

    bool m_shared;
    std::string m_own;
};

thread_local std::string DocumentBuffer::t_text;
thread_local bool DocumentBuffer::t_inUse = false;

// Parses a buffer the reader owns (the parser works in place, without a further copy).
NetworkReadResult parseOwnedBuffer(std::string& buffer, int DeviceType) {
    NetworkReadResult result;
    pugi::xml_document doc;
    const auto parsed = doc.load_buffer_inplace(buffer.data(), buffer.size(),
                                                pugi::parse_default | pugi::parse_comments, pugi::encoding_auto);
    if (!parsed) {
        result.error = std::string("not a well-formed XML document (") + parsed.description() + " at byte " +
                       std::to_string(parsed.offset) + ")";
        return result;
    }
    // The root is the first element, whatever its name; a leading comment or declaration is skipped.
    const auto root = firstElement(doc);
    if (!root) {
        result.error = "the document holds no root element";
        return result;
    }
    std::vector<TNodo> nodes;
    nodes.reserve(static_cast<std::size_t>(std::distance(root.begin(), root.end())));
    std::size_t index = 0;
    for (auto child = root.first_child(); child; child = child.next_sibling(), ++index) {
        if (child.type() != pugi::node_element) {
            result.error = nodeKindText(child.type()) + " where node " + std::to_string(index + 1) + " is expected";
            return result;
        }
        auto& node = nodes.emplace_back();
        if (auto error = readNode(child, index, DeviceType, node); !error.empty()) {
            result.error = std::move(error);
            return result;
        }
    }
    result.nodes = std::move(nodes);
    return result;
}

}  // namespace

NetworkReadResult parseNetworkDocument(std::string_view bytes, int DeviceType) {
    // The usual document is read in one pass; anything else goes through the XML parser.
    if (auto nodes = scanNetworkDocument(bytes, DeviceType)) return {std::move(*nodes), {}};
    std::string buffer(bytes);
    return parseOwnedBuffer(buffer, DeviceType);
}

NetworkReadResult ReadNetworkDocument(const std::filesystem::path& path, int DeviceType) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    const auto name = path.filename().string();
    std::ifstream in(path, std::ios::binary);
    if (!in) return {{}, "Cannot read " + name + ": the file cannot be opened"};
    DocumentBuffer buffer;
    auto& bytes = buffer.text();
    // One read of the announced size, then whatever the file grew by meanwhile.
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    }
    if (!in.bad() && !in.eof()) {
        char chunk[4096];
        while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
            bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) return {{}, "Cannot read " + name + ": the file cannot be read"};
    if (auto nodes = scanNetworkDocument(bytes, DeviceType)) return {std::move(*nodes), {}};
    auto result = parseOwnedBuffer(bytes, DeviceType);
    if (!result.ok()) result.error = "Cannot read " + name + ": " + result.error;
    return result;
}

std::string networkDocumentText(const std::vector<TNodo>& nodes, int DeviceType) {
    std::string out;
    appendDocumentText(out, nodes, DeviceType);
    return out;
}

std::string WriteNetworkDocument(const std::filesystem::path& path, const std::vector<TNodo>& nodes, int DeviceType) {
    DocumentBuffer buffer;
    appendDocumentText(buffer.text(), nodes, DeviceType);
    return saveFileAtomically(path, buffer.text());
}

}  // namespace cardenor
