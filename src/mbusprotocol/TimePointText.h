#pragma once

#include <cstdint>
#include <string>

namespace cardenor::scan {

// Date and time texts of the EN 13757-3 time point types, from the data bytes of a record
// (least significant byte first). Every number has at least two digits; the year is the plain
// 7-bit number.
class TimePointText {
public:
    // Type G, 2 bytes: "dd/mm/yy".
    static std::string typeG(const std::uint8_t* b);
    // Type F, 4 bytes: "dd/mm/yy hh:mm".
    static std::string typeF(const std::uint8_t* b);
    // True when a type F time point carries the invalid flag (IV, bit 7 of the minute byte).
    static bool typeFInvalid(const std::uint8_t* b) { return (b[0] & 0x80) != 0; }
    // Type J, 3 bytes: "hh:mm:ss".
    static std::string typeJ(const std::uint8_t* b);
    // Type I, 6 bytes: weekday text + "dd/mm/yy hh:mm:ss".
    static std::string typeI(const std::uint8_t* b);
};

}  // namespace cardenor::scan
