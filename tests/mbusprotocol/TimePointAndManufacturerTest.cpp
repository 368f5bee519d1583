#include <gtest/gtest.h>

#include "mbusprotocol/TimePointText.h"
#include "mbusprotocol/Trova_Man.h"
#include "scan/ScanTestSupport.h"

namespace cardenor::scan {
namespace {

struct ManufacturerCase {
    int code;
    const char* letters;
};

class Manufacturer : public ::testing::TestWithParam<ManufacturerCase> {};

TEST_P(Manufacturer, ShowsThreeLetters) { EXPECT_EQ(Trova_Man(GetParam().code), GetParam().letters); }

INSTANTIATE_TEST_SUITE_P(Codes, Manufacturer,
                         ::testing::Values(ManufacturerCase{1090, "ABB"}, ManufacturerCase{1057, "AAA"},
                                           ManufacturerCase{11309, "KAM"}, ManufacturerCase{20643, "TEC"},
                                           ManufacturerCase{27482, "ZZZ"},
                                           // a letter group of 0 shifts the letter before it
                                           ManufacturerCase{1088, "AA?"}, ManufacturerCase{1025, "A?A"},
                                           ManufacturerCase{1024, "???"}, ManufacturerCase{0, "???"},
                                           // letter groups above 26
                                           ManufacturerCase{65535, "???"}, ManufacturerCase{1915, "A??"}),
                         [](const auto& info) { return "Code" + std::to_string(info.param.code); });

struct TimeCase {
    const char* name;
    char type;
    const char* bytes;
    const char* expected;
};

class TimePoint : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimePoint, Text) {
    const TimeCase& c = GetParam();
    const auto bytes = test::hexBytes(c.bytes);
    std::string text;
    switch (c.type) {
        case 'G':
            text = TimePointText::typeG(bytes.data());
            break;
        case 'F':
            text = TimePointText::typeF(bytes.data());
            break;
        case 'J':
            text = TimePointText::typeJ(bytes.data());
            break;
        case 'I':
            text = TimePointText::typeI(bytes.data());
            break;
    }
    EXPECT_EQ(text, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Types, TimePoint,
                         ::testing::Values(TimeCase{"G", 'G', "21 28", "01/08/17"},
                                           TimeCase{"GLargestYear", 'G', "FF FC", "31/12/127"},
                                           TimeCase{"F", 'F', "1E 0C AF 23", "15/03/21 12:30"},
                                           TimeCase{"FMasksHighBits", 'F', "DE EC AF 23", "15/03/21 12:30"},
                                           TimeCase{"J", 'J', "05 1E 0C", "12:30:05"},
                                           TimeCase{"INoWeekday", 'I', "05 1E 0C AF 23 00", "15/03/21 12:30:05"},
                                           TimeCase{"IMonday", 'I', "05 1E 2C AF 23 00", "Monday 15/03/21 12:30:05"},
                                           TimeCase{"ISunday", 'I', "3B 3B F7 1F 1C 00", "Sunday 31/12/08 23:59:59"}),
                         [](const auto& info) { return std::string(info.param.name); });

// IV, bit 7 of the minute byte, marks a type F time point invalid; the text is unchanged by it.
TEST(TimePoint, TypeFInvalidBit) {
    for (const char* bytes : {"9E 0C AF 23", "80 00 00 00", "FF FF FF FF"}) {
        EXPECT_TRUE(TimePointText::typeFInvalid(test::hexBytes(bytes).data())) << bytes;
    }
    for (const char* bytes : {"1E 0C AF 23", "7F FF FF FF", "00 80 00 00"}) {
        EXPECT_FALSE(TimePointText::typeFInvalid(test::hexBytes(bytes).data())) << bytes;
    }
    EXPECT_EQ(TimePointText::typeF(test::hexBytes("9E 0C AF 23").data()), "15/03/21 12:30");
}

}  // namespace
}  // namespace cardenor::scan
