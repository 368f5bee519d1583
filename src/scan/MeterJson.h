#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "mbusprotocol/TSlave_MBus.h"
#include "mbusprotocol/TVariable_MBus.h"
#include "mbusprotocol/WirelessUnreadable.h"
#include "scan/MeterReadOut.h"
#include "scan/TSlave_wMBus.h"

namespace cardenor::scan {

// The meters and records of a scan as JSON, as the command line prints them and the scan window
// exports them.

// The header object of a wired meter: {"Primary_Addresss": .., "Secondary_Addresss": .., ...};
// "Application_Error" with its text and "Manufacturer_Data" only when the meter sent them.
void printHeaderJson(std::ostream& out, const TSlave_MBus& slave);

// A JSON array of record objects, one per decoded record; "Value_Invalid", "Fixed_Unit" and
// "Unit_Reserved" only on the records that have them.
void printRecordsJson(std::ostream& out, const std::vector<TVariable_MBus>& records);

// One wired meter: {"header": .., "telegrams": .., "moreAnnounced": .., "cutShort": .., "records": [..]}.
void printWiredMeterJson(std::ostream& out, const TSlave_MBus& slave, const MeterReadOut& readOut);

// The wired meters of a scan as a JSON array, one meter a line, ending with a newline. A meter
// without its read-out counts no telegrams.
std::string wiredMetersJson(const std::vector<TSlave_MBus>& slaves, const std::vector<MeterReadOut>& readOuts);

// One wireless meter as a JSON object (no newline): the TSlave_wMBus fields with addresses as
// unsigned integers, LLA_Id and ALA_Id with the identifications as printed on the meter, RSSI in dBm (null when
// unknown), Cripted, "records" with the record objects of the last readable telegram (idle fillers left out), "reason"
// when it cannot be read, "records_end" when its records were cut short and "frame_format" when the telegram came with
// the CRCs of that format.
void printWirelessMeterJson(std::ostream& out, const TSlave_wMBus& meter, std::optional<std::int8_t> rssi,
                            WirelessUnreadable reason, std::string_view recordsEnd = {},
                            std::string_view frameFormat = {});

// The wireless meters heard as a JSON array of the objects above (their RSSI and reason), one a
// line, ending with a newline.
std::string wirelessMetersJson(const std::vector<TSlave_wMBus>& meters);

}  // namespace cardenor::scan
