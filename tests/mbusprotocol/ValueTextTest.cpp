#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "mbusprotocol/ValueText.h"

namespace cardenor::scan {
namespace {

struct TextCase {
    long double value;
    const char* separator;
    const char* expected;
};

class ValueTextFormat : public ::testing::TestWithParam<TextCase> {};

TEST_P(ValueTextFormat, WritesFifteenSignificantDigits) {
    const TextCase& c = GetParam();
    EXPECT_EQ(formatValueText(c.value, c.separator), c.expected);
}

constexpr long double kInf = std::numeric_limits<long double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueTextFormat,
    ::testing::Values(TextCase{123456.789L, ".", "123456.789"}, TextCase{123456.789L, ",", "123456,789"},
                      TextCase{0.0L, ".", "0"}, TextCase{-0.0L, ".", "0"}, TextCase{-0.5L, ".", "-0.5"},
                      TextCase{0.1L, ".", "0.1"}, TextCase{1.0L / 3, ".", "0.333333333333333"},
                      TextCase{2.0L / 3, ".", "0.666666666666667"},
                      TextCase{123456789012.345678L, ".", "123456789012.346"},
                      // 15 digits before the point stay fixed, 16 do not
                      TextCase{999999999999999.0L, ".", "999999999999999"}, TextCase{1e15L, ".", "1E15"},
                      TextCase{-1234567890123456789.0L, ".", "-1.23456789012346E18"},
                      // rounding to 15 digits may add a digit before the point
                      TextCase{99999999999999.99L, ".", "100000000000000"}, TextCase{999999999999999.9L, ".", "1E15"},
                      // below 0.00001 the notation is scientific
                      TextCase{0.00001L, ".", "0.00001"}, TextCase{0.000009L, ".", "9E-6"},
                      TextCase{1.5e-7L, ",", "1,5E-7"}, TextCase{-2.5e-12L, ".", "-2.5E-12"},
                      TextCase{1e300L, ".", "1E300"}, TextCase{kInf, ".", "INF"}, TextCase{-kInf, ".", "-INF"},
                      TextCase{std::numeric_limits<long double>::quiet_NaN(), ".", "NAN"},
                      // a separator of more than one byte (U+066B)
                      TextCase{2.5L, "\xD9\xAB",
                               "2\xD9\xAB"
                               "5"}),
    // Named after the expected text (characters outside letters and digits as "_") and the row.
    [](const auto& info) {
        std::string name = "To_";
        for (const char c : std::string(info.param.expected))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name + "_" + std::to_string(info.index);
    });

struct DecimalCase {
    std::uint64_t magnitude;
    bool negative;
    int exponent;
    const char* expected;  // nullptr: more than 15 significant digits, left to formatValueText
};

// The exact decimal form of a value: magnitude * 10^exponent.
TEST(DecimalText, WritesTheDigitsExactly) {
    const DecimalCase cases[] = {
        {123456789, false, -3, "123456.789"},
        {0, true, -3, "0"},
        {5, false, -9, "5E-9"},
        {15, false, -7, "1.5E-6"},
        {1, false, -5, "0.00001"},
        {9, false, -6, "9E-6"},
        {2147483647, false, 4, "21474836470000"},
        {1, false, 15, "1E15"},
        {999999999999999, false, 0, "999999999999999"},
        {2147483647, false, 8, "2.147483647E17"},
        {1000, false, -3, "1"},
        {180, true, 0, "-180"},
        {1234567890123450000, false, -3, "1.23456789012345E15"},  // 15 digits after the zeros go
        {1234567890123456, false, 0, nullptr},
        {9223372036854775808ull, true, 0, nullptr},
    };
    for (const DecimalCase& c : cases) {
        std::string text = "unchanged";
        const bool written = formatDecimalText(c.magnitude, c.negative, c.exponent, ".", text);
        if (c.expected == nullptr) {
            EXPECT_FALSE(written) << c.magnitude;
            EXPECT_EQ(text, "unchanged");
        } else {
            EXPECT_TRUE(written) << c.magnitude;
            EXPECT_EQ(text, c.expected) << c.magnitude << "e" << c.exponent;
        }
    }
}

// The decoder writes exact values with formatDecimalText and the others with formatValueText:
// for every value both can write, they must agree, so that the choice never shows. The value
// is built as the decoder builds it: an integer, multiplied or divided by a power of ten.
TEST(DecimalText, AgreesWithTheFloatingPointText) {
    std::mt19937_64 random(20240611);
    constexpr long double kPowers[] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L, 1e8L, 1e9L, 1e10L, 1e11L, 1e12L};
    int compared = 0;
    for (int i = 0; i < 200000; ++i) {
        // Magnitudes of every length, with runs of nines and zeros that round at the edges.
        const int digits = 1 + static_cast<int>(random() % 16);
        std::uint64_t magnitude = random() % 10;
        for (int d = 1; d < digits; ++d) magnitude = magnitude * 10 + (random() % 4 == 0 ? 9 : random() % 10);
        const bool negative = random() % 2 == 0;
        const int exponent = static_cast<int>(random() % 25) - 12;
        long double value = static_cast<long double>(magnitude);
        value = exponent >= 0 ? value * kPowers[exponent] : value / kPowers[-exponent];
        if (negative) value = -value;
        for (const char* separator : {".", ","}) {
            std::string text;
            if (!formatDecimalText(magnitude, negative, exponent, separator, text)) continue;
            ++compared;
            ASSERT_EQ(text, formatValueText(value, separator)) << (negative ? "-" : "") << magnitude << "e" << exponent;
        }
    }
    EXPECT_GT(compared, 300000);
}

}  // namespace
}  // namespace cardenor::scan
