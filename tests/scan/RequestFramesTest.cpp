// The request frames of a wired scan and the analyzer-mode line settings, byte for byte. The
// expected bytes are written out from the M-Bus frame layouts (CS = byte sum from the C field).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "mbusprotocol/MBusRequestFrames.h"
#include "scan/AnalyzerCommands.h"
#include "scan/MillisecondTicks.h"
#include "scan/ScanTiming.h"
#include "scan/UdpPeer.h"
#include "scan/WiredScanMachine.h"

namespace {

using namespace cardenor::scan;
using Bytes = std::vector<std::uint8_t>;

TEST(RequestFrames, SndNke) {
    Bytes frame;
    mbus::buildSndNke(frame, 5);
    EXPECT_EQ(frame, (Bytes{0x10, 0x40, 0x05, 0x45, 0x16}));
    mbus::buildSndNke(frame, 255);  // the checksum wraps: 40 + FF = 13F
    EXPECT_EQ(frame, (Bytes{0x10, 0x40, 0xFF, 0x3F, 0x16}));
    mbus::buildSndNke(frame, 253);
    EXPECT_EQ(frame, (Bytes{0x10, 0x40, 0xFD, 0x3D, 0x16}));
}

TEST(RequestFrames, ReqUd2WithEachCField) {
    Bytes frame;
    mbus::buildReqUd2(frame, 0x7B, 5);
    EXPECT_EQ(frame, (Bytes{0x10, 0x7B, 0x05, 0x80, 0x16}));
    mbus::buildReqUd2(frame, 0x5B, 5);
    EXPECT_EQ(frame, (Bytes{0x10, 0x5B, 0x05, 0x60, 0x16}));
    mbus::buildReqUd2(frame, 0x5B, 253);
    EXPECT_EQ(frame, (Bytes{0x10, 0x5B, 0xFD, 0x58, 0x16}));
    mbus::buildReqUd2(frame, 0x7B, 253);
    EXPECT_EQ(frame, (Bytes{0x10, 0x7B, 0xFD, 0x78, 0x16}));
}

TEST(RequestFrames, ApplicationResetWithAndWithoutItsByte) {
    Bytes frame;
    mbus::buildApplicationReset(frame, 0x73, 1, -1);  // 9 bytes
    EXPECT_EQ(frame, (Bytes{0x68, 0x03, 0x03, 0x68, 0x73, 0x01, 0x50, 0xC4, 0x16}));
    mbus::buildApplicationReset(frame, 0x73, 1, 0);  // 10 bytes, the last data byte 00
    EXPECT_EQ(frame, (Bytes{0x68, 0x04, 0x04, 0x68, 0x73, 0x01, 0x50, 0x00, 0xC4, 0x16}));
    mbus::buildApplicationReset(frame, 0x53, 255, 0xB0);  // 53 + FF + 50 + B0 = 252
    EXPECT_EQ(frame, (Bytes{0x68, 0x04, 0x04, 0x68, 0x53, 0xFF, 0x50, 0xB0, 0x52, 0x16}));
}

TEST(RequestFrames, SelectionSendsUnfixedDigitsAsWildcardNibbles) {
    Bytes frame;
    // Level 3 with A = 1, B = 2, C = 0: identification bytes I0..I3 = FF FF 0F 12.
    mbus::buildSelection(frame, 0x73, {1, 2, 0, -1, -1, -1, -1, -1});
    EXPECT_EQ(frame, (Bytes{0x68, 0x0B, 0x0B, 0x68, 0x73, 0xFD, 0x52, 0xFF, 0xFF, 0x0F, 0x12, 0xFF, 0xFF, 0xFF, 0xFF,
                            0xDD, 0x16}));
    // Every digit fixed: 12345678 travels as 78 56 34 12; fixed "0x5X" C field.
    mbus::buildSelection(frame, 0x53, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(frame, (Bytes{0x68, 0x0B, 0x0B, 0x68, 0x53, 0xFD, 0x52, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF,
                            0xB2, 0x16}));
}

TEST(RequestFrames, CFields) {
    // Alternating: 7B for the first telegram of every device, then 5B, 7B, ...
    EXPECT_EQ(mbus::reqUd2CField(false, 0, 0), 0x7B);
    EXPECT_EQ(mbus::reqUd2CField(false, 0, 1), 0x5B);
    EXPECT_EQ(mbus::reqUd2CField(false, 1, 2), 0x7B);
    // Fixed: "0x5X" and "0x7X" whatever the count.
    for (int count = 0; count < 3; ++count) {
        EXPECT_EQ(mbus::reqUd2CField(true, 0, count), 0x5B);
        EXPECT_EQ(mbus::reqUd2CField(true, 1, count), 0x7B);
    }
    EXPECT_EQ(mbus::sndUdCField(false, 0), 0x73);
    EXPECT_EQ(mbus::sndUdCField(true, 0), 0x53);
    EXPECT_EQ(mbus::sndUdCField(true, 1), 0x73);
}

TEST(RequestFrames, AcknowledgementIsExactlyOneE5) {
    EXPECT_TRUE(mbus::isAck(Bytes{0xE5}));
    EXPECT_FALSE(mbus::isAck(Bytes{0xE5, 0xE5}));
    EXPECT_FALSE(mbus::isAck(Bytes{0xE4}));
    EXPECT_FALSE(mbus::isAck(Bytes{}));
}

Bytes textBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(LineSettings, NineThousandSixHundredEven) {
    Bytes frame;
    analyzer::buildLineSettings(frame, 9600, analyzer::kParityEven);
    Bytes expected = textBytes("Tarvix_S_M:");
    for (const std::uint8_t b : {0x00, 0x00, 0x25, 0x80, 0x2C, 0x02}) expected.push_back(b);
    EXPECT_EQ(frame, expected);
    EXPECT_EQ(frame.size(), 17u);
}

TEST(LineSettings, ParityCodesAreNoneZeroOddOneEvenTwo) {
    Bytes frame;
    analyzer::buildLineSettings(frame, 2400, analyzer::kParityOdd);
    EXPECT_EQ(Bytes(frame.begin() + 11, frame.end()), (Bytes{0x00, 0x00, 0x09, 0x60, 0x2C, 0x01}));
    analyzer::buildLineSettings(frame, 300, analyzer::kParityNone);
    EXPECT_EQ(Bytes(frame.begin() + 11, frame.end()), (Bytes{0x00, 0x00, 0x01, 0x2C, 0x2C, 0x00}));
    analyzer::buildLineSettings(frame, 38400, analyzer::kParityEven);
    EXPECT_EQ(Bytes(frame.begin() + 11, frame.end()), (Bytes{0x00, 0x00, 0x96, 0x00, 0x2C, 0x02}));
}

TEST(AnalyzerAnswers, ComparedWholeLengthIncluded) {
    EXPECT_TRUE(analyzer::answerIs(textBytes("\n\rAnalyzer_Mode Enabled!\n\r"), analyzer::kEnabled));
    EXPECT_FALSE(analyzer::answerIs(textBytes("\n\rAnalyzer_Mode Enabled!"), analyzer::kEnabled));
    EXPECT_FALSE(analyzer::answerIs(textBytes("\n\rAnalyzer_Mode Enabled!\n\r\n"), analyzer::kEnabled));
    EXPECT_FALSE(analyzer::answerIs(textBytes("\n\rAnalyzer_mode Enabled!\n\r"), analyzer::kEnabled));
    EXPECT_TRUE(analyzer::answerIs(textBytes("NO_SLAVE\n\r"), analyzer::kNoSlave));
    EXPECT_EQ(analyzer::kNoSlave.size(), 10u);
}

TEST(WireTimeout, ShortAndReadOutTimeOuts) {
    const ScanTiming timing;
    EXPECT_EQ(WiredScanMachine::Wire_Timeout(timing, timing.wireShortBits, 2400, 0), 587);
    EXPECT_EQ(WiredScanMachine::Wire_Timeout(timing, timing.wireReadoutBits, 2400, 0), 1802);
    EXPECT_EQ(WiredScanMachine::Wire_Timeout(timing, timing.wireReadoutBits, 300, 0), 11266);
    EXPECT_EQ(WiredScanMachine::Wire_Timeout(timing, timing.wireReadoutBits, 300, timing.remoteExtra), 21266);
    EXPECT_EQ(WiredScanMachine::Wire_Timeout(timing, timing.wireShortBits, 38400, 0), 458);
}

TEST(MillisecondTicksTest, TimeOutSurvivesTheWrap) {
    // Sent 0x100 ms before the wrap; now 0x10 ms after it: 0x110 = 272 ms have passed.
    EXPECT_TRUE(MillisecondTicks::hasTimedOut(0x00000010u, 0xFFFFFF00u, 271));
    EXPECT_FALSE(MillisecondTicks::hasTimedOut(0x00000010u, 0xFFFFFF00u, 272));
    EXPECT_FALSE(MillisecondTicks::hasTimedOut(0xFFFFFF10u, 0xFFFFFF00u, 1000));
    EXPECT_TRUE(MillisecondTicks::hasTimedOut(1001, 0, 1000));
    EXPECT_FALSE(MillisecondTicks::hasTimedOut(1000, 0, 1000));
}

TEST(MillisecondTicksTest, StartsAtTheGivenValueAndWraps) {
    const MillisecondTicks ticks(0xFFFFFFFFu);
    const std::uint32_t now = ticks.now();
    // Just started: either still at the top or already wrapped to a small value.
    EXPECT_TRUE(now == 0xFFFFFFFFu || now < 1000u) << now;
}

TEST(UdpPeerTest, ParsesDottedIpv4Only) {
    const auto peer = UdpPeer::parse("192.168.2.205", 10000);
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->address, 0xC0A802CDu);
    EXPECT_EQ(peer->text(), "192.168.2.205:10000");
    EXPECT_FALSE(peer->isLoopback());
    EXPECT_TRUE(UdpPeer::parse("127.0.0.1", 1)->isLoopback());
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.-4", " 1.2.3.4", "1.2.3.4 ", "a.b.c.d",
                            "1..2.3", "1.2.3.0004", "localhost"}) {
        EXPECT_FALSE(UdpPeer::parse(bad, 1)) << bad;
    }
}

}  // namespace
