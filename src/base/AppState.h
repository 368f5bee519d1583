#pragma once

#include <filesystem>
#include <string>

#include "base/DeviceCatalog.h"
#include "i18n/MessageTable.h"

namespace cardenor {

// The application state shared by every window: one instance, owned by the main window,
// alive for the whole run. Paths are native; texts are UTF-8.
struct AppState {
    explicit AppState(int deviceType = 7);

    int DeviceType;
    const DeviceModel& model() const { return deviceModel(DeviceType); }

    std::filesystem::path App_Dir;
    std::filesystem::path Master_Dir;
    std::filesystem::path Projects_Dir;
    std::filesystem::path Language_Dir;

    std::string Project_Name;
    std::filesystem::path Project_Dir;  // empty when no configuration is active
    std::filesystem::path File_ParGen;
    std::filesystem::path File_MBus;

    std::string Last_IP_Address = "192.168.2.205";
    std::string Language = "English";
    bool Enable_Internet = false;
    bool Enable_Update = false;
    // The Scan & Decode window's converter address and port from the last scan the converter
    // answered, and the project's converter address shown when the user scanned (so a later change
    // of the project's address shows again). Empty: nothing remembered, the window's defaults.
    std::string Last_Scan_IP_Address;
    std::string Last_Scan_Port;
    std::string Last_Scan_Project_Address;

    std::string Title_Text;
    std::string SW_Code;
    std::string SW_Desc;
    int Dev_Variant = 0;

    MessageTable Messages;

    bool hasActiveProject() const { return !Project_Dir.empty(); }
};

}  // namespace cardenor
