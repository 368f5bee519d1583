// Wired long frames whose configuration word announces encryption: never read as records unless
// decrypted with the meter's key and checked as a wireless telegram is.
#include <gtest/gtest.h>

#include <algorithm>

#include "mbusprotocol/WiredTelegramDecoder.h"
#include "mbusprotocol/WirelessSecurity.h"
#include "mbusprotocol/WirelessTelegramBuilder.h"
#include "scan/ScanTestSupport.h"

namespace cardenor::scan {
namespace {

using test::hexBytes;
using test::hexText;
using test::longFrameWithCi;

const Aes128::Key kKey = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                          0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

// Identification 12345678, manufacturer PAD (4024), version 1, medium 7, access number 55,
// status 00; the configuration word is given by each test.
const char* const kAddress = "78 56 34 12 24 40 01 07 55 00";
// Two fillers, a volume of 123456789 * 10^-3 m3, a type G date 01/08/17, four fillers: 16 bytes.
const char* const kPlain = "2F 2F 04 13 15 CD 5B 07 02 6C 21 28 2F 2F 2F 2F";

// The frame with the records encrypted in mode 5 under `key` (one block).
std::vector<std::uint8_t> mode5Frame(const Aes128::Key& key, const std::string& configuration = "10 05") {
    std::vector<std::uint8_t> records = hexBytes(kPlain);
    Aes128::encryptCbc(key, WirelessSecurity::mode5Iv({0x4024, 0x12345678, 0x01, 0x07}, 0x55), records);
    return longFrameWithCi(0x72, std::string(kAddress) + " " + configuration + " " + hexText(records), 9);
}

struct Decoded {
    std::vector<TSlave_MBus> slaves;
    WiredTelegramDecoder::Result result;
};

Decoded decode(const std::vector<std::uint8_t>& frame, const Aes128::Key* key) {
    Decoded d;
    WiredTelegramDecoder decoder;
    const auto result = decoder.decode(frame, d.slaves, -1, key);
    if (!result) throw std::runtime_error(WiredTelegramDecoder::checkMessage(frame));
    d.result = *result;
    return d;
}

TEST(EncryptedWiredTelegram, WithoutKeyIsReportedEncryptedWithNoRecords) {
    const Decoded d = decode(mode5Frame(kKey), nullptr);
    ASSERT_EQ(d.slaves.size(), 1u);
    EXPECT_TRUE(d.slaves[0].List_Var.empty());
    EXPECT_EQ(d.slaves[0].Secondary_Addresss, "12345678");
    EXPECT_EQ(d.slaves[0].Security_Mode, 5);
    EXPECT_EQ(d.result.securityMode, 5);
    EXPECT_EQ(d.result.security, WirelessUnreadable::NoKey);
    EXPECT_FALSE(d.result.decrypted);
    EXPECT_EQ(d.result.records.stop, RecordStop::Encrypted);
    EXPECT_TRUE(d.result.records.partial());
}

TEST(EncryptedWiredTelegram, Mode5WithTheKeyDecodesTheRecords) {
    const Decoded d = decode(mode5Frame(kKey), &kKey);
    EXPECT_EQ(d.result.security, WirelessUnreadable::None);
    EXPECT_TRUE(d.result.decrypted);
    EXPECT_FALSE(d.result.records.partial());
    ASSERT_EQ(d.slaves[0].List_Var.size(), 2u);
    EXPECT_EQ(d.slaves[0].List_Var[0].Desc_Type_Data, "Volume m3");
    EXPECT_EQ(d.slaves[0].List_Var[0].ValueStr, "123456.789");
    EXPECT_EQ(d.slaves[0].List_Var[1].ValueStr, "01/08/17");
}

TEST(EncryptedWiredTelegram, AWrongKeyNeverGivesValues) {
    Aes128::Key wrong = kKey;
    wrong[15] ^= 0x01;
    const Decoded d = decode(mode5Frame(kKey), &wrong);
    EXPECT_TRUE(d.slaves[0].List_Var.empty());
    EXPECT_EQ(d.result.security, WirelessUnreadable::WrongKey);
    EXPECT_FALSE(d.result.decrypted);
}

struct ModeCase {
    const char* name;
    const char* configuration;  // as sent, least significant byte first
    int mode;
    WirelessUnreadable withKey;
};

class EncryptedWiredModes : public ::testing::TestWithParam<ModeCase> {};

// Whatever the mode, encrypted bytes are never read as records; the modes this tool cannot open
// on a wired frame say so.
TEST_P(EncryptedWiredModes, AreNotReadAsRecords) {
    const auto frame = mode5Frame(kKey, GetParam().configuration);
    const Decoded withoutKey = decode(frame, nullptr);
    EXPECT_EQ(withoutKey.result.securityMode, GetParam().mode);
    EXPECT_TRUE(withoutKey.slaves[0].List_Var.empty());
    EXPECT_EQ(withoutKey.result.security, WirelessUnreadable::NoKey);
    const Decoded withKey = decode(frame, &kKey);
    EXPECT_TRUE(withKey.slaves[0].List_Var.empty());
    EXPECT_EQ(withKey.result.security, GetParam().withKey);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, EncryptedWiredModes,
    ::testing::Values(ModeCase{"Mode7WithoutAuthenticationLayer", "10 07", 7, WirelessUnreadable::Unsupported},
                      ModeCase{"Mode2", "10 02", 2, WirelessUnreadable::Unsupported},
                      ModeCase{"Mode15", "10 0F", 15, WirelessUnreadable::Unsupported},
                      ModeCase{"Mode5MoreBlocksThanSent", "20 05", 5, WirelessUnreadable::TooShort}),
    [](const auto& info) { return std::string(info.param.name); });

WirelessTelegramBuilder::Mode7Options counter500() {
    WirelessTelegramBuilder::Mode7Options options;
    options.messageCounter = 500;
    return options;
}

// Mode 7 on a wired line: an authentication and fragmentation layer (CI 90) with the message
// counter and an 8-byte AES-CMAC before the long header. The bytes from CI 90 on are those of a
// radio telegram without extended link layer, so the telegram builder makes them.
std::vector<std::uint8_t> mode7Frame(const Aes128::Key& key, bool tamperMac = false) {
    WirelessTelegramBuilder builder;
    builder.link({0x4024, 0x12345678, 0x01, 0x07})
        .longHeader({0x4024, 0x12345678, 0x01, 0x07}, 0x55)
        .records(hexBytes("04 13 15 CD 5B 07 02 6C 21 28"))
        .mode7(key, counter500());
    if (tamperMac) builder.tamperMac();
    const auto radio = builder.frame();
    return longFrameWithCi(radio[10], hexText(std::span(radio).subspan(11)));  // from CI 90 on
}

TEST(EncryptedWiredTelegram, Mode7BehindAnAuthenticationLayerDecodesWithTheKey) {
    const auto frame = mode7Frame(kKey);
    ASSERT_EQ(frame[6], 0x90);
    const Decoded d = decode(frame, &kKey);
    EXPECT_EQ(d.result.ci, 0x72);
    EXPECT_EQ(d.result.securityMode, 7);
    EXPECT_EQ(d.result.security, WirelessUnreadable::None);
    EXPECT_TRUE(d.result.decrypted);
    EXPECT_EQ(d.slaves[0].Secondary_Addresss, "12345678");
    ASSERT_EQ(d.slaves[0].List_Var.size(), 2u);
    EXPECT_EQ(d.slaves[0].List_Var[0].ValueStr, "123456.789");
    EXPECT_EQ(d.slaves[0].List_Var[1].ValueStr, "01/08/17");
    EXPECT_EQ(d.result.firstRecord, frame.size() - 2 - 16);  // one block after the header and its extension
}

TEST(EncryptedWiredTelegram, Mode7NeverShowsRecordsWithoutTheRightKeyAndMac) {
    Aes128::Key wrong = kKey;
    wrong[0] ^= 0x80;
    struct Case {
        std::vector<std::uint8_t> frame;
        const Aes128::Key* key;
        WirelessUnreadable expected;
    } cases[] = {{mode7Frame(kKey), nullptr, WirelessUnreadable::NoKey},
                 {mode7Frame(kKey), &wrong, WirelessUnreadable::WrongKey},
                 {mode7Frame(kKey, true), &kKey, WirelessUnreadable::MacFailed}};
    for (const auto& c : cases) {
        const Decoded d = decode(c.frame, c.key);
        EXPECT_EQ(d.result.securityMode, 7);
        EXPECT_EQ(d.result.security, c.expected);
        EXPECT_FALSE(d.result.decrypted);
        EXPECT_TRUE(d.slaves[0].List_Var.empty());
        EXPECT_EQ(d.slaves[0].Secondary_Addresss, "12345678");
    }
}

// An authentication layer that runs into the checksum, or one followed by a transport layer
// without configuration word, is refused as such.
TEST(EncryptedWiredTelegram, AuthenticationLayerThatCannotBeFollowedIsRefused) {
    auto cut = longFrameWithCi(0x90, "20 00 28");  // AFLL 32: far beyond the frame
    EXPECT_EQ(WiredTelegramDecoder::checkLongFrame(cut), LongFrameCheck::ShortHeader);
    EXPECT_EQ(WiredTelegramDecoder::checkMessage(cut),
              "the header its CI field announces is incomplete: the authentication and fragmentation layer (CI 90) "
              "does not end before the checksum");
    auto noHeader = longFrameWithCi(0x90, "02 00 00 78 2F 2F");  // AFL without fields, then CI 78
    EXPECT_EQ(WiredTelegramDecoder::checkLongFrame(noHeader), LongFrameCheck::UnsupportedCI);
    EXPECT_EQ(WiredTelegramDecoder::checkMessage(noHeader),
              "unsupported CI field 78: after an authentication and fragmentation layer (CI 90) this decoder reads "
              "72, 76 or 7A");
    std::vector<TSlave_MBus> slaves;
    EXPECT_FALSE(WiredTelegramDecoder().decode(cut, slaves, -1, &kKey));
    EXPECT_TRUE(slaves.empty());
}

// A short header (CI 7A) carries the configuration word too: access 55, status 00, mode 5.
TEST(EncryptedWiredTelegram, ShortHeaderWithEncryptionHasNoRecords) {
    const Decoded d =
        decode(longFrameWithCi(0x7A, "55 00 10 05 04 13 15 CD 5B 07 2F 2F 2F 2F 2F 2F 2F 2F 2F 2F"), nullptr);
    EXPECT_EQ(d.result.securityMode, 5);
    EXPECT_TRUE(d.slaves[0].List_Var.empty());
}

// Mode 0 with other bits of the configuration word set (block count, bidirectional bits), and
// the reserved modes 16..31 that older meters send in the place of the configuration word (a
// real heat meter of the corpus sends 27 B6, mode 22), are read as records as before.
struct PlainCase {
    const char* name;
    const char* configuration;
};

class PlainConfigurations : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainConfigurations, AreReadAsRecords) {
    const Decoded d = decode(
        longFrameWithCi(0x72, std::string(kAddress) + " " + GetParam().configuration + " 04 13 15 CD 5B 07"), nullptr);
    EXPECT_EQ(d.result.securityMode, 0);
    EXPECT_EQ(d.slaves[0].Security_Mode, 0);
    ASSERT_EQ(d.slaves[0].List_Var.size(), 1u);
    EXPECT_EQ(d.slaves[0].List_Var[0].ValueStr, "123456.789");
}

INSTANTIATE_TEST_SUITE_P(Words, PlainConfigurations,
                         ::testing::Values(PlainCase{"ModeZero", "F0 00"}, PlainCase{"ReservedMode16", "00 10"},
                                           PlainCase{"ReservedMode22", "27 B6"}, PlainCase{"ReservedMode31", "FF FF"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cardenor::scan
