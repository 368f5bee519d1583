// Wireless frames given with their link-layer CRCs: the CRC-16 of EN 13757-4, frame formats A and
// B recognised by their CRCs at the places they must be, removed and the L field corrected.
#include <gtest/gtest.h>

#include "WirelessTestSupport.h"
#include "mbusprotocol/WirelessTelegramBuilder.h"
#include "scan/WirelessFrameFormat.h"

namespace {

using namespace cardenor::scan;
using namespace cardenor::scan::test;
using Bytes = std::vector<std::uint8_t>;
using Format = WirelessFrameFormat::Format;

TEST(WirelessFrameFormat, CrcOfTheStandardCheckString) {
    const std::string check = "123456789";
    const Bytes bytes(check.begin(), check.end());
    EXPECT_EQ(WirelessFrameFormat::crc(bytes), 0xC2B7);  // CRC-16/EN-13757 check value
    EXPECT_EQ(linkCrc(bytes.data(), bytes.size()), 0xC2B7);
}

TEST(WirelessFrameFormat, LengthWithTheCrcsOfFormatA) {
    EXPECT_EQ(WirelessFrameFormat::lengthWithCrcA(9), 12u);       // the first block alone
    EXPECT_EQ(WirelessFrameFormat::lengthWithCrcA(10), 11u + 4);  // and one byte in a second block
    EXPECT_EQ(WirelessFrameFormat::lengthWithCrcA(25), 26u + 4);  // 16 bytes: one full block
    EXPECT_EQ(WirelessFrameFormat::lengthWithCrcA(26), 27u + 6);
    EXPECT_EQ(WirelessFrameFormat::lengthWithCrcA(8), 0u);
}

// Short and long telegrams: the published mode 5 example (47 bytes) and a mode 7 telegram with
// nine encrypted blocks behind an extended link layer, longer than 128 bytes.
Bytes shortFrame() { return wirelessFrame("gas-mode5-short-header"); }
Bytes longFrame() { return longMode7Frame(); }

TEST(WirelessFrameFormat, FrameWithoutCrcsIsTakenAsItIs) {
    for (const Bytes& frame : {shortFrame(), longFrame()}) {
        const auto read = WirelessFrameFormat::recognise(frame);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->format, Format::None);
        EXPECT_EQ(read->badBlock, 0u);
        EXPECT_EQ(read->bytes, frame);
    }
}

TEST(WirelessFrameFormat, FormatAIsCheckedAndRemoved) {
    for (const Bytes& frame : {shortFrame(), longFrame()}) {
        const Bytes sent = withCrcA(frame);
        const auto read = WirelessFrameFormat::recognise(sent);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->format, Format::A);
        EXPECT_EQ(read->badBlock, 0u);
        EXPECT_EQ(read->bytes, frame);
    }
}

TEST(WirelessFrameFormat, FormatBIsCheckedAndRemovedAndLCorrected) {
    ASSERT_GT(longFrame().size(), 128u);
    for (const Bytes& frame : {shortFrame(), longFrame()}) {
        const Bytes sent = withCrcB(frame);
        ASSERT_EQ(sent.size(), static_cast<std::size_t>(sent[0]) + 1);
        const auto read = WirelessFrameFormat::recognise(sent);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->format, Format::B);
        EXPECT_EQ(read->bytes, frame);
    }
}

TEST(WirelessFrameFormat, AWrongCrcOfFormatANamesItsBlock) {
    const Bytes sent = withCrcA(longFrame());
    for (const std::size_t block : {1u, 2u, 5u}) {
        Bytes bad = sent;
        // The first block ends at byte 11, each next one 18 bytes later.
        const std::size_t crcByte = block == 1 ? 11 : 11 + 18 * (block - 1);
        bad[crcByte] ^= 0x01;
        const auto read = WirelessFrameFormat::recognise(bad);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->format, Format::A);
        EXPECT_EQ(read->badBlock, block);
    }
    Bytes lastByte = sent;
    lastByte.back() ^= 0x80;
    EXPECT_NE(WirelessFrameFormat::recognise(lastByte)->badBlock, 0u);
}

TEST(WirelessFrameFormat, FormatBWithAWrongCrcIsAFrameWithoutCrcs) {
    // A length of L + 1 is a frame without CRCs unless its format-B CRCs match.
    Bytes sent = withCrcB(longFrame());
    sent[127] ^= 0x01;
    const auto read = WirelessFrameFormat::recognise(sent);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->format, Format::None);
    EXPECT_EQ(read->bytes, sent);
}

TEST(WirelessFrameFormat, OtherLengthsAreNotAFrame) {
    Bytes frame = shortFrame();
    frame.push_back(0);
    EXPECT_FALSE(WirelessFrameFormat::recognise(frame));
    EXPECT_FALSE(WirelessFrameFormat::recognise(Bytes{}));
    EXPECT_FALSE(WirelessFrameFormat::recognise(Bytes{0x05, 0x44}));
    // Every length of every first byte, with nothing read past the end.
    for (int l = 0; l < 256; ++l) {
        for (std::size_t size = 1; size < 300; size += 7) {
            Bytes bytes(size, 0x2F);
            bytes[0] = static_cast<std::uint8_t>(l);
            const auto read = WirelessFrameFormat::recognise(bytes);
            if (read) {
                EXPECT_LE(read->bytes.size(), size);
            }
        }
    }
}

}  // namespace
