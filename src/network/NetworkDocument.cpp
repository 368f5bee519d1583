#include "network/NetworkDocument.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <pugixml.hpp>

#include "base/DeviceCatalog.h"
#include "common/AtomicFile.h"
#include "common/XmlText.h"
#include "network/NetworkDocumentReader.h"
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

// Where a parse error is, in the words of an editor: line and column (characters) of the byte.
std::string positionText(std::string_view bytes, std::ptrdiff_t offset) {
    const auto end = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(offset, 0, std::ssize(bytes)));
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        const char c = bytes[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string lowerFirst(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

// Parses text in place (the parser writes into it). original gives the unchanged bytes, asked for
// only to say where a parse error is.
template <typename Original>
NetworkReadResult parseInPlace(std::string& text, int DeviceType, Original original) {
    NetworkReadResult result;
    pugi::xml_document doc;
    // Comments and the declaration are not kept: the reader skips everything but elements.
    const auto parsed = doc.load_buffer_inplace(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed) {
        result.error = "not a well-formed XML document: " + lowerFirst(parsed.description()) + " at " +
                       positionText(original(), parsed.offset);
        return result;
    }
    // The root is the first element, whatever its name; a leading comment or declaration is skipped.
    const auto root = firstElement(doc);
    if (!root) {
        result.error = "the document holds no root element";
        return result;
    }
    result.error = NetworkDocumentReader(DeviceType).read(root, result.nodes);
    return result;
}

// Reads the whole file into bytes; returns an empty text or why it failed.
std::string readWholeFile(const std::filesystem::path& path, std::string& bytes) {
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    if (!in) return "the file cannot be opened";
    bytes.clear();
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
    return in.bad() ? "the file cannot be read" : "";
}

}  // namespace

NetworkReadResult parseNetworkDocument(std::string_view bytes, int DeviceType) {
    DocumentBuffer buffer;
    buffer.text().assign(bytes);
    return parseInPlace(buffer.text(), DeviceType, [bytes] { return bytes; });
}

NetworkReadResult ReadNetworkDocument(const std::filesystem::path& path, int DeviceType) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) return {};
    const auto name = path.filename().string();
    if (ec) return {{}, "Cannot read " + name + ": " + ec.message()};
    // A folder or a device where the document belongs is named as such; a pipe is never opened,
    // as reading it could wait for ever.
    if (status.type() == fs::file_type::directory) return {{}, "Cannot read " + name + ": it is a folder, not a file"};
    if (status.type() != fs::file_type::regular)
        return {{}, "Cannot read " + name + ": it is not a regular file (a device, a pipe or a socket)"};
    DocumentBuffer buffer;
    if (auto why = readWholeFile(path, buffer.text()); !why.empty()) return {{}, "Cannot read " + name + ": " + why};
    std::string unchanged;
    auto result = parseInPlace(buffer.text(), DeviceType, [&]() -> std::string_view {
        readWholeFile(path, unchanged);
        return unchanged;
    });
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
