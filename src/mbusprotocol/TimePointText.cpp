#include "mbusprotocol/TimePointText.h"

#include <array>
#include <string_view>

namespace cardenor::scan {

namespace {

// Weekday 1..7 from Monday; 0 names no day.
constexpr std::array<std::string_view, 8> kWeekdays{
    "", "Monday ", "Tuesday ", "Wednesday ", "Thursday ", "Friday ", "Saturday ", "Sunday ",
};

// The text of one time point, written into a fixed buffer and made a string once.
class TimeText {
public:
    void text(std::string_view text) {
        for (const char c : text) m_data[m_size++] = c;
    }
    void put(char c) { m_data[m_size++] = c; }
    // Every field is below 128: at least two digits, three for a year of 100 and above.
    void number(int value) {
        if (value >= 100) put(static_cast<char>('0' + value / 100));
        put(static_cast<char>('0' + value / 10 % 10));
        put(static_cast<char>('0' + value % 10));
    }
    void date(const std::uint8_t* dayByte) {
        number(dayByte[0] & 0x1F);
        put('/');
        number(dayByte[1] & 0x0F);
        put('/');
        number(((dayByte[0] >> 5) & 0x07) + ((dayByte[1] >> 4) & 0x0F) * 8);
    }
    void time(int hour, int minute) {
        number(hour);
        put(':');
        number(minute);
    }
    std::string str() const { return std::string(m_data.data(), m_size); }

private:
    std::array<char, 40> m_data{};  // "Wednesday dd/mm/yyy hh:mm:ss" at most
    std::size_t m_size = 0;
};

}  // namespace

std::string TimePointText::typeG(const std::uint8_t* b) {
    TimeText out;
    out.date(b);
    return out.str();
}

std::string TimePointText::typeF(const std::uint8_t* b) {
    TimeText out;
    out.date(b + 2);
    out.put(' ');
    out.time(b[1] & 0x1F, b[0] & 0x3F);
    return out.str();
}

std::string TimePointText::typeJ(const std::uint8_t* b) {
    TimeText out;
    out.time(b[2] & 0x1F, b[1] & 0x3F);
    out.put(':');
    out.number(b[0] & 0x3F);
    return out.str();
}

std::string TimePointText::typeI(const std::uint8_t* b) {
    TimeText out;
    out.text(kWeekdays[(b[2] >> 5) & 0x07]);
    out.date(b + 3);
    out.put(' ');
    out.time(b[2] & 0x1F, b[1] & 0x3F);
    out.put(':');
    out.number(b[0] & 0x3F);
    return out.str();
}

}  // namespace cardenor::scan
