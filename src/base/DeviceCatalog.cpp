#include "base/DeviceCatalog.h"

#include <stdexcept>

#include "base/ModelVersions.h"

namespace cardenor {

const std::vector<DeviceModel>& deviceCatalog() {
    static const std::vector<DeviceModel> rows = {
        {1,
         83220,
         "Tarvix",
         "SW83220",
         "MN83220",
         "M-Bus / Modbus TCP - Converter",
         CARDENOR_MODEL_VERSION_1,
         "Tarvix - Configurator SW83220 - M-Bus / Modbus TCP ",
         true,
         true,
         {"HD83220M", "HD83220-B2"},
         UpdatePath::ByVariant,
         1,
         0,
         true},
        {1001,
         83220,
         "Brontix",
         "SW83220",
         "MN83220",
         "M-Bus / Modbus TCP - Converter",
         CARDENOR_MODEL_VERSION_1,
         "Brontix - Configurator SW83220 - M-Bus / Modbus TCP ",
         false,
         false,
         {"HD83220M", "HD83220-B2"},
         UpdatePath::ByVariant,
         0,
         0,
         false},
        {2,
         83210,
         "Tarvix",
         "SW83210",
         "MN83210",
         "M-Bus / Modbus - Converter",
         CARDENOR_MODEL_VERSION_2,
         "Tarvix - Configurator SW83210 - M-Bus / Modbus ",
         true,
         true,
         {"HD83210M", "HD83210-B2"},
         UpdatePath::ByVariant,
         0,
         0,
         true},
        {3,
         83240,
         "Tarvix",
         "SW83240",
         "MN83240",
         "M-Bus Multi-Master / Modbus - Converter",
         CARDENOR_MODEL_VERSION_3,
         "Tarvix - Configurator SW83240 - M-Bus Multi-Master / Modbus ",
         true,
         true,
         {"HD83240-B2 Without Ethernet Port", "HD83240-B2 With Ethernet Port"},
         UpdatePath::ByVariant,
         9,
         0,
         true},
        {4,
         83230,
         "Tarvix",
         "SW83230",
         "MN83230",
         "Modbus  Slave /  M-Bus Master - Converter",
         CARDENOR_MODEL_VERSION_4,
         "Tarvix - Configurator SW83230 - Modbus  Slave /  M-Bus Master ",
         false,
         true,
         {},
         UpdatePath::Serial,
         5,
         0,
         true},
        {5,
         83250,
         "Tarvix",
         "SW83250",
         "MN83250",
         "M-Bus / Modbus - Converter",
         CARDENOR_MODEL_VERSION_5,
         "Tarvix - Configurator SW83250 - M-Bus / Modbus ",
         false,
         true,
         {},
         UpdatePath::Serial,
         0,
         0,
         true},
        {6,
         83260,
         "Tarvix",
         "SW83260",
         "MN83260",
         "wM-Bus / M-Bus / Modbus Slave - Converter",
         CARDENOR_MODEL_VERSION_6,
         "Tarvix - Configurator SW83260 - wM-Bus / M-Bus / Modbus Slave ",
         true,
         true,
         {},
         UpdatePath::Ethernet,
         13,
         1,
         true},
        {7,
         83270,
         "Tarvix",
         "SW83270",
         "MN83270",
         "wM-Bus / M-Bus / Modbus TCP Slave - Converter",
         CARDENOR_MODEL_VERSION_7,
         "Tarvix - Configurator SW83270 - wM-Bus / M-Bus / Modbus TCP Slave ",
         true,
         true,
         {},
         UpdatePath::Ethernet,
         14,
         1,
         true},
        {1007,
         83270,
         "Brontix",
         "SW83270",
         "MN83270",
         "wM-Bus / M-Bus / Modbus TCP Slave - Converter",
         CARDENOR_MODEL_VERSION_7,
         "Brontix - Configurator SW83270 - wM-Bus / M-Bus / Modbus TCP Slave ",
         true,
         false,
         {},
         UpdatePath::Ethernet,
         0,
         1,
         false},
    };
    return rows;
}

bool isValidDeviceType(int type) {
    for (const auto& row : deviceCatalog())
        if (row.DeviceType == type) return true;
    return false;
}

const DeviceModel& deviceModel(int type) {
    for (const auto& row : deviceCatalog())
        if (row.DeviceType == type) return row;
    throw std::invalid_argument("unknown device type " + std::to_string(type));
}

std::string versionLine(int type) {
    const DeviceModel& model = deviceModel(type);
    return model.version + " (" + model.SW_Code + " " + model.SW_Desc + ")";
}

int Scan_Device_Code(int type) { return deviceModel(type).scanDeviceCode; }

int Is_Wireless_Model(int type) { return deviceModel(type).isWirelessModel; }

bool usesEthernetUpdate(int type, int deviceVariant) {
    switch (deviceModel(type).updatePath) {
        case UpdatePath::Ethernet:
            return true;
        case UpdatePath::Serial:
            return false;
        case UpdatePath::ByVariant:
            return deviceVariant == 1;
    }
    return false;
}

}  // namespace cardenor
