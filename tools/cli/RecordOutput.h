#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "mbusprotocol/RecordParser.h"
#include "mbusprotocol/TSlave_MBus.h"
#include "mbusprotocol/TVariable_MBus.h"
#include "scan/MeterJson.h"

namespace cardenor::cli {

// Why the record parse of a telegram ended, in words.
std::string_view stopText(scan::RecordStop stop);

// The JSON of meters and records is the engine's, shared with the scan window's export.
using scan::printHeaderJson;
using scan::printRecordsJson;

// One line per record, numbered from 1: the record's label, then its fields, e.g.
// "  #1 Volume m3 = 123.456 (maximum) | storage 0 | ...". Meter text is escaped.
void printRecordsText(std::ostream& out, const std::vector<scan::TVariable_MBus>& records);

}  // namespace cardenor::cli
