#include <gtest/gtest.h>

#include "common/QuotedText.h"

using cardenor::quotedText;

TEST(QuotedText, ShortValuesAreQuotedWhole) {
    EXPECT_EQ(quotedText(""), "\"\"");
    EXPECT_EQ(quotedText("Boiler"), "\"Boiler\"");
    const std::string forty(40, 'a');
    EXPECT_EQ(quotedText(forty), "\"" + forty + "\"");
}

TEST(QuotedText, LongValuesAreCutAndCounted) {
    const std::string value = std::string(40, 'a') + "b";
    EXPECT_EQ(quotedText(value), "\"" + std::string(40, 'a') + "...\" (41 characters)");
    const auto huge = quotedText(std::string(10 * 1024 * 1024, 'x'));
    EXPECT_LT(huge.size(), 80u);
    EXPECT_NE(huge.find("(10485760 characters)"), std::string::npos) << huge;
}

TEST(QuotedText, CutsBetweenCharactersNeverInsideOne) {
    // 39 ASCII letters, then "°" (two bytes) and "€" (three bytes): 41 characters.
    const std::string value = std::string(39, 'a') + "\xC2\xB0" + "\xE2\x82\xAC";
    EXPECT_EQ(quotedText(value), "\"" + std::string(39, 'a') + "\xC2\xB0...\" (41 characters)");
}
