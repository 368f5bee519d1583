#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>

#include "mbusprotocol/WirelessUnreadable.h"
#include "scan/TSlave_wMBus.h"

namespace cardenor::cli {

// One wireless meter as a JSON object (no newline): the TSlave_wMBus fields with addresses as
// integers, RSSI in dBm (null when unknown), Cripted, "records" with the record objects of the
// last readable telegram, "reason" when it cannot be read and "records_end" when its records were
// cut short.
void printWirelessMeterJson(std::ostream& out, const scan::TSlave_wMBus& meter, std::optional<std::int8_t> rssi,
                            scan::WirelessUnreadable reason, std::string_view recordsEnd = {});

// "TST 00123456, version 01, device type 07".
std::string wirelessAddressText(const std::string& letters, std::int32_t id, std::uint8_t version,
                                std::uint8_t deviceType);

}  // namespace cardenor::cli
