#include "scan/ScanNetworkWriter.h"

#include <algorithm>
#include <array>

#include "common/HexText.h"
#include "common/IdentificationText.h"
#include "common/XmlText.h"
#include "network/NetworkDocument.h"
#include "scan/ScanDataFields.h"

namespace cardenor::scan {

namespace {

constexpr const char* kRootName = "M-Bus_Network";
constexpr const char* kNodeName = "Nodo";
constexpr const char* kVariableName = "Variabile";

// The network editor's register range.
constexpr std::int64_t kFirstRegister = 1;
constexpr std::int64_t kLastRegister = 59999;

// A node of the network reads at most 250 answer frames; it stores the count minus one.
constexpr int kMostFrames = 250;
// The telegram count written for wireless nodes (the image compiler reads none for them).
constexpr int kWirelessTelegrams = 3;

// Scan device codes whose converters publish a node state and an identification number per node.
constexpr std::array<int, 5> kNodeRegisterCodes{0, 1, 9, 13, 14};
// Scan device code of the converter that reads the legacy single address attribute "ID".
constexpr int kLegacyIdCode = 5;
// Scan device codes whose networks mix wired and wireless nodes and mark the wired ones.
constexpr std::array<int, 2> kMixedNetworkCodes{13, 14};

// The function field of a record as the network editor lists it: "Minimum Value" comes
// before "Maximum Value" there, the reverse of the DIF's codes 1 (maximum) and 2 (minimum).
constexpr std::array<int, 4> kFunctionFieldEntry{0, 2, 1, 3};

constexpr std::array<const char*, 16> kKeyAttributes = {"wMBus_Key_1",  "wMBus_Key_2",  "wMBus_Key_3",  "wMBus_Key_4",
                                                        "wMBus_Key_5",  "wMBus_Key_6",  "wMBus_Key_7",  "wMBus_Key_8",
                                                        "wMBus_Key_9",  "wMBus_Key_10", "wMBus_Key_11", "wMBus_Key_12",
                                                        "wMBus_Key_13", "wMBus_Key_14", "wMBus_Key_15", "wMBus_Key_16"};

template <std::size_t N>
bool contains(const std::array<int, N>& codes, int code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

void setNumber(pugi::xml_node node, const char* name, long long value) { node.append_attribute(name) = value; }
void setText(pugi::xml_node node, const char* name, const std::string& value) {
    node.append_attribute(name).set_value(value.c_str());
}
void setFlag(pugi::xml_node node, const char* name, bool value) { node.append_attribute(name) = value ? "1" : "0"; }

// The identification number as the decimal number whose digits it shows ("00012345" -> 12345).
// A number with hexadecimal digits (not BCD) has no decimal form and is written as shown.
std::string decimalDigits(const std::string& shown) {
    const bool decimal = !shown.empty() && shown.size() <= 8 &&
                         std::all_of(shown.begin(), shown.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!decimal) return shown;
    return std::to_string(std::stoll(shown));
}

std::string wiredMeterName(const TSlave_MBus& meter, std::size_t k) {
    return "meter " + std::to_string(k + 1) + " (ID " + std::to_string(meter.Primary_Addresss) + " - " +
           meter.Secondary_Addresss + ")";
}
std::string wirelessMeterName(const TSlave_wMBus& meter, std::size_t k) {
    return "meter " + std::to_string(k + 1) + " (address " +
           hexDigits(static_cast<std::uint32_t>(meter.ALA_Address), 8) + ")";
}

// Declared encodings other than UTF-8 would no longer match the bytes written.
void declareUtf8(pugi::xml_document& doc) {
    for (auto node = doc.first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_declaration && node.attribute("encoding"))
            node.attribute("encoding").set_value("UTF-8");
}

}  // namespace

ScanNetworkWriter::ScanNetworkWriter(const TSaveConfXML& DataIn, bool Check_BCD, int DeviceType)
    : m_in(DataIn), m_checkBCD(Check_BCD), m_deviceType(DeviceType), m_register(DataIn.Mod_Start) {}

bool ScanNetworkWriter::fail(std::string why) {
    m_result.status = ScanNetworkResult::Status::Failed;
    m_result.error = std::move(why);
    return false;
}

bool ScanNetworkWriter::open(std::optional<std::string_view> existing) {
    m_doc.reset();
    if (!existing) {
        m_root = m_doc.append_child(kRootName);
        const std::string version = "SW_VERSION = " + networkDocumentVersion(m_deviceType);
        m_doc.append_child(pugi::node_comment).set_value(version.c_str());
        return true;
    }
    const unsigned flags =
        pugi::parse_default | pugi::parse_comments | pugi::parse_declaration | pugi::parse_doctype | pugi::parse_pi;
    const auto parsed = m_doc.load_buffer(existing->data(), existing->size(), flags, pugi::encoding_auto);
    if (!parsed) {
        m_doc.reset();
        return fail(std::string("the current network is not a well-formed XML document (") + parsed.description() +
                    " at byte " + std::to_string(parsed.offset) + ")");
    }
    m_root = firstElement(m_doc);
    if (!m_root) {
        m_doc.reset();
        return fail("the current network holds no root element");
    }
    declareUtf8(m_doc);
    return true;
}

bool ScanNetworkWriter::takeRegister(std::int64_t register_, const std::string& name, const std::string& what) {
    if (register_ >= kFirstRegister && register_ <= kLastRegister) return true;
    return fail("The registers do not fit: " + name + ", " + what + " would take register " +
                std::to_string(register_) + ", outside the network's registers " + std::to_string(kFirstRegister) +
                " to " + std::to_string(kLastRegister) + ". Choose a lower start register.");
}

void ScanNetworkWriter::noteRegisters(std::int64_t count) {
    if (count <= 0) return;
    const auto last = m_register + count - 1;
    if (m_result.Last_Register == 0 || m_register < m_result.First_Register) m_result.First_Register = m_register;
    m_result.Last_Register = std::max(m_result.Last_Register, last);
}

bool ScanNetworkWriter::startNode(std::size_t k, const std::string& name) {
    if (m_in.StartModnode != 1) return true;
    if (k >= m_in.SMN_Array.size()) return fail("No start register was given for " + name + ".");
    m_register = m_in.SMN_Array[k];
    return true;
}

bool ScanNetworkWriter::addNodeRegisters(pugi::xml_node node, int stateStep, int identStep, const std::string& name) {
    if (m_in.StartModnode != 1 || !contains(kNodeRegisterCodes, m_in.XML_Code_Dev)) return true;
    if (m_in.En_NodeState) {
        if (!takeRegister(m_register, name, "its node state")) return false;
        setNumber(node, "Node_State", m_register);
        noteRegisters(stateStep);
        m_register += stateStep;
    } else {
        setNumber(node, "Node_State", 0);
    }
    if (m_in.En_IdeNum) {
        if (!takeRegister(m_register, name, "its identification number")) return false;
        setNumber(node, "Ident_Num", m_register);
        noteRegisters(identStep);
        m_register += identStep;
    } else {
        setNumber(node, "Ident_Num", 0);
    }
    return true;
}

bool ScanNetworkWriter::addVariable(pugi::xml_node node, const TVariable_MBus& v, std::size_t index,
                                    bool advanceWhenDisabled, const std::string& meterName) {
    const auto layout = scanDataFieldLayout(v.dimension, v.nbyte);
    if (!takeRegister(m_register, meterName, "variable " + std::to_string(index + 1))) return false;

    auto var = node.append_child(kVariableName);
    setFlag(var, "Enable", v.Enable);
    setNumber(var, "Position", static_cast<long long>(index) + 1);
    setText(var, "Desc",
            v.Desc_Type_Data + " (U" + std::to_string(v.device) + "S" + std::to_string(v.storage_number) + "T" +
                std::to_string(v.tarif) + ")");
    setNumber(var, "Type", v.type_data);
    setText(var, "VIF_ASCII", v.type_data == 21 ? v.VIF_ASCII : std::string());
    setNumber(var, "Fun_Field",
              v.function_fild < kFunctionFieldEntry.size() ? kFunctionFieldEntry[v.function_fild] : v.function_fild);
    setNumber(var, "Length", v.dimension == kDataFieldVariableLength ? v.nbyte : 0);
    setNumber(var, "ModReg", m_register);
    setNumber(var, "Dim", layout.Dim);
    setNumber(var, "Unit", v.device);
    setNumber(var, "StoNumber", v.storage_number);
    setNumber(var, "Tariff", v.tarif);
    setNumber(var, "VIFE", v.Type_Data_Vife);
    setNumber(var, "ModScale", 0);
    setFlag(var, "BCDtoINT", v.Is_BCD && m_checkBCD);
    setNumber(var, "SWAP", 0);

    if (v.Enable || advanceWhenDisabled) {
        noteRegisters(layout.registers);
        m_register += layout.registers;
    }
    ++m_result.Variables_Written;
    return true;
}

void ScanNetworkWriter::finishNode(pugi::xml_node node) {
    ++m_result.Nodes_Written;
    if (!node.first_child()) ++m_result.Nodes_Without_Variables;
    m_result.Next_Register = m_register;
}

bool ScanNetworkWriter::addWired(const TSlave_MBus& meter, std::size_t k) {
    const auto name = wiredMeterName(meter, k);
    if (!startNode(k, name)) return false;

    auto node = m_root.append_child(kNodeName);
    setFlag(node, "Node_Enable", meter.Enable);
    if (m_in.XML_Code_Dev == kLegacyIdCode) {
        // Readers take "ID" as the address of the kind that Node_ID_Type names.
        if (m_in.Node_ID_Type == 1)
            setText(node, "ID", decimalDigits(meter.Secondary_Addresss));
        else
            setNumber(node, "ID", meter.Primary_Addresss);
    }
    setNumber(node, "ID_Primary", meter.Primary_Addresss);
    setText(node, "ID_Secondary", decimalDigits(meter.Secondary_Addresss));
    setNumber(node, "Node_ID_Type", m_in.Node_ID_Type);
    setText(node, "Descrizione", meter.descManufacture);
    setFlag(node, "Send_SND_NKE", m_in.SND_NKE == 1);
    setFlag(node, "Reset_App", m_in.Reset_App == 1);
    // The document stores the answer frames to read minus one.
    const int frames = std::clamp(m_in.Cut_After, 1, kMostFrames);
    if (m_in.Cut_After > kMostFrames) m_result.Cut_After_Limited = true;
    setNumber(node, "Cut_After", frames - 1);
    if (contains(kMixedNetworkCodes, m_in.XML_Code_Dev)) setNumber(node, "MBus_Type", 1);
    if (!addNodeRegisters(node, 1, 2, name)) return false;

    // Without per-node start registers every record keeps its registers, ticked or not.
    const bool advanceWhenDisabled = m_in.StartModnode != 1;
    for (std::size_t i = 0; i < meter.List_Var.size(); ++i)
        if (!addVariable(node, meter.List_Var[i], i, advanceWhenDisabled, name)) return false;
    finishNode(node);
    return true;
}

bool ScanNetworkWriter::addWireless(const TSlave_wMBus& meter, std::size_t k) {
    const auto name = wirelessMeterName(meter, k);
    if (!startNode(k, name)) return false;

    auto node = m_root.append_child(kNodeName);
    setFlag(node, "Node_Enable", meter.Enable);
    setNumber(node, "ID_Primary", 1);
    setNumber(node, "ID_Secondary", 1);
    setNumber(node, "Node_ID_Type", 0);
    setText(node, "Descrizione", meter.ALA_Manu_str);
    setNumber(node, "Send_SND_NKE", 0);
    setNumber(node, "Reset_App", 0);
    setNumber(node, "Cut_After", kWirelessTelegrams - 1);
    // As for a wired meter: the node state takes one register, the identification number (eight
    // digits) two, so the meter's first value never lands on the identification's second register.
    if (!addNodeRegisters(node, 1, 2, name)) return false;
    setNumber(node, "MBus_Type", 0);
    setNumber(node, "wMBus_ManID", meter.ALA_Manufacturer);
    setText(node, "wMBus_Add", identificationDocumentText(meter.ALA_Address));
    setNumber(node, "wMBus_Ver", meter.ALA_Version);
    setNumber(node, "wMBus_DevType", meter.ALA_DeviceType);
    setFlag(node, "wMBus_En_Key", meter.Enable_Key);
    for (std::size_t b = 0; b < kKeyAttributes.size(); ++b) setNumber(node, kKeyAttributes[b], meter.Key[b]);

    // Placeholders of idle fillers are not written but keep their place in the positions. In
    // per-node mode an unticked record leaves no gap, as on wired meters.
    const bool advanceWhenDisabled = m_in.StartModnode != 1;
    for (std::size_t i = 0; i < meter.List_Var.size(); ++i) {
        const auto& v = meter.List_Var[i];
        if (!v.Real_Wireless_Var) continue;
        if (!addVariable(node, v, i, advanceWhenDisabled, name)) return false;
    }
    finishNode(node);
    return true;
}

std::string ScanNetworkWriter::text() const { return xmlToString(m_doc); }

}  // namespace cardenor::scan
