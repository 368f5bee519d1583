#pragma once

#include <ostream>
#include <string_view>
#include <vector>

#include "scan/RecordParser.h"
#include "scan/TSlave_MBus.h"
#include "scan/TVariable_MBus.h"

namespace cardenor::cli {

// Why the record parse of a telegram ended, in words.
std::string_view stopText(scan::RecordStop stop);

// The header object of a wired meter: {"Primary_Addresss": .., "Secondary_Addresss": .., ...}.
void printHeaderJson(std::ostream& out, const scan::TSlave_MBus& slave);

// A JSON array of record objects, one per decoded record.
void printRecordsJson(std::ostream& out, const std::vector<scan::TVariable_MBus>& records);

// One line per record, numbered from 1: "  #1 Volume m3 = 123.456 | storage 0 | ...".
void printRecordsText(std::ostream& out, const std::vector<scan::TVariable_MBus>& records);

}  // namespace cardenor::cli
