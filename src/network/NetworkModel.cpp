#include "network/NetworkModel.h"

#include "base/DeviceCapabilities.h"
#include "base/DeviceCatalog.h"

namespace cardenor {

bool hasWirelessMBus(int deviceType) { return deviceCapabilities(deviceType).wirelessMBus; }

bool isWirelessNode(const TNodo& node, int deviceType) { return hasWirelessMBus(deviceType) && node.MBus_Type == 0; }

bool showsOptionalNodeFields(int deviceType, int deviceVariant) {
    if (deviceVariant == 1) return true;
    return deviceCapabilities(deviceType).nodeFieldsAlways;
}

bool showsPostOperation(int deviceType, int deviceVariant) {
    if (deviceCapabilities(deviceType).nodeFieldsAlways) return true;
    // The other models with a Select Device choice show it with variant 1.
    return isValidDeviceType(deviceType) && !deviceModel(deviceType).variants.empty() && deviceVariant == 1;
}

std::string wiredNodeLabel(std::string_view addressText, std::string_view description) {
    std::string label = "ID ";
    label.append(addressText).append(" - ").append(description);
    return label;
}

std::string wirelessNodeLabel(std::string_view addressText, std::string_view description) {
    std::string label = "wM-Bus Node - Address ";
    label.append(addressText).append(" - ").append(description);
    return label;
}

std::string variableLabel(std::string_view description) {
    std::string label = "VAR - ";
    label.append(description);
    return label;
}

std::string nodeLabel(const TNodo& node, int deviceType) {
    if (isWirelessNode(node, deviceType)) return wirelessNodeLabel(node.wMBus_Add, node.Description);
    const auto address = node.Node_ID_Type == 1 ? node.Node_Sec : node.Node_Pri;
    return wiredNodeLabel(std::to_string(address), node.Description);
}

std::string variableLabel(const TVariabile& variable) { return variableLabel(variable.Description); }

}  // namespace cardenor
