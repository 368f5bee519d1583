#include <gtest/gtest.h>

#include "common/HexText.h"

TEST(HexText, BytesWithBlanksAndErrors) {
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(cardenor::parseHexText("68 1b\t1B\r\n68", bytes), "");
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x68, 0x1B, 0x1B, 0x68}));
    EXPECT_EQ(cardenor::parseHexText("6 8", bytes), "");  // digits pair up across blanks
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x68}));
    EXPECT_EQ(cardenor::parseHexText("68 1", bytes), "odd number of hexadecimal digits");
    EXPECT_EQ(cardenor::parseHexText("68 G1", bytes), "not a hexadecimal digit: 'G' at column 4");
    EXPECT_EQ(cardenor::parseHexText("  ", bytes), "no bytes");
    EXPECT_TRUE(bytes.empty());
}

TEST(HexText, FixedWidthUpperCaseDigits) {
    EXPECT_EQ(cardenor::hexDigits(0x1B, 2), "1B");
    EXPECT_EQ(cardenor::hexDigits(0x05, 2), "05");
    EXPECT_EQ(cardenor::hexDigits(0x12345678, 8), "12345678");
    EXPECT_EQ(cardenor::hexDigits(0xFFFFFFFF, 8), "FFFFFFFF");  // a negative identification's bits
    EXPECT_EQ(cardenor::hexDigits(0xABC, 2), "BC");             // the lowest digits only
    EXPECT_EQ(cardenor::hexDigits(0x7, 4), "0007");
}
