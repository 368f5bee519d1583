// The wireless telegram handler: datagram framing, meter identity, decryption, the rules that
// decide whether a telegram can be read, and the records it shows. Telegrams come from the
// builder (checked against the published examples) and from tests/data/wireless.
#include <gtest/gtest.h>

#include <functional>

#include "WirelessTestSupport.h"
#include "mbusprotocol/WirelessTelegramBuilder.h"
#include "scan/WirelessTelegramHandler.h"

namespace {

using namespace cardenor::scan;
using namespace cardenor::scan::test;
using Bytes = std::vector<std::uint8_t>;
using enum WirelessUnreadable;

const auto kNow = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
const Aes128::Key kWrongKey = keyOf("F0E0D0C0B0A090807060504030201000");

// The gas meter's records, with the transport layers below.
WirelessTelegramBuilder gas() { return WirelessTelegramBuilder().cField(0x44).link(kGasMeter).records(kGasRecords); }

WirelessTelegramBuilder::Mode7Options counter(std::uint32_t value) {
    WirelessTelegramBuilder::Mode7Options options;
    options.messageCounter = value;
    return options;
}

Bytes telit(const Bytes& frame, std::uint8_t signal = 0x50) {
    Bytes out = frame;
    out.insert(out.end(), {0x00, signal});
    return out;
}

// The frame cut (or extended with zeros) to `size` bytes, its L field made to fit.
Bytes resized(Bytes frame, std::size_t size) {
    frame.resize(size, 0x00);
    frame[0] = static_cast<std::uint8_t>(size - 1);
    return frame;
}

// The values of the real records, idle-filler placeholders left out.
std::vector<std::string> values(const TSlave_wMBus& meter) {
    std::vector<std::string> out;
    for (const auto& var : meter.List_Var) {
        if (var.Real_Wireless_Var) out.push_back(var.ValueStr);
    }
    return out;
}

const std::vector<std::string> kGasValues{"28504.27", "31/05/08 23:50", "0"};

class WirelessHandler : public ::testing::Test {
protected:
    void SetUp() override {
        m_handler.setProgress([this](int index, const TSlave_wMBus& meter) { m_progress.emplace_back(index, meter); });
    }

    WirelessTelegramResult handle(const Bytes& datagram, WirelessModule module = WirelessModule::Telit) {
        return m_handler.handle(datagram, module, kNow);
    }
    TSlave_wMBus meter(int index) const { return list.meter(static_cast<std::size_t>(index)).value(); }
    void preset(const WirelessAddress& application, const Aes128::Key& key) {
        list.presetKey({application.manufacturer, application.address, key});
    }

