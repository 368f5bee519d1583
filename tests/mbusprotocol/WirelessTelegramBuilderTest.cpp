// The telegram builder reproduces the published worked examples byte for byte, so the telegrams
// it builds for the other tests follow the standard's layouts.
#include <gtest/gtest.h>

#include "mbusprotocol/WirelessTelegramBuilder.h"
#include "scan/WirelessTestSupport.h"

namespace {

using namespace cardenor::scan;
using namespace cardenor::scan::test;

TEST(WirelessTelegramBuilder, OmsAnnexN21GasMeterMode5) {
    const auto frame = WirelessTelegramBuilder()
                           .cField(0x44)
                           .link(kGasMeter)
                           .shortHeader(0x2A, 0x00)
                           .configurationBits(0x2000)  // synchronous
                           .records(kGasRecords)
                           .mode5(kAnnexN21Key)
                           .frame();
    EXPECT_EQ(hexText(frame), hexText(wirelessFrame("gas-mode5-short-header")));
}

TEST(WirelessTelegramBuilder, OmsAnnexN53PartialEncryptionBehindShortEll) {
    const auto frame = WirelessTelegramBuilder()
                           .cField(0x44)
                           .link({0x4493, 0x11223344, 0x55, 0x37})
                           .shortEll(0x00, 0x75)
                           .longHeader({0x4493, 0x55667788, 0x55, 0x08}, 0x00, 0x04)
                           .records(hexBytes("0B 6E 34 12 00 42 6C FE 04 4B 6E 56 34 02"))
                           .plainTail(hexBytes("0C FD 10 78 56 34 12"))
                           .mode5(kCountingKey)
                           .frame();
    EXPECT_EQ(hexText(frame), hexText(wirelessFrame("hca-mode5-ell-long-header-partial")));
}

TEST(WirelessTelegramBuilder, CenTr17167F3Mode7) {
    // The example's extended link layer is CI 8E; the AFL and transport layer that follow it do
    // not depend on it.
    const auto published = wirelessFrame("gas-mode7-ell8e");
    const std::vector<std::uint8_t> publishedTail(published.begin() + 21, published.end());
    WirelessTelegramBuilder::Mode7Options options;
    options.messageCounter = 0x00000AB3;
    options.authenticationType = 5;
    options.configurationExtension = 0x10;
    const auto frame = WirelessTelegramBuilder()
                           .cField(0x08)
                           .link({0x4824, 0x11223344, 0x03, 0x37})
                           .shortEll(0x80, 0x75)
                           .longHeader(kGasMeter, 0x75, 0x00)
                           .records(kGasRecords)
                           .mode7(kCountingKey, options)
                           .frame();
    ASSERT_EQ(frame.size(), 76u);
    EXPECT_EQ(hexText({frame.begin() + 13, frame.end()}), hexText(publishedTail));
    EXPECT_EQ(hexText(frame), hexText(wirelessFrame("gas-mode7-ell8c")));
}

TEST(WirelessTelegramBuilder, ModuleBytesFollowTheFrame) {
    const WirelessTelegramBuilder builder =
        WirelessTelegramBuilder().link(kGasMeter).shortHeader(1).records(hexBytes("01 FD 17 00"));
    const auto frame = builder.frame();
    EXPECT_EQ(hexText(frame), "124493157856341233037A0100000001FD1700");
    auto telit = frame;
    telit.insert(telit.end(), {0x11, 0x50});
    EXPECT_EQ(builder.datagram(WirelessModule::Telit, 0x50, 0x11), telit);
    // The RadioCrafts datagram is its first byte + 1 long: L counts the signal byte.
    auto radioCrafts = frame;
    radioCrafts[0] = 0x13;
    radioCrafts.push_back(0x9C);
    EXPECT_EQ(radioCrafts.size(), std::size_t{radioCrafts[0]} + 1);
    EXPECT_EQ(builder.datagram(WirelessModule::RadioCrafts, 0x9C), radioCrafts);
    EXPECT_EQ(builder.datagram(WirelessModule::None, 0x9C), frame);
}

TEST(WirelessTelegramBuilder, RefusesWhatNoFrameCanHold) {
    EXPECT_THROW(WirelessTelegramBuilder().noHeader().mode5(kCountingKey).frame(), std::invalid_argument);
    EXPECT_THROW(WirelessTelegramBuilder().records(std::vector<std::uint8_t>(241, 0x2F)).mode5(kCountingKey).frame(),
                 std::invalid_argument);
    EXPECT_THROW(WirelessTelegramBuilder().records(std::vector<std::uint8_t>(250, 0x2F)).frame(),
                 std::invalid_argument);
    WirelessTelegramBuilder::Mode7Options gmac;
    gmac.authenticationType = 8;
    EXPECT_THROW(WirelessTelegramBuilder().shortEll(0, 0).mode7(kCountingKey, gmac).frame(), std::invalid_argument);
}

}  // namespace
