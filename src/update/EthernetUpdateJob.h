#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "update/UpdateOptions.h"

namespace cardenor {

// The job file "Ethernet_Update.xml" that tells the Ethernet updater what to flash: the device
// address, its ports, the protection codes of the model and one Operation per file to write
// (firmware from the MASTER folder, configuration banks from the project's "bin" folder).
class EthernetUpdateJob {
public:
    struct Input {
        int DeviceType = 7;
        std::string IP_Address_Dev;  // the four address fields joined with "."
        std::filesystem::path Master_Dir;
        std::filesystem::path Project_Dir;
        UpdateOptions options;
    };

    static constexpr const char* kJobFileName = "Ethernet_Update.xml";

    // Compile_XML_Parameter: clears doc and fills it with the job for input.
    static void Compile_XML_Parameter(pugi::xml_document& doc, const Input& input);

    // Builds the job and saves it as App_Dir/"Ethernet_Update.xml", replacing an earlier one.
    // Returns an empty text on success, else why the file could not be written.
    static std::string save(const std::filesystem::path& App_Dir, const Input& input);

    static std::filesystem::path jobFile(const std::filesystem::path& App_Dir);
    // The updater program beside the configurator ("Ethernet_Update", "Ethernet_Update.exe" on Windows).
    static std::filesystem::path updaterProgram(const std::filesystem::path& App_Dir);
    // True for the types that update over Ethernet at all (1, 1001, 2, 3, 6, 7, 1007).
    static bool startsUpdater(int deviceType);

    // The protection codes written for a type, in order ("0x" and upper-case hex digits).
    static const std::vector<std::string>& protectionCodes(int deviceType);
    static std::string title(int deviceType);
    // The device named in the address prompt, with its leading blank (" HD83270"); empty for
    // types that have no Ethernet update.
    static std::string deviceName(int deviceType);
};

}  // namespace cardenor