    WirelessSlaveList list;
    WirelessTelegramHandler m_handler{list};
    std::vector<std::pair<int, TSlave_wMBus>> m_progress;
};

// ---- which telegrams can be read ----

enum class KeyGiven { None, Right, Wrong };

struct ReadCase {
    const char* name;
    std::function<Bytes()> frame;
    KeyGiven key;
    WirelessUnreadable reason;
    bool decryptedHere;
    std::size_t leadingPlaceholders;  // 2 where the plaintext starts with 2F 2F
};

class WirelessReadability : public WirelessHandler, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(WirelessReadability, DecidesAndDecodes) {
    const ReadCase& c = GetParam();
    if (c.key != KeyGiven::None) preset(kGasMeter, c.key == KeyGiven::Right ? kCountingKey : kWrongKey);
    const auto result = handle(telit(c.frame()));
    ASSERT_TRUE(result.handled);
    EXPECT_EQ(result.reason, c.reason) << unreadableText(result.reason);
    EXPECT_EQ(result.decrypted, c.decryptedHere);
    const TSlave_wMBus m = meter(result.index);
    EXPECT_EQ(m.Cripted, c.reason != None);
    EXPECT_EQ(m.Cripted_Reason, c.reason);
    if (c.reason == None) {
        EXPECT_EQ(values(m), kGasValues);
        ASSERT_GE(m.List_Var.size(), c.leadingPlaceholders);
        for (std::size_t i = 0; i < c.leadingPlaceholders; ++i) EXPECT_FALSE(m.List_Var[i].Real_Wireless_Var) << i;
        EXPECT_EQ(m.List_Var.size() > c.leadingPlaceholders ? m.List_Var[c.leadingPlaceholders].Desc_Type_Data : "",
                  "Volume m3");
        ASSERT_TRUE(result.records);
        EXPECT_TRUE(WirelessTelegramHandler::parsedCleanly(*result.records));
    } else {
        EXPECT_TRUE(m.List_Var.empty());
        EXPECT_FALSE(result.records);
    }
}

const WirelessAddress kOtherMeter{0x4493, 0x55667788, 0x55, 0x08};

INSTANTIATE_TEST_SUITE_P(
    Layouts, WirelessReadability,
    ::testing::Values(
        ReadCase{"ShortHeaderMode0", [] { return gas().shortHeader(1).frame(); }, KeyGiven::None, None, false, 0},
        ReadCase{"ShortHeaderMode5RightKey", [] { return gas().shortHeader(1).mode5(kCountingKey).frame(); },
                 KeyGiven::Right, None, true, 2},
        ReadCase{"ShortHeaderMode5WrongKey", [] { return gas().shortHeader(1).mode5(kCountingKey).frame(); },
                 KeyGiven::Wrong, WrongKey, true, 0},
        ReadCase{"ShortHeaderMode5WithoutKey", [] { return gas().shortHeader(1).mode5(kCountingKey).frame(); },
                 KeyGiven::None, NoKey, false, 0},
        ReadCase{"ShortHeaderMode5DecryptedByTheModule", [] { return gas().shortHeader(1).mode5Decrypted().frame(); },
                 KeyGiven::None, None, false, 2},
        ReadCase{"ShortHeaderMode5DecryptedByTheModuleWithAKeyHere",
                 [] { return gas().shortHeader(1).mode5Decrypted().frame(); }, KeyGiven::Right, None, false, 2},
        ReadCase{"LongHeaderMode0WithoutFillers", [] { return gas().longHeader(kGasMeter, 1).frame(); }, KeyGiven::None,
                 None, false, 0},
        ReadCase{"LongHeaderMode5DecryptedByTheModule",
                 [] { return gas().longHeader(kGasMeter, 1).mode5Decrypted().frame(); }, KeyGiven::None, None, false,
                 2},
        ReadCase{"LongHeaderMode5RightKey", [] { return gas().longHeader(kGasMeter, 1).mode5(kCountingKey).frame(); },
                 KeyGiven::Right, None, true, 2},
        ReadCase{"LongHeaderMode5WrongKey", [] { return gas().longHeader(kGasMeter, 1).mode5(kCountingKey).frame(); },
                 KeyGiven::Wrong, WrongKey, true, 0},
        ReadCase{"LongHeaderMode5NoKey", [] { return gas().longHeader(kGasMeter, 1).mode5(kCountingKey).frame(); },
                 KeyGiven::None, NoKey, false, 0},
        ReadCase{"EllNoHeader", [] { return gas().shortEll(0x20, 3).noHeader().frame(); }, KeyGiven::None, None, false,
                 0},
        ReadCase{"NoHeader", [] { return gas().noHeader().frame(); }, KeyGiven::None, None, false, 0},
        ReadCase{"EllShortHeaderMode0", [] { return gas().shortEll(0x20, 3).shortHeader(3).frame(); }, KeyGiven::None,
                 None, false, 0},
        ReadCase{"EllShortHeaderMode5RightKey",
                 [] { return gas().shortEll(0x20, 3).shortHeader(0x3C).mode5(kCountingKey).frame(); }, KeyGiven::Right,
                 None, true, 2},
        ReadCase{"EllShortHeaderMode5WrongKey",
                 [] { return gas().shortEll(0x20, 3).shortHeader(0x3C).mode5(kCountingKey).frame(); }, KeyGiven::Wrong,
                 WrongKey, true, 0},
        ReadCase{"EllShortHeaderMode5NoKey",
                 [] { return gas().shortEll(0x20, 3).shortHeader(0x3C).mode5(kCountingKey).frame(); }, KeyGiven::None,
                 NoKey, false, 0},
        ReadCase{"EllShortHeaderMode5DecryptedByTheModule",
                 [] { return gas().shortEll(0x20, 3).shortHeader(0x3C).mode5Decrypted().frame(); }, KeyGiven::Wrong,
                 None, false, 2},
        ReadCase{"EllLongHeaderMode5RightKey",
                 [] { return gas().shortEll(0x20, 3).longHeader(kOtherMeter, 9).mode5(kCountingKey).frame(); },
                 KeyGiven::Right, None, true, 2},
        ReadCase{"EllLongHeaderMode5WrongKey",
                 [] { return gas().shortEll(0x20, 3).longHeader(kOtherMeter, 9).mode5(kCountingKey).frame(); },
                 KeyGiven::Wrong, WrongKey, true, 0},
        ReadCase{"SessionEllShortHeaderMode0", [] { return gas().sessionEll(0x20, 3, 0x10).shortHeader(3).frame(); },
                 KeyGiven::None, None, false, 0},
        ReadCase{"SessionEllLongHeaderMode0",
                 [] { return gas().sessionEll(0x20, 3, 0x10).longHeader(kOtherMeter, 3).frame(); }, KeyGiven::None,
                 None, false, 0},
        ReadCase{"SessionEllMode5RightKey",
                 [] { return gas().sessionEll(0x20, 3, 0x10).shortHeader(3).mode5(kCountingKey).frame(); },
                 KeyGiven::Right, None, true, 2},
        ReadCase{"Mode7WithoutAflIsLeftToTheModule",
                 [] { return gas().shortHeader(3).configurationBits(0x0710).frame(); }, KeyGiven::Right, NotDecrypted,
                 false, 0},
        ReadCase{"AflShortHeaderMode7RightKey",
                 [] { return gas().shortEll(0x20, 3).shortHeader(3).mode7(kCountingKey, counter(77)).frame(); },
                 KeyGiven::Right, None, true, 2},
        ReadCase{
            "AflLongHeaderMode7RightKey",
            [] { return gas().shortEll(0x20, 3).longHeader(kOtherMeter, 3).mode7(kCountingKey, counter(1)).frame(); },
            KeyGiven::Right, None, true, 2},
        ReadCase{"AflMode7WrongKey",
                 [] { return gas().shortEll(0x20, 3).shortHeader(3).mode7(kCountingKey, counter(77)).frame(); },
                 KeyGiven::Wrong, WrongKey, true, 0},
        ReadCase{"AflMode7NoKey",
                 [] { return gas().shortEll(0x20, 3).shortHeader(3).mode7(kCountingKey, counter(77)).frame(); },
                 KeyGiven::None, NoKey, false, 0},
        ReadCase{
            "AflMode7TamperedMac",
            [] { return gas().shortEll(0x20, 3).shortHeader(3).mode7(kCountingKey, counter(77)).tamperMac().frame(); },
            KeyGiven::Right, MacFailed, true, 0},
        ReadCase{"Mode13IsUnsupported",
                 [] { return gas().shortEll(0x20, 3).shortHeader(3).configurationBits(0x0D00).frame(); },
                 KeyGiven::Right, Unsupported, false, 0},
        ReadCase{"UnknownInnerCi", [] { return gas().shortEll(0x20, 3).shortHeader(3).transportCi(0x55).frame(); },
                 KeyGiven::None, UnknownCI, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct Mode7Case {
    const char* name;
    std::uint8_t authenticationType;
    bool keyInformation;
    bool messageLength;
};

class WirelessMode7Fields : public WirelessHandler, public ::testing::WithParamInterface<Mode7Case> {};

TEST_P(WirelessMode7Fields, EveryAflFieldIsPlacedAndAuthenticated) {
    WirelessTelegramBuilder::Mode7Options options = counter(0x01020304);
    options.authenticationType = GetParam().authenticationType;
    if (GetParam().keyInformation) options.keyInformation = 0x0102;
    options.messageLength = GetParam().messageLength;
    preset(kGasMeter, kCountingKey);
    const auto good = handle(telit(gas().shortEll(0x20, 3).shortHeader(3).mode7(kCountingKey, options).frame()));
    EXPECT_EQ(good.reason, None) << unreadableText(good.reason);
    EXPECT_EQ(values(meter(good.index)), kGasValues);
    const auto bad =
        handle(telit(gas().shortEll(0x20, 3).shortHeader(3).mode7(kCountingKey, options).tamperMac().frame()));
    EXPECT_EQ(bad.reason, MacFailed);
    EXPECT_TRUE(meter(bad.index).List_Var.empty());
}

INSTANTIATE_TEST_SUITE_P(Variants, WirelessMode7Fields,
                         ::testing::Values(Mode7Case{"Cmac2Bytes", 3, false, false},
                                           Mode7Case{"Cmac4Bytes", 4, false, false},
                                           Mode7Case{"Cmac8BytesWithKeyInformation", 5, true, false},
                                           Mode7Case{"Cmac12BytesWithLength", 6, false, true},
                                           Mode7Case{"Cmac16BytesWithEverything", 7, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- fail closed ----

// Every telegram counts; the last 20 are kept as their records were read, the records marked.
TEST_F(WirelessHandler, KeepsTheLastTelegramsWithTheirRecords) {
    const Bytes frame = gas().shortHeader(3).unencrypted().frame();
    for (int i = 0; i < 25; ++i) ASSERT_EQ(handle(telit(frame)).reason, None);
    const TSlave_wMBus kept = meter(0);
    EXPECT_EQ(kept.Telegram_Count, 25);
    ASSERT_EQ(kept.Telegrams.size(), TSlave_wMBus::kTelegramsKept);
    const ReceivedTelegram& last = *kept.Telegrams.back();
    EXPECT_EQ(last.bytes, frame);
    EXPECT_EQ(last.when, kNow);
    EXPECT_FALSE(last.decrypted);
    ASSERT_EQ(last.records.size(), 3u);
    const auto at = frame.begin() + static_cast<std::ptrdiff_t>(last.records[0].offset);
    EXPECT_EQ(Bytes(at, at + static_cast<std::ptrdiff_t>(last.records[0].length)), hexBytes("0C 14 27 04 85 02"));
    for (const auto& record : last.records) EXPECT_FALSE(record.label.empty());
    EXPECT_EQ(m_progress.back().second.Telegram_Count, 25);  // the window sees the count too
}

// A telegram that cannot be read is kept as received, without records.
TEST_F(WirelessHandler, KeepsAnUnreadableTelegramAsReceived) {
    const Bytes frame = gas().shortHeader(3).mode5(kAnnexN21Key).frame();
    ASSERT_EQ(handle(telit(frame)).reason, NoKey);
    const TSlave_wMBus kept = meter(0);
    ASSERT_EQ(kept.Telegrams.size(), 1u);
    EXPECT_EQ(kept.Telegrams[0]->bytes, frame);
    EXPECT_TRUE(kept.Telegrams[0]->records.empty());
    EXPECT_EQ(kept.Telegram_Count, 1);
}

TEST_F(WirelessHandler, FillersAloneDoNotLetAWrongKeyThrough) {
    // Plaintext that starts with 2F 2F under this key, as a wrong key does once in 65536
    // telegrams, but whose records run past the end: without the structure check its first two
    // records would be shown as values.
    const Bytes trap = hexBytes("0C 13 11 22 33 44 0C 13 11 22 33 44 0C 13");
    preset(kGasMeter, kWrongKey);
    const auto result = handle(telit(gas().shortEll(0x20, 3).shortHeader(7).records(trap).mode5(kWrongKey).frame()));
    EXPECT_EQ(result.reason, WrongKey);
    EXPECT_TRUE(meter(result.index).Cripted);
    EXPECT_TRUE(meter(result.index).List_Var.empty());
}

TEST_F(WirelessHandler, EncryptedDataThatHappenToStartWithFillersAreStillDecrypted) {
    // One key in about 65536 makes the first two encrypted bytes 2F 2F: such a telegram is not
    // taken for one the radio module decrypted, and without the key its reason is "no key".
    Aes128::Key key = kCountingKey;
    Bytes frame;
    const std::size_t data = 15;  // CI 7A: the data follow the 4 bytes of the short header
    for (std::uint32_t n = 0;; ++n) {
        key[12] = static_cast<std::uint8_t>(n >> 24);
        key[13] = static_cast<std::uint8_t>(n >> 16);
        key[14] = static_cast<std::uint8_t>(n >> 8);
        key[15] = static_cast<std::uint8_t>(n);
        frame = gas().shortHeader(1).mode5(key).frame();
        if (frame[data] == 0x2F && frame[data + 1] == 0x2F) break;
        ASSERT_LT(n, 10'000'000u);
    }
    EXPECT_EQ(handle(telit(frame)).reason, NoKey);
    WirelessSlaveList keyed;
    keyed.presetKey({kGasMeter.manufacturer, kGasMeter.address, key});
    WirelessTelegramHandler handler(keyed);
    const auto result = handler.handle(telit(frame), WirelessModule::Telit, kNow);
    EXPECT_EQ(result.reason, None) << unreadableText(result.reason);
    EXPECT_TRUE(result.decrypted);
    EXPECT_EQ(values(keyed.meter(0).value()), kGasValues);
}

TEST_F(WirelessHandler, AWrongKeyClearsTheValuesOfTheTelegramBefore) {
    preset(kGasMeter, kCountingKey);
    const Bytes good = telit(gas().shortEll(0x20, 3).shortHeader(1).mode5(kCountingKey).frame());
    const Bytes other = telit(gas().shortEll(0x20, 3).shortHeader(2).mode5(kWrongKey).frame());
    ASSERT_EQ(handle(good).reason, None);
    const auto result = handle(other);
    EXPECT_EQ(result.reason, WrongKey);
    EXPECT_TRUE(meter(result.index).Cripted);
    EXPECT_TRUE(meter(result.index).List_Var.empty());
    ASSERT_EQ(m_progress.size(), 2u);
    EXPECT_TRUE(m_progress.back().second.Cripted);
}

// ---- published examples ----

TEST_F(WirelessHandler, OmsGasMeterWithoutAnExtendedLinkLayer) {
    // OMS Vol. 2 N.2.1: CI 7A, mode 5, as most water, heat and gas meters send.
    const Bytes published = wirelessFrame("gas-mode5-short-header");
    const auto unkeyed = handle(telit(published));
    EXPECT_EQ(unkeyed.reason, NoKey);
    EXPECT_TRUE(meter(unkeyed.index).Cripted);

    WirelessSlaveList keyed;
    keyed.presetKey({kGasMeter.manufacturer, kGasMeter.address, kAnnexN21Key});
    WirelessTelegramHandler handler(keyed);
    const auto result = handler.handle(telit(published), WirelessModule::Telit, kNow);
    EXPECT_EQ(result.reason, None) << unreadableText(result.reason);
    EXPECT_TRUE(result.decrypted);
    const TSlave_wMBus m = keyed.meter(static_cast<std::size_t>(result.index)).value();
    EXPECT_FALSE(m.Cripted);
    EXPECT_EQ(values(m), kGasValues);
}

TEST_F(WirelessHandler, OmsGasMeterBehindAnExtendedLinkLayer) {
    // The same telegram behind CI 8C: the ELL is not part of the IV.
    const Bytes published = wirelessFrame("gas-mode5-short-header");
    preset(kGasMeter, kAnnexN21Key);

    Bytes withEll(published.begin(), published.begin() + 10);
    withEll.insert(withEll.end(), {0x8C, 0x20, 0x2A});
    withEll.insert(withEll.end(), published.begin() + 10, published.end());
    withEll[0] = static_cast<std::uint8_t>(withEll.size() - 1);
    const auto result = handle(telit(withEll));
    EXPECT_EQ(result.reason, None);
    EXPECT_TRUE(result.decrypted);
    const TSlave_wMBus m = meter(result.index);
    EXPECT_EQ(values(m), kGasValues);
    EXPECT_EQ(m.ALA_Manu_str, "ELS");
    EXPECT_EQ(m.ALA_Address, 0x12345678);
}

TEST_F(WirelessHandler, OmsHeatCostAllocatorWithPartialEncryption) {
    const WirelessAddress radioConverter{0x4493, 0x11223344, 0x55, 0x37};
    preset(radioConverter, kCountingKey);
    const auto result = handle(wirelessFrame("hca-mode5-ell-long-header-partial"), WirelessModule::None);
    ASSERT_TRUE(result.handled);
    EXPECT_EQ(result.reason, None) << unreadableText(result.reason);
    EXPECT_FALSE(result.rssi);
    const TSlave_wMBus m = meter(result.index);
    EXPECT_EQ(values(m), (std::vector<std::string>{"1234", "30/04/07", "23456", "12345678"}));
    EXPECT_EQ(m.List_Var.back().Desc_Type_Data, "Customer Location");
    EXPECT_EQ(m.List_Var[2].Desc_Type_Data, "Units for H.C.A.");
    EXPECT_EQ(m.ALA_Manu_str, "QDS");
}

TEST_F(WirelessHandler, CenMode7ExampleDecryptsAndAuthenticates) {
    const WirelessAddress radioModule{0x4824, 0x11223344, 0x03, 0x37};
    preset(radioModule, kCountingKey);
    const Bytes published = wirelessFrame("gas-mode7-ell8c");
    const auto result = handle(published, WirelessModule::None);
    EXPECT_EQ(result.reason, None) << unreadableText(result.reason);
    EXPECT_TRUE(result.decrypted);
    EXPECT_EQ(values(meter(result.index)), kGasValues);
    EXPECT_EQ(meter(result.index).ALA_Manu_str, "RAD");
}

struct Tamper {
    const char* name;
    std::size_t position;
    WirelessUnreadable reason;
};

class WirelessMode7Tamper : public WirelessHandler, public ::testing::WithParamInterface<Tamper> {};

TEST_P(WirelessMode7Tamper, ShowsNoValues) {
    preset({0x4824, 0x11223344, 0x03, 0x37}, kCountingKey);
    Bytes frame = wirelessFrame("gas-mode7-ell8c");
    frame[GetParam().position] ^= 0x01;
    const auto result = handle(frame, WirelessModule::None);
    EXPECT_EQ(result.reason, GetParam().reason) << unreadableText(result.reason);
    EXPECT_TRUE(meter(result.index).List_Var.empty());
    EXPECT_TRUE(meter(result.index).Cripted);
}

// Positions in the CI 8C form of the example: 13 AFL CI, 14 AFLL, 15..16 FCL, 17 MCL,
// 18..21 counter, 22..29 MAC, 30 CI 72, 31..38 meter address, 39 access number, 40 status,
// 41..42 configuration, 43 extension, 44.. the encrypted blocks.
INSTANTIATE_TEST_SUITE_P(CenTr17167F3, WirelessMode7Tamper,
                         ::testing::Values(Tamper{"MacByte", 22, MacFailed}, Tamper{"LastMacByte", 29, MacFailed},
                                           Tamper{"MessageControl", 17, MacFailed},
                                           Tamper{"StatusInTheHeader", 40, MacFailed},
                                           Tamper{"ConfigurationExtension", 43, MacFailed},
                                           Tamper{"Counter", 18, WrongKey}, Tamper{"FirstCipherBlock", 44, WrongKey},
                                           Tamper{"LastCipherByte", 75, WrongKey}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WirelessHandler, CenMode7ExampleUnderItsOwnEllIsAnUnknownLayout) {
    preset({0x4824, 0x11223344, 0x03, 0x37}, kCountingKey);
    const auto result = handle(wirelessFrame("gas-mode7-ell8e"), WirelessModule::None);
    EXPECT_TRUE(result.handled);
    EXPECT_EQ(result.reason, UnknownCI);
}

TEST_F(WirelessHandler, FragmentedMessagesAreNotOpened) {
    preset({0x4824, 0x11223344, 0x03, 0x37}, kCountingKey);
    Bytes frame = wirelessFrame("gas-mode7-ell8c");
    frame[15] = 0x01;  // fragment ID 1 (the MAC does not cover the fragmentation control)
    EXPECT_EQ(handle(frame, WirelessModule::None).reason, Unsupported);
}

// ---- keys during reception ----

TEST_F(WirelessHandler, AKeyEnteredForAMeterOpensItsNextTelegram) {
    const Bytes datagram = telit(gas().shortEll(0x20, 3).shortHeader(0x3C).mode5(kCountingKey).frame());
    const auto first = handle(datagram);
    EXPECT_TRUE(first.newMeter);
    EXPECT_EQ(first.reason, NoKey);
    ASSERT_TRUE(list.setKey(static_cast<std::size_t>(first.index), kCountingKey));
    const auto second = handle(datagram);
    EXPECT_FALSE(second.newMeter);
    EXPECT_EQ(second.index, first.index);
    EXPECT_EQ(second.reason, None);
    EXPECT_EQ(values(meter(second.index)), kGasValues);
    ASSERT_TRUE(list.clearKey(static_cast<std::size_t>(first.index)));
    EXPECT_EQ(handle(datagram).reason, NoKey);
}

TEST_F(WirelessHandler, APresetKeyAppliesToItsMeterOnly) {
    list.presetKey({kGasMeter.manufacturer, kGasMeter.address, kCountingKey});
    const WirelessAddress stranger{0x1593, 0x12345679, 0x33, 0x03};
    const auto own = handle(telit(gas().shortEll(0x20, 3).shortHeader(1).mode5(kCountingKey).frame()));
    const auto other = handle(telit(gas().link(stranger).shortEll(0x20, 3).shortHeader(1).mode5(kCountingKey).frame()));
    EXPECT_EQ(own.reason, None);
    EXPECT_EQ(other.reason, NoKey);
    EXPECT_TRUE(meter(own.index).Enable_Key);
    EXPECT_FALSE(meter(other.index).Enable_Key);
}

// ---- meter identity and the record kept ----

TEST_F(WirelessHandler, NewMeterTakesBothAddressesAndTheFirstCField) {
    const WirelessAddress radio{0x4824, 0x11223344, 0x03, 0x37};
    const auto result = handle(
        telit(WirelessTelegramBuilder().cField(0x46).link(radio).longHeader(kGasMeter, 1).records(kGasRecords).frame(),
              0x50));
    ASSERT_TRUE(result.newMeter);
    const TSlave_wMBus m = meter(result.index);
    EXPECT_EQ(m.Message_Type, 0x46);
    EXPECT_EQ(m.LLA_Manufacturer, 0x4824);
    EXPECT_EQ(m.LLA_Manu_str, "RAD");
    EXPECT_EQ(m.LLA_Address, 0x11223344);
    EXPECT_EQ(m.LLA_Version, 0x03);
    EXPECT_EQ(m.LLA_DeviceType, 0x37);
    EXPECT_EQ(m.ALA_Manufacturer, 0x1593);
    EXPECT_EQ(m.ALA_Manu_str, "ELS");
    EXPECT_EQ(m.ALA_Address, 0x12345678);
    EXPECT_EQ(m.ALA_Version, 0x33);
    EXPECT_EQ(m.ALA_DeviceType, 0x03);
    EXPECT_EQ(m.RSSI, -82);
    EXPECT_EQ(m.DateTime, kNow);
    EXPECT_EQ(m.RadioCrafts_Ind_Tab_Decript, -1);
    EXPECT_TRUE(m.Enable);
    EXPECT_FALSE(m.Enable_Key);
}

TEST_F(WirelessHandler, TheFourApplicationValuesIdentifyAMeter) {
    const auto a = handle(telit(gas().shortHeader(1).frame()));
    const auto again = handle(telit(gas().cField(0x46).shortHeader(2).frame(), 0x40));
    const auto newVersion = handle(telit(gas().link({0x1593, 0x12345678, 0x34, 0x03}).shortHeader(1).frame()));
    const auto newType = handle(telit(gas().link({0x1593, 0x12345678, 0x33, 0x07}).shortHeader(1).frame()));
    EXPECT_EQ(again.index, a.index);
    EXPECT_FALSE(again.newMeter);
    EXPECT_NE(newVersion.index, a.index);
    EXPECT_NE(newType.index, newVersion.index);
    EXPECT_EQ(list.size(), 3u);
    // A known meter keeps its first C field, and takes the new signal strength.
    EXPECT_EQ(meter(a.index).Message_Type, 0x44);
    EXPECT_EQ(meter(a.index).RSSI, -66);
}

TEST_F(WirelessHandler, ProgressGetsTheIndexAndACopyOfTheMeter) {
    handle(telit(gas().shortHeader(1).frame()));
    handle(telit(gas().link({0x1593, 0x1, 0x33, 0x03}).shortHeader(1).frame()));
    ASSERT_EQ(m_progress.size(), 2u);
    EXPECT_EQ(m_progress[0].first, 0);
    EXPECT_EQ(m_progress[1].first, 1);
    EXPECT_EQ(m_progress[1].second.ALA_Address, 1);
    EXPECT_EQ(values(m_progress[0].second), kGasValues);
}

TEST_F(WirelessHandler, AFailingProgressCallDoesNotStopTheHandler) {
    m_handler.setProgress([](int, const TSlave_wMBus&) { throw std::runtime_error("window gone"); });
    EXPECT_EQ(handle(telit(gas().shortHeader(1).frame())).reason, None);
    EXPECT_EQ(handle(telit(gas().shortHeader(2).frame())).reason, None);
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(WirelessHandler, TheListStopsGrowingAtItsCapacity) {
    for (std::size_t i = 0; i < WirelessSlaveList::kCapacity; ++i) {
        ASSERT_TRUE(
            handle(telit(gas().link({0x1593, static_cast<std::uint32_t>(i), 1, 3}).shortHeader(1).frame())).handled);
    }
    const auto full = handle(telit(gas().link({0x1593, 0xFFFFFFFF, 1, 3}).shortHeader(1).frame()));
    EXPECT_FALSE(full.handled);
    EXPECT_EQ(full.reason, ListFull);
    EXPECT_TRUE(handle(telit(gas().link({0x1593, 5, 1, 3}).shortHeader(1).frame())).handled);  // known: updated
    EXPECT_EQ(list.size(), WirelessSlaveList::kCapacity);
}

// ---- signal strength ----

struct RssiCase {
    WirelessModule module;
    std::uint8_t signal;
    int dbm;
};

class WirelessRssi : public WirelessHandler, public ::testing::WithParamInterface<RssiCase> {};

TEST_P(WirelessRssi, FromTheLastByte) {
    Bytes datagram = gas().shortHeader(1).frame();
    if (GetParam().module == WirelessModule::Telit) datagram.push_back(0x7E);
    if (GetParam().module == WirelessModule::RadioCrafts) datagram[0] += 1;  // L counts the signal byte
    datagram.push_back(GetParam().signal);
    const auto result = handle(datagram, GetParam().module);
    ASSERT_TRUE(result.rssi);
    EXPECT_EQ(*result.rssi, GetParam().dbm);
    EXPECT_EQ(meter(result.index).RSSI, GetParam().dbm);
}

INSTANTIATE_TEST_SUITE_P(
    Modules, WirelessRssi,
    ::testing::Values(RssiCase{WirelessModule::Telit, 0x50, -82}, RssiCase{WirelessModule::Telit, 0x00, -2},
                      RssiCase{WirelessModule::Telit, 0x7E, -128}, RssiCase{WirelessModule::Telit, 0xFF, -1},
                      RssiCase{WirelessModule::RadioCrafts, 0x9C, -49},
                      RssiCase{WirelessModule::RadioCrafts, 0x9D, -48},
                      RssiCase{WirelessModule::RadioCrafts, 0x80, -63}, RssiCase{WirelessModule::RadioCrafts, 0xFF, 1},
                      RssiCase{WirelessModule::RadioCrafts, 0x7F, 64}),
    [](const ::testing::TestParamInfo<RssiCase>& info) {
        // e.g. Telit_signal80_isMinus82
        const char* module = info.param.module == WirelessModule::Telit ? "Telit" : "RadioCrafts";
        const int dbm = info.param.dbm;
        return std::string(module) + "_signal" + std::to_string(info.param.signal) + "_is" +
               (dbm < 0 ? "Minus" + std::to_string(-dbm) : std::to_string(dbm));
    });

// ---- datagrams that do not fit ----

struct LengthCase {
    const char* name;
    WirelessModule module;
    int extra;  // bytes beyond (or, negative, short of) the frame and the module's bytes
};

class WirelessWrongLength : public WirelessHandler, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(WirelessWrongLength, IsDroppedWithoutTrace) {
    Bytes datagram = gas().shortHeader(1).frame();
    // Bytes beyond the frame in a datagram of the right length; RadioCrafts counts its signal byte
    // in the L field, so its right length is the frame's own.
    const int trailing = GetParam().module == WirelessModule::Telit ? 2 : 0;
    datagram.resize(static_cast<std::size_t>(static_cast<int>(datagram.size()) + trailing + GetParam().extra), 0x50);
    const auto result = handle(datagram, GetParam().module);
    EXPECT_FALSE(result.handled);
    EXPECT_EQ(result.reason, WrongLength);
    EXPECT_EQ(list.size(), 0u);
    EXPECT_TRUE(m_progress.empty());
}

INSTANTIATE_TEST_SUITE_P(Modules, WirelessWrongLength,
                         ::testing::Values(LengthCase{"TelitOneShort", WirelessModule::Telit, -1},
                                           LengthCase{"TelitOneLong", WirelessModule::Telit, 1},
                                           LengthCase{"TelitAsRadioCrafts", WirelessModule::Telit, -1},
                                           LengthCase{"RadioCraftsOneShort", WirelessModule::RadioCrafts, -1},
                                           LengthCase{"RadioCraftsOneLong", WirelessModule::RadioCrafts, 1},
                                           LengthCase{"RawOneLong", WirelessModule::None, 1},
                                           LengthCase{"RawOneShort", WirelessModule::None, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WirelessHandler, AnEmptyDatagramIsDropped) {
    EXPECT_EQ(handle({}, WirelessModule::None).reason, WrongLength);
    EXPECT_EQ(handle({0x00}, WirelessModule::None).reason, TooShort);
    EXPECT_EQ(list.size(), 0u);
}

// ---- truncated layouts ----

struct CutCase {
    const char* name;
    std::function<Bytes()> frame;
    bool handled;  // the meter's address was complete
    WirelessUnreadable reason;
};

class WirelessTruncated : public WirelessHandler, public ::testing::WithParamInterface<CutCase> {};

TEST_P(WirelessTruncated, NeverReadsPastTheEnd) {
    preset(kGasMeter, kCountingKey);
    const auto result = handle(telit(GetParam().frame()));
    EXPECT_EQ(result.handled, GetParam().handled);
    EXPECT_EQ(result.reason, GetParam().reason) << unreadableText(result.reason);
    if (result.handled) {
        EXPECT_TRUE(meter(result.index).Cripted);
        EXPECT_TRUE(meter(result.index).List_Var.empty());
    } else {
        EXPECT_EQ(list.size(), 0u);
    }
}

Bytes mode7Frame() { return gas().shortEll(0x20, 3).shortHeader(3).mode7(kCountingKey, counter(9)).frame(); }
Bytes withByte(Bytes frame, std::size_t position, std::uint8_t value) {
    frame[position] = value;
    return frame;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WirelessTruncated,
    ::testing::Values(
        CutCase{"NoCiField", [] { return resized(gas().shortHeader(1).frame(), 10); }, false, TooShort},
        CutCase{"LongHeaderWithoutItsAddress", [] { return resized(gas().longHeader(kGasMeter, 1).frame(), 18); },
                false, TooShort},
        CutCase{"UnknownCiWithoutAnAddress", [] { return resized(gas().shortHeader(1).transportCi(0x51).frame(), 15); },
                false, TooShort},
        CutCase{"ShortHeaderWithoutConfiguration", [] { return resized(gas().shortHeader(1).frame(), 14); }, true,
                TooShort},
        CutCase{"LongHeaderWithoutConfiguration", [] { return resized(gas().longHeader(kGasMeter, 1).frame(), 22); },
                true, TooShort},
        CutCase{"EllWithoutInnerCi", [] { return resized(gas().shortEll(0x20, 3).shortHeader(1).frame(), 13); }, true,
                TooShort},
        CutCase{"EllLongHeaderCut",
                [] { return resized(gas().shortEll(0x20, 3).longHeader(kGasMeter, 1).frame(), 20); }, true, TooShort},
        CutCase{"SessionEllCut", [] { return resized(gas().sessionEll(0x20, 3, 1).shortHeader(1).frame(), 17); }, true,
                TooShort},
        CutCase{"EncryptedBlocksBeyondTheEnd",
                [] {
                    const Bytes full = gas().shortEll(0x20, 3).shortHeader(1).mode5(kCountingKey).frame();
                    return resized(full, full.size() - 16);
                },
                true, TooShort},
        CutCase{"AflLengthBeyondTheEnd", [] { return withByte(mode7Frame(), 14, 0xF0); }, true, TooShort},
        CutCase{"AflFieldsBeyondItsLength", [] { return withByte(mode7Frame(), 14, 0x05); }, true, TooShort},
        CutCase{"AflLengthBelowItsControlField", [] { return withByte(mode7Frame(), 14, 0x01); }, true, TooShort},
        CutCase{"AflWithoutNextCi", [] { return resized(mode7Frame(), 30); }, true, TooShort},
        CutCase{
            "Mode7WithoutItsExtension",
            [] { return resized(gas().shortEll(0x20, 3).shortHeader(3).mode7(kCountingKey, counter(9)).frame(), 35); },
            true, TooShort},
        CutCase{"UnknownCi", [] { return gas().shortHeader(1).transportCi(0x51).frame(); }, true, UnknownCI}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WirelessHandler, AnUnknownCiIsAddressedByTheBytesAfterIt) {
    const auto result = handle(telit(gas().longHeader({0x4493, 0x55667788, 0x55, 0x08}, 1).transportCi(0x51).frame()));
    ASSERT_TRUE(result.handled);
    EXPECT_EQ(result.reason, UnknownCI);
    const TSlave_wMBus m = meter(result.index);
    EXPECT_EQ(m.ALA_Manu_str, "QDS");
    EXPECT_EQ(m.ALA_Address, 0x55667788);
    EXPECT_EQ(m.ALA_DeviceType, 0x08);
    EXPECT_EQ(m.LLA_Manu_str, "ELS");
}

}  // namespace
