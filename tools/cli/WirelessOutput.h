#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>

#include "mbusprotocol/WirelessUnreadable.h"
#include "scan/TSlave_wMBus.h"

namespace cardenor::cli {

// One wireless meter as a JSON object (no newline): the TSlave_wMBus fields with addresses as
// unsigned integers, LLA_Id and ALA_Id with the identifications as printed on the meter, RSSI in dBm (null when
// unknown), Cripted, "records" with the record objects of the last readable telegram (idle fillers left out), "reason"
// when it cannot be read, "records_end" when its records were cut short and "frame_format" when the telegram came with
// the CRCs of that format.
void printWirelessMeterJson(std::ostream& out, const scan::TSlave_wMBus& meter, std::optional<std::int8_t> rssi,
                            scan::WirelessUnreadable reason, std::string_view recordsEnd = {},
                            std::string_view frameFormat = {});

// "TST 00123456, version 01, device type 07".
std::string wirelessAddressText(const std::string& letters, std::uint32_t id, std::uint8_t version,
                                std::uint8_t deviceType);

}  // namespace cardenor::cli
