#include <gtest/gtest.h>

#include "common/ControlText.h"

using cardenor::escapeControls;
using cardenor::hasControls;

struct EscapeCase {
    const char* name;
    std::string in;
    std::string out;
};

class ControlText : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(ControlText, EscapesWhatATerminalWouldObey) {
    EXPECT_EQ(escapeControls(GetParam().in), GetParam().out);
    EXPECT_EQ(hasControls(GetParam().in), GetParam().in != GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Cases, ControlText,
                         ::testing::Values(EscapeCase{"Plain", "HR%", "HR%"}, EscapeCase{"Empty", "", ""},
                                           EscapeCase{"EscapeSequence",
                                                      "\x1B[2J\x07"
                                                      "abc",
                                                      "\\x1B[2J\\x07abc"},
                                           EscapeCase{"NulTabNewlineDelete", std::string("a\0b\t\n\x7F", 6),
                                                      "a\\x00b\\x09\\x0A\\x7F"},
                                           EscapeCase{"BackslashDoubled", "C:\\x1B", "C:\\\\x1B"},
                                           EscapeCase{"C1ControlInUtf8",
                                                      "\xC2\x9B"
                                                      "31m",
                                                      "\\u009B31m"},
                                           EscapeCase{"PrintableUtf8Kept",
                                                      "\xC2\xB0"
                                                      "C \xE2\x82\xAC",
                                                      "\xC2\xB0"
                                                      "C \xE2\x82\xAC"},
                                           EscapeCase{"LoneC2AtEnd", "x\xC2", "x\xC2"}),
                         [](const auto& info) { return std::string(info.param.name); });
