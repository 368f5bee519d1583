#include <gtest/gtest.h>

#include "common/NumberText.h"

using cardenor::parseInt32;
using cardenor::parseInt64;

TEST(NumberText, AcceptsDecimalAndHexForms) {
    struct Case {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"0", 0},         {"502", 502},     {"  502", 502},   {"+7", 7},           {"-234", -234},
        {"$1F", 31},      {"x1f", 31},      {"X1F", 31},      {"0x1F", 31},        {"0X1f", 31},
        {"-$10", -16},    {" -0x10", -16},  {"2147483647", 2147483647},            {"-2147483648", INT32_MIN},
        {"$FFFFFFFF", -1}, {"007", 7},
    };
    for (const auto& c : cases) {
        const auto v = parseInt32(c.text);
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(*v, c.value) << c.text;
    }
}

TEST(NumberText, RefusesEverythingElse) {
    for (const char* text : {"", " ", "12 ", "1 2", "abc", "12a", "$", "0x", "-", "+", "1.5", "1,5", "--1",
                             "2147483648", "-2147483649", "$100000000", "\t5", "5\n", "$-1"}) {
        EXPECT_FALSE(parseInt32(text).has_value()) << '"' << text << '"';
    }
}

TEST(NumberText, SixtyFourBitRange) {
    EXPECT_EQ(parseInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(parseInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_FALSE(parseInt64("9223372036854775808").has_value());
    EXPECT_EQ(parseInt64("4294967296"), 4294967296LL);
    EXPECT_TRUE(cardenor::isNumberInRange("65535", 0, 65535));
    EXPECT_FALSE(cardenor::isNumberInRange("65536", 0, 65535));
    EXPECT_FALSE(cardenor::isNumberInRange("x", 0, 65535));
}
