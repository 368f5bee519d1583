#pragma once

#include <string>
#include <vector>

namespace cardenor {

// How a model's configuration reaches the converter.
enum class UpdatePath {
    Ethernet,   // always the Ethernet updater
    Serial,     // always the serial updater
    ByVariant,  // Ethernet when the device variant is 1, otherwise serial
};

// One row of the model catalogue.
struct DeviceModel {
    int DeviceType;
    int modelNumber;
    std::string brand;
    std::string SW_Code;
    std::string docCode;
    std::string SW_Desc;
    std::string version;
    std::string Title_Text;  // ends with one blank
    bool scanDecodeButton;
    bool webLink;
    std::vector<std::string> variants;  // the "Select Device" choices, empty when the model has none
    UpdatePath updatePath;
    int scanDeviceCode;
    int isWirelessModel;
    bool internetOptions;
};

// Valid types in catalogue order: 1, 1001, 2, 3, 4, 5, 6, 7, 1007.
const std::vector<DeviceModel>& deviceCatalog();
bool isValidDeviceType(int type);
// The row of a valid type; throws std::invalid_argument for any other value.
const DeviceModel& deviceModel(int type);

// "1.523 (SW83270 wM-Bus / M-Bus / Modbus TCP Slave - Converter)": the version, software code and
// description of a valid type, as the programs' --version prints them after their name.
std::string versionLine(int type);

// Values the main window hands to the Scan & Decode window.
int Scan_Device_Code(int type);
int Is_Wireless_Model(int type);

// True when Update Device hands over to the Ethernet updater for this type and variant.
bool usesEthernetUpdate(int type, int deviceVariant);

}  // namespace cardenor
