#include "network/NetworkDocumentScanner.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "common/NumberText.h"
#include "network/NetworkModel.h"

namespace cardenor {

namespace {

// Character classes as the XML parser of the full reader sees them, so that both readers end
// names and skip blanks at the same places.
constexpr unsigned char kBlank = 1;
constexpr unsigned char kNameStart = 2;
constexpr unsigned char kNameChar = 4;

constexpr std::array<unsigned char, 256> makeCharClasses() {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter || c == '_' || c == ':' || c >= 128) classes[c] = kNameStart | kNameChar;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') classes[c] = kNameChar;
    }
    for (const int c : {' ', '\t', '\n', '\r'}) classes[c] = kBlank;
    return classes;
}
constexpr auto kCharClasses = makeCharClasses();

bool isClass(char c, unsigned char mask) { return (kCharClasses[static_cast<unsigned char>(c)] & mask) != 0; }

// ---- Attribute values -------------------------------------------------------------------------

// Length of the character reference at text[at] (which is '&') and the character it stands
// for; 0 when it is not one this reader decodes.
std::size_t characterReference(std::string_view text, std::size_t at, char& out) {
    const auto rest = text.substr(at);
    struct Named {
        std::string_view text;
        char c;
    };
    static constexpr Named kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& named : kNamed) {
        if (rest.substr(0, named.text.size()) == named.text) {
            out = named.c;
            return named.text.size();
        }
    }
    // "&#65;" or "&#x41;" (lower-case x only), for characters 1..127.
    if (rest.size() < 4 || rest[1] != '#') return 0;
    const bool hex = rest[2] == 'x';
    std::size_t pos = hex ? 3 : 2;
    unsigned value = 0;
    std::size_t digits = 0;
    for (; pos < rest.size() && digits < 4; ++pos, ++digits) {
        const char c = rest[pos];
        int d = -1;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            d = (c | ' ') - 'a' + 10;
        }
        if (d < 0) break;
        value = value * (hex ? 16u : 10u) + static_cast<unsigned>(d);
    }
    if (digits == 0 || pos >= rest.size() || rest[pos] != ';' || value == 0 || value > 127) return 0;
    out = static_cast<char>(value);
    return pos + 1;
}

