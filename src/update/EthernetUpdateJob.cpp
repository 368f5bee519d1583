#include "update/EthernetUpdateJob.h"

#include <array>
#include <optional>

#include "base/DeviceCatalog.h"
#include "common/XmlText.h"

namespace cardenor {

namespace {

enum class Kind { Firmware, Configuration };
enum class Protect { None, First2, Third };  // empty, codes 1 and 2 joined with ", ", code 3
enum class After { OnConf, Zero, One };      // OnConf: "0" when the configuration is written too, else "1"

// Ope_Write_Internal_Data, Ope_WID_Address, Ope_WID_Command, Ope_WID_Data.
struct Wid {
    const char* write;
    const char* address;
    const char* command;
    const char* data;
};

// One flash operation. Firmware files live in MASTER, configuration banks in the project's "bin" folder.
struct OperationRow {
    Kind kind;
    Protect protect;
    const char* file;
    const char* startAddress;
    const char* writeCss;
    const char* addressCss;
    std::optional<Wid> wid;
    After goToAppAfter;
};

struct JobProfile {
    int type;
    const char* titleSuffix;  // after the brand and " - "
    const char* deviceSuffix;
    std::vector<std::string> protections;
    std::vector<OperationRow> operations;
    std::vector<OperationRow> esp32;
};

constexpr Wid kWidMain83220{"0", "0x78300", "0x0B", ""};
constexpr Wid kWidWireless{"1", "0x78200", "0x0B", "0x00"};
constexpr Wid kWidEsp32{"0", "0x07810", "0x02", "0x00, 0x00, 0x00, 0x01"};

std::vector<OperationRow> singleProcessorOperations(const char* firmware, std::optional<Wid> bank2Wid) {
    return {
        {Kind::Firmware, Protect::None, firmware, "0x8000", "1", "0x78100", std::nullopt, After::OnConf},
        {Kind::Configuration, Protect::None, "bank1.bin", "0x68000", "0", "0x50100", std::nullopt, After::Zero},
        {Kind::Configuration, Protect::None, "bank2.bin", "0x50800", "0", "0x50100", bank2Wid, After::One},
    };
}

// The job of each type that updates over Ethernet, and the fallback for any other type.
const std::vector<JobProfile>& profiles() {
    static const std::vector<JobProfile> rows = {
        {1,
         "SW83220-B2 Ethernet Update",
         " HD83220",
         {"0x5A83220", "0xA583220", "0x3C83220"},
         {
             {Kind::Firmware, Protect::First2, "Sim83220-B2.sim", "0x8000", "1", "0x78100", kWidMain83220,
              After::OnConf},
             {Kind::Firmware, Protect::Third, "Sim83220-B2_B209.sim", "0x8000", "1", "0x78100", kWidMain83220,
              After::OnConf},
             {Kind::Configuration, Protect::First2, "bank.bin", "0x50000", "0", "0x50100", kWidMain83220, After::One},
             {Kind::Configuration, Protect::Third, "bank1.bin", "0x68000", "0", "0x50100", kWidMain83220, After::Zero},
             {Kind::Configuration, Protect::Third, "bank2.bin", "0x50800", "0", "0x50100", kWidMain83220, After::One},
         },
         {
             {Kind::Firmware, Protect::None, "Sim83220_ESP32.sim", "0x110000", "0", "0x78100", std::nullopt,
              After::OnConf},
             {Kind::Configuration, Protect::None, "bank1_ESP32.bin", "0x09000", "0", "0x50100", kWidEsp32, After::Zero},
             {Kind::Configuration, Protect::None, "bank2_ESP32.bin", "0x310000", "0", "0x50100", kWidEsp32, After::One},
         }},
        {2,
         "SW83210-B2 Ethernet Update",
         " HD83210",
         {"0x5A83210"},
         singleProcessorOperations("sim83210K.sim", {}),
         {}},
        {3,
         "SW83240-B2 Ethernet Update",
         " HD83240",
         {"0x5A83240"},
         singleProcessorOperations("sim83240K.sim", {}),
         {}},
        {6,
         "SW83260 Ethernet Update",
         " HD83260",
         {"0x5A83260", "0xA583260"},
         singleProcessorOperations("sim83260.sim", kWidWireless),
         {}},
        {7,
         "SW83270 Ethernet Update",
         " HD83270",
         {"0x5A83270", "0xA583270"},
         singleProcessorOperations("sim83270.sim", kWidWireless),
         {}},
    };
    return rows;
}

// The second-brand editions run their base model's firmware, so they get its job.
int baseType(int deviceType) {
    if (deviceType == 1001) return 1;
    if (deviceType == 1007) return 7;
    return deviceType;
}

// Types without an Ethernet job of their own get a generic title, the protection code of
// type 2 and no operations.
const JobProfile& profileOf(int deviceType) {
    static const JobProfile generic = {0, "Ethernet Update", "", {"0x5A83210"}, {}, {}};
    const int base = baseType(deviceType);
    for (const auto& row : profiles())
        if (row.type == base) return row;
    return generic;
}

std::string pathText(const std::filesystem::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

void addText(pugi::xml_node parent, const char* name, const std::string& text) {
    parent.append_child(name).text().set(text.c_str());
}

std::string protectionText(Protect protect, const std::vector<std::string>& codes) {
    switch (protect) {
        case Protect::None:
            return {};
        case Protect::First2:
            return codes.at(0) + ", " + codes.at(1);
        case Protect::Third:
            return codes.at(2);
    }
    return {};
}

void addOperations(pugi::xml_node operations, const std::vector<OperationRow>& rows, const JobProfile& profile,
                   const EthernetUpdateJob::Input& input) {
    const auto& o = input.options;
    for (const auto& row : rows) {
        const bool firmware = row.kind == Kind::Firmware;
        if (firmware ? !o.firmware : !o.configuration) continue;
        auto op = operations.append_child("Operation");
        addText(op, "Ope_Protection_Enabled", protectionText(row.protect, profile.protections));
        addText(op, "Ope_GoToBoot_Before", "0");
        addText(op, "Ope_GoToApp_Before", "0");
        addText(op, "Ope_IP_Address", "");
        addText(op, "Ope_Port", "2008");
        addText(op, "Ope_Port_Sec", "2007");
        addText(op, "Ope_Erase_Memory", "0");
        const auto file = firmware ? input.Master_Dir / row.file : input.Project_Dir / "bin" / row.file;
        addText(op, "Ope_FileName", pathText(file));
        addText(op, "Ope_Start_Address", row.startAddress);
        addText(op, "Ope_Memory_Type", "0");
        addText(op, "Ope_Bank_Type", firmware ? "1" : "2");
        addText(op, "Ope_Read_Back", (firmware ? o.readFirmware : o.readConfiguration) ? "1" : "0");
        addText(op, "Ope_Write_CSS", row.writeCss);
        addText(op, "Ope_Address_CSS", row.addressCss);
        addText(op, "Ope_Command_CSS", "0x0B");
        if (row.wid) {
            addText(op, "Ope_Write_Internal_Data", row.wid->write);
            addText(op, "Ope_WID_Address", row.wid->address);
            addText(op, "Ope_WID_Command", row.wid->command);
            addText(op, "Ope_WID_Data", row.wid->data);
        }
        const char* after = row.goToAppAfter == After::Zero  ? "0"
                            : row.goToAppAfter == After::One ? "1"
                            : o.configuration                ? "0"
                                                             : "1";
        addText(op, "Ope_GoToApp_After", after);
    }
}

}  // namespace

const std::vector<std::string>& EthernetUpdateJob::protectionCodes(int deviceType) {
    return profileOf(deviceType).protections;
}

std::string EthernetUpdateJob::title(int deviceType) {
    const std::string brand = isValidDeviceType(deviceType) ? deviceModel(deviceType).brand : "Tarvix";
    return brand + " - " + profileOf(deviceType).titleSuffix;
}

void EthernetUpdateJob::Compile_XML_Parameter(pugi::xml_document& doc, const Input& input) {
    doc.reset();
    const auto& profile = profileOf(input.DeviceType);
    auto root = doc.append_child("Ethernet_Update");
    addText(root, "Version", "1000");
    addText(root, "Title", title(input.DeviceType));
    addText(root, "IP_Address_Dev", input.IP_Address_Dev);
    addText(root, "Application_Port", "10000");
    addText(root, "Boot_Port", "2008");
    addText(root, "Boot_Port_Sec", "2007");
    addText(root, "Address_Protection", "0x78000");
    auto protections = root.append_child("Protections");
    for (const auto& code : profile.protections) addText(protections, "Protection", code);
    addOperations(root.append_child("Operations"), profile.operations, profile, input);
    if (baseType(input.DeviceType) == 1) {
        auto esp32 = root.append_child("ESP32");
        addText(esp32, "Address_Protection", "0x7800");
        addOperations(esp32.append_child("Operations"), profile.esp32, profile, input);
    }
}

std::string EthernetUpdateJob::save(const std::filesystem::path& App_Dir, const Input& input) {
    pugi::xml_document doc;
    Compile_XML_Parameter(doc, input);
    return saveXmlAtomically(jobFile(App_Dir), doc);
}

std::filesystem::path EthernetUpdateJob::jobFile(const std::filesystem::path& App_Dir) {
    return App_Dir / kJobFileName;
}

std::filesystem::path EthernetUpdateJob::updaterProgram(const std::filesystem::path& App_Dir) {
#ifdef _WIN32
    return App_Dir / "Ethernet_Update.exe";
#else
    return App_Dir / "Ethernet_Update";
#endif
}

bool EthernetUpdateJob::startsUpdater(int deviceType) { return profileOf(deviceType).type != 0; }

std::string EthernetUpdateJob::deviceName(int deviceType) { return profileOf(deviceType).deviceSuffix; }

}  // namespace cardenor
