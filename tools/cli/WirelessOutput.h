#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>

#include "mbusprotocol/WirelessUnreadable.h"
#include "scan/MeterJson.h"
#include "scan/TSlave_wMBus.h"

namespace cardenor::cli {

using scan::printWirelessMeterJson;

// "TST 00123456, version 01, device type 07".
std::string wirelessAddressText(const std::string& letters, std::uint32_t id, std::uint8_t version,
                                std::uint8_t deviceType);

}  // namespace cardenor::cli
