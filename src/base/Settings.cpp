#include "base/Settings.h"

#include "common/AtomicFile.h"
#include "common/XmlText.h"

namespace cardenor {

namespace {

std::filesystem::path settingsFile(const AppState& state) { return state.App_Dir / "Cardenor.xml"; }

void setDefaults(AppState& state) {
    state.Project_Name.clear();
    state.Project_Dir.clear();
    state.Last_IP_Address = "192.168.2.205";
    state.Language = "English";
    state.Enable_Internet = false;
    state.Enable_Update = false;
    state.Last_Scan_IP_Address.clear();
    state.Last_Scan_Port.clear();
    state.Last_Scan_Project_Address.clear();
}

// Each value on its own: a missing element gives that value's default.
void readValues(AppState& state, const pugi::xml_document& doc) {
    const auto root = firstElement(doc);
    if (!root) return;
    if (auto v = childText(root, "lastproj/projectname")) state.Project_Name = *v;
    if (auto v = childText(root, "lastipadd/ipaddress")) state.Last_IP_Address = *v;
    if (auto v = childText(root, "lastlang/language")) state.Language = *v;
    state.Enable_Internet = childText(root, "lastinternet/enable_internet").value_or("") == "1";
    state.Enable_Update = childText(root, "lastinternet/enable_update").value_or("") == "1";
    if (auto v = childText(root, "lastscan/ipaddress")) state.Last_Scan_IP_Address = *v;
    if (auto v = childText(root, "lastscan/port")) state.Last_Scan_Port = *v;
    if (auto v = childText(root, "lastscan/projectaddress")) state.Last_Scan_Project_Address = *v;
}

}  // namespace

void readSettings(AppState& state) {
    setDefaults(state);
    pugi::xml_document doc;
    if (loadXmlFile(settingsFile(state), doc)) readValues(state, doc);
}

void readSettingsText(AppState& state, std::string_view bytes) {
    setDefaults(state);
    pugi::xml_document doc;
    if (doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_comments)) readValues(state, doc);
}

std::string settingsDocument(const AppState& state) {
    pugi::xml_document doc;
    auto root = doc.append_child("Conf_Settings");
    root.append_child("lastproj").append_child("projectname").text().set(state.Project_Name.c_str());
    root.append_child("lastipadd").append_child("ipaddress").text().set(state.Last_IP_Address.c_str());
    root.append_child("lastlang").append_child("language").text().set(state.Language.c_str());
    auto internet = root.append_child("lastinternet");
    internet.append_child("enable_internet").text().set(state.Enable_Internet ? "1" : "0");
    internet.append_child("enable_update").text().set(state.Enable_Update ? "1" : "0");
    // Only once the Scan & Decode window has something to remember: until then the document is the
    // one every earlier version wrote.
    if (!state.Last_Scan_IP_Address.empty() || !state.Last_Scan_Port.empty()) {
        auto scan = root.append_child("lastscan");
        scan.append_child("ipaddress").text().set(state.Last_Scan_IP_Address.c_str());
        scan.append_child("port").text().set(state.Last_Scan_Port.c_str());
        scan.append_child("projectaddress").text().set(state.Last_Scan_Project_Address.c_str());
    }
    return xmlToString(doc);
}

void removeSettingsLeftovers(const AppState& state) { removeLeftoverTemporaries(settingsFile(state)); }

std::string Save_Setting(const AppState& state) {
    return saveFileAtomically(settingsFile(state), settingsDocument(state));
}

}  // namespace cardenor
