#include "scan/TimePointText.h"

#include <array>
#include <string_view>

namespace cardenor::scan {

namespace {

// Weekday 1..7 from Monday; 0 names no day.
constexpr std::array<std::string_view, 8> kWeekdays{
    "", "Monday ", "Tuesday ", "Wednesday ", "Thursday ", "Friday ", "Saturday ", "Sunday ",
};

// Every field is below 128: at least two digits, three for a year of 100 and above.
void appendTwoDigits(std::string& out, int value) {
    if (value >= 100) out += static_cast<char>('0' + value / 100);
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

void appendDate(std::string& out, const std::uint8_t* dayByte) {
    const int day = dayByte[0] & 0x1F;
    const int month = dayByte[1] & 0x0F;
    const int year = ((dayByte[0] >> 5) & 0x07) + ((dayByte[1] >> 4) & 0x0F) * 8;
    appendTwoDigits(out, day);
    out += '/';
    appendTwoDigits(out, month);
    out += '/';
    appendTwoDigits(out, year);
}

void appendTime(std::string& out, int hour, int minute) {
    appendTwoDigits(out, hour);
    out += ':';
    appendTwoDigits(out, minute);
}

}  // namespace

std::string TimePointText::typeG(const std::uint8_t* b) {
    std::string out;
    appendDate(out, b);
    return out;
}

std::string TimePointText::typeF(const std::uint8_t* b) {
    std::string out;
    appendDate(out, b + 2);
    out += ' ';
    appendTime(out, b[1] & 0x1F, b[0] & 0x3F);
    return out;
}

std::string TimePointText::typeJ(const std::uint8_t* b) {
    std::string out;
    appendTime(out, b[2] & 0x1F, b[1] & 0x3F);
    out += ':';
    appendTwoDigits(out, b[0] & 0x3F);
    return out;
}

std::string TimePointText::typeI(const std::uint8_t* b) {
    std::string out{kWeekdays[(b[2] >> 5) & 0x07]};
    appendDate(out, b + 3);
    out += ' ';
    out += typeJ(b);
    return out;
}

}  // namespace cardenor::scan
