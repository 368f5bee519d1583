#include <gtest/gtest.h>

#include "common/IdentificationText.h"

namespace {

using cardenor::identificationDocumentText;
using cardenor::identificationFromNumberText;
using cardenor::identificationFromTyped;
using cardenor::identificationText;

TEST(IdentificationText, AsPrintedOnTheMeter) {
    EXPECT_EQ(identificationText(0x87654321), "87654321");
    EXPECT_EQ(identificationText(0x00123456), "00123456");
    EXPECT_EQ(identificationText(0xFFFFFFFF), "FFFFFFFF");
}

TEST(IdentificationText, DocumentFormIsNeverNegativeAndReadsBack) {
    const struct {
        std::uint32_t id;
        const char* text;
    } cases[] = {{0, "0"},
                 {0x12345678, "305419896"},
                 {0x7FFFFFFF, "2147483647"},
                 {0x80000000, "0x80000000"},
                 {0x87654321, "0x87654321"},
                 {0xFFFFFFFF, "0xFFFFFFFF"}};
    for (const auto& c : cases) {
        EXPECT_EQ(identificationDocumentText(c.id), c.text);
        EXPECT_EQ(identificationFromNumberText(c.text), c.id) << c.text;
    }
}

TEST(IdentificationText, DocumentNumbersOfEveryFormKeepTheirBits) {
    EXPECT_EQ(identificationFromNumberText("-2023406815"), 0x87654321u);  // how older documents hold it
    EXPECT_EQ(identificationFromNumberText("2271560481"), 0x87654321u);
    EXPECT_EQ(identificationFromNumberText("$87654321"), 0x87654321u);
    EXPECT_EQ(identificationFromNumberText("0x12345678"), 0x12345678u);
    EXPECT_EQ(identificationFromNumberText("4294967296"), std::nullopt);
    EXPECT_EQ(identificationFromNumberText("-2147483649"), std::nullopt);
    EXPECT_EQ(identificationFromNumberText("0x100000000"), std::nullopt);
    EXPECT_EQ(identificationFromNumberText(""), std::nullopt);
    EXPECT_EQ(identificationFromNumberText("12 34"), std::nullopt);
}

TEST(IdentificationText, TypedAsPrintedOrAsAHexadecimalNumber) {
    const struct {
        const char* typed;
        std::optional<std::uint32_t> id;
    } cases[] = {
        {"87654321", 0x87654321u},     {" 00123456 ", 0x00123456u}, {"abcdef01", 0xABCDEF01u},
        {"0x87654321", 0x87654321u},   {"$1234", 0x1234u},          {"0X1", 0x1u},
        {"1234567", std::nullopt},     {"123456789", std::nullopt}, {"8765432G", std::nullopt},
        {"-2023406815", std::nullopt}, {"", std::nullopt},          {"0x100000000", std::nullopt},
        {"1234 5678", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(identificationFromTyped(c.typed), c.id) << c.typed;
}

}  // namespace
