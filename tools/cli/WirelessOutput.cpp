#include "WirelessOutput.h"

#include <string>

#include "common/HexText.h"
#include "common/IdentificationText.h"
#include "mbusprotocol/MediumName.h"

namespace cardenor::cli {

std::string wirelessAddressText(const std::string& letters, std::uint32_t id, std::uint8_t version,
                                std::uint8_t deviceType) {
    return letters + " " + identificationText(id) + ", version " + hexDigits(version, 2) + ", device type " +
           hexDigits(deviceType, 2) + " (" + std::string(scan::mediumName(deviceType)) + ")";
}

}  // namespace cardenor::cli
