#pragma once

#include <string>

namespace cardenor::scan {

// One record of one meter as an exported reading: the time it was read, the meter and the record.
struct ReadingRow {
    std::string time;
    std::string primaryAddress;  // empty for a wireless meter
    std::string identification;  // the meter's identification number as printed on it
    std::string manufacturer;    // three letters
    std::string version;
    std::string medium;  // code and name, "7 (water)"
    std::string description;
    std::string value;
    std::string unit;  // the unit the meter sent as text; the standard units are part of the description
    std::string function;
    std::string storageNumber;
    std::string tariff;
};

}  // namespace cardenor::scan