bool referencesDecodable(std::string_view raw) {
    for (std::size_t at = raw.find('&'); at != std::string_view::npos; at = raw.find('&', at)) {
        char c;
        const auto length = characterReference(raw, at, c);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// The value as the XML parser gives it: references replaced, each tab, line feed, carriage
// return or CR LF pair turned into one blank. The references were checked when collected.
void decodeValue(std::string_view raw, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '&') {
            char decoded = '&';
            const auto length = characterReference(raw, i, decoded);
            out.push_back(decoded);
            if (length > 1) i += length - 1;
        } else if (c == '\r') {
            out.push_back(' ');
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        } else if (c == '\t' || c == '\n') {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
}

// ---- Attribute names --------------------------------------------------------------------------

// Node attributes in the order the writer puts them, then the older address attribute.
enum NodeField : std::size_t {
    kNodeEnable,
    kIdPrimary,
    kIdSecondary,
    kDescrizione,
    kSendSndNke,
    kResetApp,
    kNodeState,
    kIdentNum,
    kBcdToIntIn,
    kSwapIn,
    kNodeIdType,
    kVarListType,
    kCutAfter,
    kManufacturerData,
    kMsdLength,
    kMsdOffset,
    kAccessNumber,
    kMBusType,
    kManId,
    kAddress,
    kVersion,
    kDevType,
    kEncryption,
    kKey1,
    kRssi = kKey1 + 16,
    kLegacyId,
    kNodeFieldCount
};
constexpr std::array<std::string_view, kNodeFieldCount> kNodeFieldNames = {"Node_Enable",
                                                                           "ID_Primary",
                                                                           "ID_Secondary",
                                                                           "Descrizione",
                                                                           "Send_SND_NKE",
                                                                           "Reset_App",
                                                                           "Node_State",
                                                                           "Ident_Num",
                                                                           "BCDtoINT_IN",
                                                                           "Swap_IN",
                                                                           "Node_ID_Type",
                                                                           "Var_List_Type",
                                                                           "Cut_After",
                                                                           "Manufacturer_Specific_Data",
                                                                           "MSD_Length",
                                                                           "MSD_Offset",
                                                                           "Access_Number",
                                                                           "MBus_Type",
                                                                           "wMBus_ManID",
                                                                           "wMBus_Add",
                                                                           "wMBus_Ver",
                                                                           "wMBus_DevType",
                                                                           "wMBus_En_Key",
                                                                           "wMBus_Key_1",
                                                                           "wMBus_Key_2",
                                                                           "wMBus_Key_3",
                                                                           "wMBus_Key_4",
                                                                           "wMBus_Key_5",
                                                                           "wMBus_Key_6",
                                                                           "wMBus_Key_7",
                                                                           "wMBus_Key_8",
                                                                           "wMBus_Key_9",
                                                                           "wMBus_Key_10",
                                                                           "wMBus_Key_11",
                                                                           "wMBus_Key_12",
                                                                           "wMBus_Key_13",
                                                                           "wMBus_Key_14",
                                                                           "wMBus_Key_15",
                                                                           "wMBus_Key_16",
                                                                           "wMBus_RSSI",
                                                                           "ID"};

// Variable attributes in the order the writer puts them.
enum VariableField : std::size_t {
    kEnable,
    kDesc,
    kType,
    kFunction,
    kDimension,
    kUnit,
    kModReg,
    kModScale,
    kStorage,
    kTariff,
    kVife,
    kBcdToInt,
    kVifAscii,
    kLength,
    kConvFloat,
    kForceInt32,
    kTpModRegs,
    kTpModYear,
    kPosition,
    kPostOperation,
    kVariableFieldCount
};
constexpr std::array<std::string_view, kVariableFieldCount> kVariableFieldNames = {
    "Enable",     "Desc",        "Type",        "Fun_Field",   "Dim",      "Unit",          "ModReg",
    "ModScale",   "StoNumber",   "Tariff",      "VIFE",        "BCDtoINT", "VIF_ASCII",     "Length",
    "Conv_Float", "Force_Int32", "TP_Mod_Regs", "TP_Mod_Year", "Position", "Post_Operation"};

static_assert(kNodeFieldNames[kDescrizione] == "Descrizione" && kNodeFieldNames[kMBusType] == "MBus_Type" &&
              kNodeFieldNames[kKey1 + 15] == "wMBus_Key_16" && kNodeFieldNames[kRssi] == "wMBus_RSSI" &&
              kNodeFieldNames[kLegacyId] == "ID");
static_assert(kVariableFieldNames[kVifAscii] == "VIF_ASCII" && kVariableFieldNames[kPostOperation] == "Post_Operation");

// The known attributes of one element, as raw text between the quotes.
class ElementFields {
public:
    static constexpr std::size_t kMaxFields = 64;

    template <std::size_t N>
    explicit ElementFields(const std::array<std::string_view, N>& names) : m_names(names.data()), m_count(N) {
        static_assert(N <= kMaxFields);
    }

    void clear() {
        m_present = 0;
        m_coded = 0;
        m_next = 0;
    }

    // Takes one attribute of the element; false when the element needs the full reader.
    bool collect(std::string_view name, std::string_view raw, bool coded) {
        // Attributes usually come in writing order: try the one after the previous first.
        std::size_t field = m_next < m_count && m_names[m_next] == name ? m_next : m_count;
        if (field == m_count) {
            for (std::size_t i = 0; i < m_count; ++i) {
                if (m_names[i] == name) {
                    field = i;
                    break;
                }
            }
            if (field == m_count) return true;  // not one of ours
        }
        const std::uint64_t bit = std::uint64_t{1} << field;
        if (m_present & bit) return false;  // repeated
        if (coded && !referencesDecodable(raw)) return false;
        m_values[field] = raw;
        m_present |= bit;
        if (coded) m_coded |= bit;
        m_next = field + 1;
        return true;
    }

    bool has(std::size_t field) const { return (m_present >> field) & 1; }

    // The decoded text of a present field; the view lasts until the next call.
    std::string_view text(std::size_t field) {
        if (!((m_coded >> field) & 1)) return m_values[field];
        decodeValue(m_values[field], m_scratch);
        return m_scratch;
    }
    void text(std::size_t field, std::string& out) {
        if (!has(field)) {
            out.clear();
        } else if ((m_coded >> field) & 1) {
            decodeValue(m_values[field], out);
        } else {
            out.assign(m_values[field].data(), m_values[field].size());
        }
    }
    std::optional<std::int32_t> integer(std::size_t field) {
        if (!has(field)) return std::nullopt;
        return parseInt32(text(field));
    }
    std::int32_t integer(std::size_t field, std::int32_t fallback) { return integer(field).value_or(fallback); }
    std::uint8_t byte(std::size_t field, std::int32_t fallback) {
        return static_cast<std::uint8_t>(integer(field, fallback));
    }
    std::optional<std::int64_t> integer64(std::size_t field) {
        if (!has(field)) return std::nullopt;
        return parseInt64(text(field));
    }
    bool flag(std::size_t field) { return has(field) && text(field) == "1"; }

private:
    const std::string_view* m_names;
    std::size_t m_count;
    std::array<std::string_view, kMaxFields> m_values{};
    std::uint64_t m_present = 0;
    std::uint64_t m_coded = 0;  // values holding references or line breaks
    std::size_t m_next = 0;
    std::string m_scratch;
};

// Same fields, defaults and required attributes as the tree-based reader; false where that
// reader reports an error.
bool readNode(ElementFields& in, bool wirelessModel, TNodo& n) {
    n.Enable = in.byte(kNodeEnable, 1);
    if (!in.has(kDescrizione)) return false;
    in.text(kDescrizione, n.Description);
    n.Node_ID_Type = in.byte(kNodeIdType, 0);
    if (const auto legacy = in.integer(kLegacyId)) {
        n.Node_Pri = n.Node_ID_Type == 1 ? 1 : *legacy;
        n.Node_Sec = n.Node_ID_Type == 1 ? *legacy : 1;
    } else {
        n.Node_Pri = in.integer(kIdPrimary, 1);
        n.Node_Sec = in.integer(kIdSecondary, 1);
    }
    n.Send_SNK = in.byte(kSendSndNke, 0);
    n.Reset_App = in.byte(kResetApp, 0);
    n.Node_State = in.integer(kNodeState, 0);
    n.Ident_Num = in.integer(kIdentNum, 0);
    n.BCDtoINT_IN = in.byte(kBcdToIntIn, 0);
    n.Swap_Ident = in.integer(kSwapIn, 0);
    n.Var_List_Type = in.byte(kVarListType, 0);
    n.Cut_After = in.byte(kCutAfter, 0);
    n.Manufacturer_Spec = in.integer(kManufacturerData, 0);
    n.MSD_Length = in.byte(kMsdLength, 0);
    n.MSD_Offset = in.byte(kMsdOffset, 0);
    n.Access_Number = in.integer(kAccessNumber, 0);
    if (wirelessModel) {
        n.MBus_Type = in.byte(kMBusType, 1);
        in.text(kManId, n.wMBus_ManID);
        in.text(kAddress, n.wMBus_Add);
        in.text(kVersion, n.wMBus_Ver);
        in.text(kDevType, n.wMBus_DevType);
        n.wMBus_En_Key = in.byte(kEncryption, 0);
        for (std::size_t k = 0; k < n.wMBus_Key.size(); ++k) in.text(kKey1 + k, n.wMBus_Key[k]);
        n.RSSI = in.integer(kRssi, 0);
    } else {
        n.MBus_Type = 1;
    }
    return true;
}

bool readVariable(ElementFields& in, TVariabile& v) {
    v.Enable = in.flag(kEnable);
    if (!in.has(kDesc)) return false;
    in.text(kDesc, v.Description);
    const auto type = in.integer(kType);
    const auto function = in.integer(kFunction);
    const auto dimension = in.integer(kDimension);
    const auto reg = in.integer(kModReg);
    if (!type || !function || !dimension || !reg) return false;
    v.Type_Of_Data = *type;
    v.Function_Field = *function;
    v.Dimension = *dimension;
    v.Unita = in.integer(kUnit, 0);
    v.Modbus_Register = *reg;
    v.Modbus_Scale = in.integer(kModScale, 0);
    // Storage numbers use the full unsigned 32-bit range.
    v.Storage_Number = static_cast<std::uint32_t>(in.integer64(kStorage).value_or(0));
    v.Tariff = in.integer(kTariff, 0);
    v.VIFE = in.byte(kVife, 0);
    v.BCDtoINT = in.flag(kBcdToInt);
    in.text(kVifAscii, v.VIF_ASCII);
    v.Length = in.integer(kLength, 0);
    v.Conv_Float = in.flag(kConvFloat);
    v.Force_Int32 = in.flag(kForceInt32);
    v.TP_Mod_Regs = in.flag(kTpModRegs);
    v.TP_Mod_Year = in.integer(kTpModYear, 0);
    v.Position = static_cast<std::uint16_t>(in.integer(kPosition, 1));
    v.Post_Operation = in.byte(kPostOperation, 0);
    return true;
}

// ---- Markup -----------------------------------------------------------------------------------

enum class TagEnd { kEmpty, kOpen, kBad };
enum class Item { kElement, kEndTag, kOther };

class MarkupScanner {
public:
    explicit MarkupScanner(std::string_view text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    bool atEnd() const { return m_p == m_end; }

    void skipBlanks() {
        while (m_p != m_end && isClass(*m_p, kBlank)) ++m_p;
    }

    bool take(char c) {
        if (m_p == m_end || *m_p != c) return false;
        ++m_p;
        return true;
    }
    bool take(std::string_view s) {
        if (static_cast<std::size_t>(m_end - m_p) < s.size() || std::memcmp(m_p, s.data(), s.size()) != 0) return false;
        m_p += s.size();
        return true;
    }

    // After "<!--": steps over the comment up to and including "-->".
    bool skipCommentBody() {
        const std::string_view rest(m_p, static_cast<std::size_t>(m_end - m_p));
        const auto close = rest.find("-->");
        if (close == std::string_view::npos) return false;
        m_p += close + 3;
        return true;
    }

    bool name(std::string_view& out) {
        if (m_p == m_end || !isClass(*m_p, kNameStart)) return false;
        const char* start = m_p++;
        while (m_p != m_end && isClass(*m_p, kNameChar)) ++m_p;
        out = std::string_view(start, static_cast<std::size_t>(m_p - start));
        return true;
    }

    // Blanks, then what the next markup item is; positioned after "<" or "</".
    Item item() {
        skipBlanks();
        if (!take('<')) return Item::kOther;
        if (take('/')) return Item::kEndTag;
        if (m_p != m_end && isClass(*m_p, kNameStart)) return Item::kElement;
        return Item::kOther;
    }

    // After "</": the name of the open element, blanks, ">".
    bool endTag(std::string_view open) {
        const char* start = m_p;
        while (m_p != m_end && isClass(*m_p, kNameChar)) ++m_p;
        if (std::string_view(start, static_cast<std::size_t>(m_p - start)) != open) return false;
        skipBlanks();
        return take('>');
    }

    // After the element name: the attributes up to and including "/>" or ">". Each attribute
    // goes to take(name, raw value, coded) with coded true when the value holds a reference
    // or a line break; take returns false to give up.
    template <typename Take>
    TagEnd attributes(Take&& take) {
        if (m_p == m_end) return TagEnd::kBad;
        if (!isClass(*m_p, kBlank)) return tagEnd();
        for (;;) {
            skipBlanks();
            if (m_p == m_end) return TagEnd::kBad;
            if (*m_p == '>' || *m_p == '/') return tagEnd();
            std::string_view attributeName;
            if (!name(attributeName)) return TagEnd::kBad;
            skipBlanks();
            if (!this->take('=')) return TagEnd::kBad;
            skipBlanks();
            if (m_p == m_end || (*m_p != '"' && *m_p != '\'')) return TagEnd::kBad;
            const char quote = *m_p++;
            const char* start = m_p;
            bool coded = false;
            for (;; ++m_p) {
                if (m_p == m_end) return TagEnd::kBad;
                const char c = *m_p;
                if (c == quote) break;
                if (c == '&' || c == '\t' || c == '\n' || c == '\r') coded = true;
            }
            const std::string_view raw(start, static_cast<std::size_t>(m_p - start));
            ++m_p;
            // The next attribute needs a blank before it.
            if (m_p != m_end && isClass(*m_p, kNameStart)) return TagEnd::kBad;
            if (!take(attributeName, raw, coded)) return TagEnd::kBad;
        }
    }

private:
    TagEnd tagEnd() {
        if (take('>')) return TagEnd::kOpen;
        if (take('/') && take('>')) return TagEnd::kEmpty;
        return TagEnd::kBad;
    }

    const char* m_p;
    const char* m_end;
};

// Blanks and comments, as allowed before and after the root.
bool skipMisc(MarkupScanner& in) {
    for (;;) {
        in.skipBlanks();
        if (!in.take("<!--")) return true;
        if (!in.skipCommentBody()) return false;
    }
}

}  // namespace

std::optional<std::vector<TNodo>> scanNetworkDocument(std::string_view bytes, int deviceType) {
    // A zero byte ends the text for the XML parser; a first byte other than "<" or a blank may
    // be a byte order mark or another encoding. Both are left to it.
    if (bytes.empty() || std::memchr(bytes.data(), 0, bytes.size()) != nullptr) return std::nullopt;
    if (bytes.front() != '<' && !isClass(bytes.front(), kBlank)) return std::nullopt;

    MarkupScanner in(bytes);
    if (!skipMisc(in) || in.item() != Item::kElement) return std::nullopt;
    std::string_view rootName;
    in.name(rootName);
    const auto rootEnd = in.attributes([](std::string_view, std::string_view, bool) { return true; });
    if (rootEnd == TagEnd::kBad) return std::nullopt;

    std::vector<TNodo> nodes;
    if (rootEnd == TagEnd::kOpen) {
        const bool wireless = hasWirelessMBus(deviceType);
        ElementFields nodeFields(kNodeFieldNames);
        ElementFields variableFields(kVariableFieldNames);
        std::vector<TVariabile> variables;  // one node's, moved into it with an exact size
        for (;;) {
            const auto item = in.item();
            if (item == Item::kEndTag) {
                if (!in.endTag(rootName)) return std::nullopt;
                break;
            }
            if (item != Item::kElement) return std::nullopt;
            std::string_view nodeName;
            in.name(nodeName);
            nodeFields.clear();
            const auto nodeEnd = in.attributes([&](std::string_view name, std::string_view raw, bool coded) {
                return nodeFields.collect(name, raw, coded);
            });
            if (nodeEnd == TagEnd::kBad) return std::nullopt;
            auto& node = nodes.emplace_back();
            if (!readNode(nodeFields, wireless, node)) return std::nullopt;
            if (nodeEnd == TagEnd::kEmpty) continue;

            variables.clear();
            for (;;) {
                const auto child = in.item();
                if (child == Item::kEndTag) {
                    if (!in.endTag(nodeName)) return std::nullopt;
                    break;
                }
                if (child != Item::kElement) return std::nullopt;
                std::string_view variableName;
                in.name(variableName);
                variableFields.clear();
                const auto variableEnd = in.attributes([&](std::string_view name, std::string_view raw, bool coded) {
                    return variableFields.collect(name, raw, coded);
                });
                if (variableEnd != TagEnd::kEmpty) return std::nullopt;
                if (!readVariable(variableFields, variables.emplace_back())) return std::nullopt;
            }
            node.Var_List.assign(std::make_move_iterator(variables.begin()), std::make_move_iterator(variables.end()));
        }
    }
    if (!skipMisc(in) || !in.atEnd()) return std::nullopt;
    return nodes;
}

}  // namespace cardenor
