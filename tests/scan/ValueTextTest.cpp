#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>

#include "scan/ValueText.h"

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

}  // namespace
}  // namespace cardenor::scan
