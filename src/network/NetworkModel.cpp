#include "network/NetworkModel.h"

namespace cardenor {

bool hasWirelessMBus(int deviceType) { return deviceType == 6 || deviceType == 7 || deviceType == 1007; }

bool isWirelessNode(const TNodo& node, int deviceType) { return hasWirelessMBus(deviceType) && node.MBus_Type == 0; }

bool showsOptionalNodeFields(int deviceType, int deviceVariant) {
    if (deviceVariant == 1) return true;
    switch (deviceType) {
        case 2:
        case 3:
        case 6:
        case 7:
        case 1007:
            return true;
        default:
            return false;
    }
}

bool showsPostOperation(int deviceType, int deviceVariant) {
    switch (deviceType) {
        case 2:
        case 3:
        case 6:
        case 7:
        case 1007:
            return true;
        case 1:
        case 1001:
            return deviceVariant == 1;
        default:
            return false;
    }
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
