#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "mbusprotocol/RecordParser.h"
#include "mbusprotocol/TSlave_MBus.h"
#include "mbusprotocol/TVariable_MBus.h"

namespace cardenor::cli {

// Why the record parse of a telegram ended, in words.
std::string_view stopText(scan::RecordStop stop);

// Bytes as upper-case hexadecimal digits without separators, e.g. "0C01FF".
std::string hexText(const std::vector<std::uint8_t>& bytes);

// The header object of a wired meter: {"Primary_Addresss": .., "Secondary_Addresss": .., ...};
// "Application_Error" with its text and "Manufacturer_Data" only when the meter sent them.
void printHeaderJson(std::ostream& out, const scan::TSlave_MBus& slave);

// A JSON array of record objects, one per decoded record; "Value_Invalid", "Fixed_Unit" and
// "Unit_Reserved" only on the records that have them.
void printRecordsJson(std::ostream& out, const std::vector<scan::TVariable_MBus>& records);

// One line per record, numbered from 1: the record's label, then its fields, e.g.
// "  #1 Volume m3 = 123.456 (maximum) | storage 0 | ...". Meter text is escaped.
void printRecordsText(std::ostream& out, const std::vector<scan::TVariable_MBus>& records);

}  // namespace cardenor::cli
