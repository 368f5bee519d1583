// Wireless reception against the converter simulator over real UDP on 127.0.0.1: the set-up of both
// radio modules byte for byte, reception of plain, mode 5 and mode 7 telegrams, keys installed
// during reception, wrong keys, the signal strength, datagrams that must be dropped, and a
// converter or module that does not answer as expected.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ScanTestSupport.h"
#include "WirelessTestSupport.h"
#include "converter-sim/ConverterSim.h"
#include "mbusprotocol/WirelessTelegramBuilder.h"
#include "scan/TMBusScanDecode.h"

namespace {

using namespace cardenor::scan;
using cardenor::scan::test::hexBytes;
using cardenor::scan::test::keyOf;
using cardenor::sim::ConverterFaults;
using cardenor::sim::ConverterSim;
using cardenor::sim::RadioModuleSim;
using cardenor::sim::SimLine;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// Turns text into its bytes with no terminator added, so ASCII commands can be compared with the
// requests the simulator recorded.
Bytes text(std::string_view t) { return Bytes(t.begin(), t.end()); }

// Ticks of 1 ms make the worker advance almost at once, which keeps each test short; only the two
// longer timeouts leave room for a slow answer.
ScanTiming fastTiming() {
    ScanTiming timing;
    // The chained assignment gives the busy and the idle tick the same value.
    timing.busyTick = timing.idleTick = 1ms;
    timing.commandTimeout = 1000;
    // Generous enough that a loaded machine's late answer never lands on the next request.
    timing.moduleBlockTimeout = 1000;
    timing.moduleIndexTimeout = 20;
    return timing;
}

// A water meter of the tests: TST 00123456, version 01, device type 07.
constexpr WirelessAddress kWater{0x5274, 0x00123456, 0x01, 0x07};
// Volume 12.345 m3 (VIF 13, 8-digit BCD) and error flags 0000.
const Bytes kWaterRecords = hexBytes("0C 13 45 23 01 00 02 FD 17 00 00");
// Two different keys, so that a meter preset with one while its telegram is encrypted with the
// other is seen with the wrong key.
const Aes128::Key kKey = keyOf("4B1D0A5E2F3C6D7E8F90A1B2C3D4E5F6");
const Aes128::Key kOtherKey = keyOf("00112233445566778899AABBCCDDEEFF");

// The data bytes (as received) of the first real record; idle fillers stand before it as placeholders.
std::string firstValue(const TSlave_wMBus& meter) {
    // Records are scanned in list order, and the first one whose Real_Wireless_Var is set gives
    // the result; for kWaterRecords that is the volume, whose BCD bytes 45 23 01 00 come back as
    // "45230100".
    for (const TVariable_MBus& var : meter.List_Var) {
        if (var.Real_Wireless_Var) return var.totdati;
    }
    // The fallback text can never equal a BCD value, so a meter without records fails the
    // comparison and shows why.
    return "(no record)";
}

// The index the worker reported, paired with the meter as it was passed to the callback at that
// moment.
struct MeterSeen {
    int index;
    TSlave_wMBus meter;
};

// Owns one simulated converter and one worker per run. The report callback writes m_seen and the
// test reads it through seen(), both under m_mutex.
class WirelessScan : public ::testing::Test {
protected:
    // Every call builds a new simulator and a new worker, so a test that calls it twice starts
    // again from nothing; m_module is kept so that datagrams and the awaited receiving state match
    // the chosen module.
    void startConverter(RadioModuleSim::Module module, ConverterFaults faults = {}) {
        SimLine line;
        line.radioModule = module;
        m_module = module;
        m_converter = std::make_unique<ConverterSim>(line);
        m_converter->setFaults(faults);
        // Port 0 leaves the choice of port to the system; the chosen port is read back through
        // port() when the scan starts.
        ASSERT_EQ(m_converter->start("127.0.0.1", 0), "");
        m_worker = std::make_unique<TMBusScanDecode>(ScanTransport{}, fastTiming());
        m_worker->setRunEvent(true);
    }

    // Returns whether the worker accepted the start, which is what
    // ASecondStartIsRefusedWhileReceiving checks; the mode code and channel go straight to
    // Start_Scan_Wireless.
    bool start(int modeCode = 5, int channel = 3) {
        // The converter listens on the wireless port of this host, so the tool takes another one.
        return m_worker->Start_Scan_Wireless(shEthernet, "127.0.0.1", m_converter->port(), modeCode, channel, false,
                                             [this](int index, const TSlave_wMBus& meter) {
                                                 // The lock pairs with seen(), which copies m_seen
                                                 // under the same mutex.
                                                 std::lock_guard lock(m_mutex);
                                                 m_seen.push_back({index, meter});
                                             },
                                             false, {"127.0.0.1", 0});
    }

    // Each module has its own receiving state, so waits and checks have to ask for the one that
    // belongs to m_module.
    int receivingState() const {
        return m_module == RadioModuleSim::Module::Telit ? WirelessScanMachine::sTelitReceiving
                                                         : WirelessScanMachine::sRcReceiving;
    }

    // Checks the condition every millisecond until it holds or the limit passes. A condition that
    // already holds returns true at once, and a timeout returns false so that callers can assert
    // with a message.
    template <class Condition>
    bool waitFor(Condition condition, std::chrono::milliseconds limit = 10s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Waits twice: first for the worker's state, then for the simulator's flag, because the two
    // can reach reception at different moments.
    void startReceiving(int modeCode = 5, int channel = 3) {
        ASSERT_TRUE(start(modeCode, channel));
        // The state is printed on failure to show where the set-up stopped.
        ASSERT_TRUE(waitFor([&] { return m_worker->wirelessState() == receivingState(); }, 30s))
            << "state " << m_worker->wirelessState();
        // The RadioCrafts module's exit command has no answer: the worker receives as soon as it
        // sent it, and the simulated module a moment later.
        ASSERT_TRUE(waitFor([&] { return m_converter->radioReceiving(); }, 5s));
    }

    // Later checks of result() and of the last request depend on the run having ended, which is
    // why the stop is followed by the wait.
    void stopAndWait() {
        m_worker->Stop_Scan();
        ASSERT_TRUE(m_worker->waitForRunEnd(10s));
    }

    // Sends a telegram and waits until the worker reported it.
    MeterSeen hear(const Bytes& datagram) {
        // The count is taken before sending, so a report that arrives before the wait begins is
        // still counted.
        const std::size_t before = seen().size();
        EXPECT_TRUE(m_converter->sendRadio(datagram));
        EXPECT_TRUE(waitFor([&] { return seen().size() > before; }, 5s)) << "the telegram was not handled";
        const auto all = seen();
        // When nothing was seen, an index of -1 and an empty meter let the caller's expectations
        // fail without indexing an empty vector.
        return all.empty() ? MeterSeen{-1, {}} : all.back();
    }

    // Returns a copy, so callers can go through it without holding the mutex while the worker
    // keeps reporting.
    std::vector<MeterSeen> seen() {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

    // Every request the simulator received, in the order it arrived.
    std::vector<Bytes> requests() const { return m_converter->requests(); }
    // The requests from the first one equal to `from` on.
    std::vector<Bytes> requestsFrom(const Bytes& from, std::size_t occurrence = 0) const {
        const auto all = requests();
        for (std::size_t i = 0; i < all.size(); ++i) {
            // occurrence is compared and then counted down only when a request matches `from`;
            // occurrence 1 skips the set-up's "+++" and starts at the second one, the key
            // installation. Fewer matches than that give an empty vector.
            if (all[i] == from && occurrence-- == 0) return {all.begin() + static_cast<std::ptrdiff_t>(i), all.end()};
        }
        return {};
    }

    Bytes moduleDatagram(const WirelessTelegramBuilder& builder, std::uint8_t signal = 0x50) const {
        return moduleDatagramFor(m_module, builder, signal);
    }
    // Static, so the burst test can build datagrams for its faults before any converter exists;
    // the simulator's module enum is mapped to the builder's, and the signal byte is passed
    // through.
    static Bytes moduleDatagramFor(RadioModuleSim::Module module, const WirelessTelegramBuilder& builder,
                                   std::uint8_t signal = 0x50) {
        return builder.datagram(
            module == RadioModuleSim::Module::Telit ? WirelessModule::Telit : WirelessModule::RadioCrafts, signal);
    }

    // The water meter's records under a short ELL with value 0x20 and a short header, both using
    // the same access number, encrypted in mode 5 with the given key; tests pass 0x22 for a second
    // telegram after a key is installed.
    static WirelessTelegramBuilder mode5Telegram(const Aes128::Key& key, std::uint8_t access = 0x21) {
        WirelessTelegramBuilder builder;
        builder.link(kWater).shortEll(0x20, access).shortHeader(access).records(kWaterRecords).mode5(key);
        return builder;
    }

    // Telit until startConverter sets it.
    RadioModuleSim::Module m_module = RadioModuleSim::Module::Telit;
    std::unique_ptr<ConverterSim> m_converter;
    std::unique_ptr<TMBusScanDecode> m_worker;
    std::mutex m_mutex;
    std::vector<MeterSeen> m_seen;
};

std::vector<Bytes> telitSetup(std::initializer_list<std::string_view> commands) {
    // Every Telit set-up begins with these two converter commands, before the module's own AT
    // commands.
    std::vector<Bytes> out = {text("Tarvix_Enable_Configuration_Mode"), text("Tarvix_Type_Radio_Module")};
    for (const auto c : commands) out.push_back(text(c));
    return out;
}

// The name becomes the test's name, and the expected list holds every request up to the start of
// reception.
struct TelitCase {
    const char* name;
    int modeCode;
    int channel;
    std::vector<Bytes> expected;
};

class TelitSetup : public WirelessScan, public ::testing::WithParamInterface<TelitCase> {};

TEST_P(TelitSetup, SendsTheModuleItsCommandsByteForByteAndReceives) {
    const TelitCase& c = GetParam();
    startConverter(RadioModuleSim::Module::Telit);
    startReceiving(c.modeCode, c.channel);
    EXPECT_EQ(m_worker->radioModule(), rmTelit);
    EXPECT_EQ(requests(), c.expected);
    stopAndWait();
    // A normal stop ends with result 1, while the set-up failures below end with 2.
    EXPECT_EQ(m_worker->result(), 1);
    EXPECT_EQ(requests().back(), text("Tarvix_Disable_Configuration_Mode"));
    EXPECT_FALSE(m_converter->configurationMode());
}

// The mode code shows up as the value of ATS400 and the channel as the value of ATS420; for
// example T_channel3 passes 5 and 3 and expects ATS400=5 and ATS420=3.
INSTANTIATE_TEST_SUITE_P(
    Modes, TelitSetup,
    ::testing::Values(
        TelitCase{"T_channel3", 5, 3,
                  telitSetup({"+++", "ATR\r", "ATS400=5\r", "ATS401=0\r", "ATS402=191\r", "ATS420=3\r", "ATS421=0\r",
                              "ATS422=3\r", "ATS430=5\r", "ATS431=5\r", "ATS440=0\r", "ATS441=0\r", "ATS442=0\r",
                              "ATS452=0\r", "ATS453=0\r", "ATS454=0\r", "ATO\r"})},
        TelitCase{"C_channel8", 11, 8,
                  telitSetup({"+++", "ATR\r", "ATS400=11\r", "ATS401=0\r", "ATS402=191\r", "ATS420=8\r", "ATS421=0\r",
                              "ATS422=3\r", "ATS430=5\r", "ATS431=5\r", "ATS440=0\r", "ATS441=0\r", "ATS442=0\r",
                              "ATS452=0\r", "ATS453=0\r", "ATS454=0\r", "ATO\r"})},
        // Narrow band: no ATS421, ATS442, ATS454.
        TelitCase{
            "N1_channel0", 15, 0,
            telitSetup({"+++", "ATR\r", "ATS400=15\r", "ATS401=0\r", "ATS402=191\r", "ATS420=0\r", "ATS422=3\r",
                        "ATS430=5\r", "ATS431=5\r", "ATS440=0\r", "ATS441=0\r", "ATS452=0\r", "ATS453=0\r", "ATO\r"})},
        TelitCase{
            "N2_channel6", 17, 6,
            telitSetup({"+++", "ATR\r", "ATS400=17\r", "ATS401=0\r", "ATS402=191\r", "ATS420=6\r", "ATS422=3\r",
                        "ATS430=5\r", "ATS431=5\r", "ATS440=0\r", "ATS441=0\r", "ATS452=0\r", "ATS453=0\r", "ATO\r"})}),
    [](const auto& info) { return std::string(info.param.name); });

// The mode code given to the worker, and the byte it must write for that code as the second byte
// of the configuration block.
struct RadioCraftsCase {
    int modeCode;
    std::uint8_t modeByte;
};

class RadioCraftsSetup : public WirelessScan, public ::testing::WithParamInterface<RadioCraftsCase> {};

TEST_P(RadioCraftsSetup, WritesTheModeAndClearsPositions1To63) {
    startConverter(RadioModuleSim::Module::RadioCrafts);
    startReceiving(GetParam().modeCode, 2);
    EXPECT_EQ(m_worker->radioModule(), rmRadioCrafts);
    // The configuration block is a list of pairs, with the mode byte second; 0xFF ends it.
    std::vector<Bytes> expected = {
        text("Tarvix_Enable_Configuration_Mode"),
        text("Tarvix_Type_Radio_Module"),
        {0x00},
        {0x30},
        {0x4D},
        {0x03, GetParam().modeByte, 0x04, 0x00, 0x05, 0x01, 0x12, 0x01, 0x16, 0x17, 0x3A, 0x01, 0x3D, 0x02, 0x37, 0x01},
        {0xFF}};
    // Each position takes three requests, 0x42, the position and eight zero bytes, so the full
    // list comes to 7 + 189 + 1 = 197 requests; the uint8_t loop ends because 64 still fits.
    for (std::uint8_t position = 1; position <= 63; ++position) {
        expected.push_back({0x42});
        expected.push_back({position});
        expected.push_back(Bytes(8, 0x00));
    }
    // 0x58 is the last request before reception; the key installation tests also wait for it.
    expected.push_back({0x58});
    EXPECT_EQ(requests(), expected);
    stopAndWait();
    EXPECT_EQ(requests().back(), text("Tarvix_Disable_Configuration_Mode"));
}

// Mode codes mapped to module bytes: 1 to 0x03, 5 to 0x01, 11 to 0x0A, 15 to 0x11, 17 to 0x10.
INSTANTIATE_TEST_SUITE_P(ModeBytes, RadioCraftsSetup,
                         ::testing::Values(RadioCraftsCase{1, 0x03}, RadioCraftsCase{5, 0x01},
                                           RadioCraftsCase{11, 0x0A}, RadioCraftsCase{15, 0x11},
                                           RadioCraftsCase{17, 0x10}),
                         [](const ::testing::TestParamInfo<RadioCraftsCase>& info) {
                             return "ModeCode" + std::to_string(info.param.modeCode);
                         });

// Every Reception test runs once for each module.
class Reception : public WirelessScan, public ::testing::WithParamInterface<RadioModuleSim::Module> {};

TEST_P(Reception, PlainMode5AndMode7TelegramsAreDecoded) {
    startConverter(GetParam());
    const WirelessAddress heat{0x5274, 0x00223344, 0x02, 0x04};
    const WirelessAddress gas{0x5274, 0x00334455, 0x03, 0x03};
    // Keys given before the meters are heard, as the command line does.
    m_worker->wirelessSlaveList().presetKey({heat.manufacturer, heat.address, kKey});
    m_worker->wirelessSlaveList().presetKey({gas.manufacturer, gas.address, kOtherKey});
    startReceiving();

    // The plain meter is heard first and becomes index 0, the mode 5 meter index 1 and the mode 7
    // meter index 2, as checked at the end.
    const MeterSeen plain = hear(
        moduleDatagram(WirelessTelegramBuilder().link(kWater).shortHeader(1).records(kWaterRecords).unencrypted()));
    EXPECT_FALSE(plain.meter.Cripted);
    EXPECT_EQ(firstValue(plain.meter), "45230100");
    EXPECT_EQ(plain.meter.ALA_Manu_str, "TST");
    EXPECT_EQ(plain.meter.ALA_Address, 0x00123456);

    // The heat meter uses the water records, encrypted with kKey, its preset key.
    const MeterSeen mode5 = hear(moduleDatagram(
        WirelessTelegramBuilder().link(heat).shortEll(0x20, 7).shortHeader(7).records(kWaterRecords).mode5(kKey)));
    EXPECT_FALSE(mode5.meter.Cripted);
    EXPECT_EQ(firstValue(mode5.meter), "45230100");

    WirelessTelegramBuilder::Mode7Options options;
    // A mode 7 telegram carries this counter, set through the builder's options.
    options.messageCounter = 42;
    const MeterSeen mode7 = hear(moduleDatagram(WirelessTelegramBuilder()
                                                    .link(gas)
                                                    .shortEll(0x20, 8)
                                                    .shortHeader(8)
                                                    .records(cardenor::scan::test::kGasRecords)
                                                    .mode7(kOtherKey, options)));
    EXPECT_FALSE(mode7.meter.Cripted);
    // The first record of kGasRecords, as its bytes were received.
    EXPECT_EQ(firstValue(mode7.meter), "27048502");

    // Three different addresses give three list entries.
    EXPECT_EQ(m_worker->wirelessSlaveList().size(), 3u);
    EXPECT_EQ(mode7.index, 2);
    stopAndWait();
}

// The preset key and the sending key differ, so the worker must report WrongKey and show no
// records, not NoKey.
TEST_P(Reception, AWrongKeyShowsNoValues) {
    startConverter(GetParam());
    m_worker->wirelessSlaveList().presetKey({kWater.manufacturer, kWater.address, kOtherKey});
    startReceiving();
    const MeterSeen wrong = hear(moduleDatagram(mode5Telegram(kKey)));
    EXPECT_TRUE(wrong.meter.Cripted);
    EXPECT_TRUE(wrong.meter.List_Var.empty());
    EXPECT_EQ(wrong.meter.Cripted_Reason, WirelessUnreadable::WrongKey);
    stopAndWait();
}

// One byte longer and one byte shorter than the converter's datagram, and the right datagram from
// another sender.
TEST_P(Reception, DatagramsOfTheWrongLengthOrFromAnotherSenderAreDropped) {
    startConverter(GetParam());
    startReceiving();
    const Bytes good = moduleDatagram(WirelessTelegramBuilder().link(kWater).records(kWaterRecords).unencrypted());
    Bytes longer = good;
    longer.push_back(0x00);
    const Bytes shorter(good.begin(), good.end() - 1);
    ASSERT_TRUE(m_converter->sendRadio(longer));
    ASSERT_TRUE(m_converter->sendRadio(shorter));
    ASSERT_TRUE(m_converter->sendForged(good));
    // Waiting for both counters proves all three datagrams were handled before checking that none
    // was reported.
    ASSERT_TRUE(waitFor(
        [&] { return m_worker->answers().droppedTelegrams() == 2 && m_worker->answers().droppedForeign() == 1; }));
    EXPECT_TRUE(seen().empty());
    EXPECT_EQ(m_worker->wirelessSlaveList().size(), 0u);
    // The same telegram from the converter, with the right length, is taken.
    hear(good);
    EXPECT_EQ(m_worker->wirelessSlaveList().size(), 1u);
    stopAndWait();
}

// The module may send a telegram just before it sees the command that switches reception off: it
// arrives ahead of the module's answer, and must be heard, not taken for that answer.
TEST_P(Reception, ATelegramInFlightWhenReceptionStopsIsHeardNotTakenForTheAnswer) {
    // lateTelegram makes the simulator deliver another meter's telegram ahead of the answer to the
    // command that ends reception; installing a key causes that command.
    startConverter(GetParam());
    startReceiving();
    const MeterSeen before = hear(moduleDatagram(mode5Telegram(kKey)));
    const WirelessAddress other{0x5274, 0x00654321, 0x01, 0x07};
    ConverterFaults faults;
    faults.lateTelegram = moduleDatagram(WirelessTelegramBuilder().link(other).records(kWaterRecords).unencrypted());
    m_converter->setFaults(faults);

    ASSERT_TRUE(m_worker->Insert_Wireless_Key(before.index, kKey));
    // For Telit, register 485 gets the last key byte; for RadioCrafts, the first table position
    // used becomes active.
    const auto keyInModule = [&] {
        return GetParam() == RadioModuleSim::Module::Telit ? m_converter->radio().telitRegister(485) == kKey[15]
                                                           : m_converter->radio().radioCraftsTable()[1].active;
    };
    ASSERT_TRUE(waitFor([&] { return keyInModule() && m_worker->wirelessState() == receivingState(); }))
        << "state " << m_worker->wirelessState();
    // The late telegram has to show up as a second meter instead of being taken for the module's
    // answer.
    ASSERT_TRUE(waitFor([&] { return m_worker->wirelessSlaveList().size() == 2u; }));
    EXPECT_EQ(m_worker->wirelessSlaveList().meter(1)->ALA_Address, 0x00654321);

    // A normal result of 1 and configuration mode left show that the late telegram did not upset
    // the stop either.
    stopAndWait();  // leaving configuration mode meets a telegram in flight as well
    EXPECT_EQ(m_worker->result(), 1);
    EXPECT_FALSE(m_converter->configurationMode());
}

// A busy channel: the module forwards telegrams the moment it receives, right behind its answer
// to the command that starts reception and before the worker's next tick. Every one is heard.
TEST_P(Reception, EveryTelegramRightAtTheStartOfReceptionIsHeard) {
    // Twelve unencrypted telegrams with consecutive addresses and access numbers 0 to 11; they go
    // in as faults before the converter starts, so the module forwards them the moment reception
    // begins.
    constexpr std::uint32_t kBurst = 12;
    ConverterFaults faults;
    for (std::uint32_t k = 0; k < kBurst; ++k) {
        const WirelessAddress meter{0x5274, 0x00500000 + k, 0x01, 0x07};
        faults.burstOnReceiving.push_back(moduleDatagramFor(GetParam(), WirelessTelegramBuilder()
                                                                            .link(meter)
                                                                            .shortHeader(static_cast<std::uint8_t>(k))
                                                                            .records(kWaterRecords)
                                                                            .unencrypted()));
    }
    startConverter(GetParam(), faults);
    startReceiving();
    EXPECT_TRUE(waitFor([&] { return m_worker->wirelessSlaveList().size() == kBurst; }, 5s))
        << m_worker->wirelessSlaveList().size() << " of " << kBurst << " telegrams heard";
    // meter(k) holding address 0x00500000 + k means each one was heard, in the order it was sent.
    for (std::uint32_t k = 0; k < kBurst; ++k) {
        const auto meter = m_worker->wirelessSlaveList().meter(k);
        ASSERT_TRUE(meter);
        EXPECT_EQ(meter->ALA_Address, 0x00500000 + k);
        EXPECT_FALSE(meter->Cripted);
    }
    // No datagram was left unread behind the answer that starts reception.
    EXPECT_EQ(m_worker->answers().droppedUnread(), 0u);
    stopAndWait();
}

INSTANTIATE_TEST_SUITE_P(BothModules, Reception,
                         ::testing::Values(RadioModuleSim::Module::Telit, RadioModuleSim::Module::RadioCrafts),
                         [](const auto& info) {
                             return info.param == RadioModuleSim::Module::Telit ? "Telit" : "RadioCrafts";
                         });

// Each module reports its own signal byte: 0x50 from Telit must give -82 and 0x9C from RadioCrafts
// -49. The second startConverter replaces both converter and worker.
TEST_F(WirelessScan, SignalStrengthOfEachModule) {
    startConverter(RadioModuleSim::Module::Telit);
    startReceiving();
    const MeterSeen telit = hear(moduleDatagram(WirelessTelegramBuilder().link(kWater).records(kWaterRecords), 0x50));
    EXPECT_EQ(telit.meter.RSSI, -82);
    stopAndWait();

    startConverter(RadioModuleSim::Module::RadioCrafts);
    startReceiving();
    const MeterSeen radioCrafts =
        hear(moduleDatagram(WirelessTelegramBuilder().link(kWater).records(kWaterRecords), 0x9C));
    EXPECT_EQ(radioCrafts.meter.RSSI, -49);
    stopAndWait();
}

// Formats a Telit register write as "ATS", then the register and value in decimal, then a carriage
// return.
std::string telitRegister(int reg, int value) {
    return "ATS" + std::to_string(reg) + "=" + std::to_string(value) + "\r";
}

// A key entered during reception makes the worker go back to configuration mode, write the meter's
// identity and key into registers, and resume.
TEST_F(WirelessScan, TelitKeyInstalledDuringReception) {
    startConverter(RadioModuleSim::Module::Telit);
    startReceiving();
    const MeterSeen before = hear(moduleDatagram(mode5Telegram(kKey)));
    ASSERT_TRUE(before.meter.Cripted);
    EXPECT_EQ(before.meter.Cripted_Reason, WirelessUnreadable::NoKey);

    // Expected below: the manufacturer 0x5274 low byte first, 0x74 = 116 then 0x52 = 82, then the
    // identification least significant byte first, version 1 and device type 7.
    ASSERT_TRUE(m_worker->Insert_Wireless_Key(before.index, kKey));
    ASSERT_TRUE(waitFor([&] {
        const auto installation = requestsFrom(text("+++"), 1);
        // Occurrence 1 skips the set-up's "+++"; state 134 is what the worker must be back in once
        // ATO has been sent.
        return !installation.empty() && installation.back() == text("ATO\r") && m_worker->wirelessState() == 134;
    }));
    // TST = 0x5274: low 0x93 = 147, high 0x52 = 82; identification 00123456: 56 34 12 00.
    std::vector<Bytes> expected = {text("+++"),
                                   text(telitRegister(461, 116)),
                                   text(telitRegister(462, 82)),
                                   text(telitRegister(463, 0x56)),
                                   text(telitRegister(464, 0x34)),
                                   text(telitRegister(465, 0x12)),
                                   text(telitRegister(466, 0x00)),
                                   text(telitRegister(467, 1)),
                                   text(telitRegister(468, 7))};
    // Registers 470 to 485 take the 16 key bytes in order, so register 485 holds kKey[15], the
    // byte checked here and in keyInModule.
    for (int i = 0; i < 16; ++i) expected.push_back(text(telitRegister(470 + i, kKey[static_cast<std::size_t>(i)])));
    expected.push_back(text("ATS460=5\r"));
    expected.push_back(text("ATO\r"));
    EXPECT_EQ(requestsFrom(text("+++"), 1), expected);
    EXPECT_EQ(m_converter->radio().telitRegister(485), kKey[15]);

    // A new access number marks a fresh telegram, and this one is now decrypted.
    const MeterSeen after = hear(moduleDatagram(mode5Telegram(kKey, 0x22)));
    EXPECT_FALSE(after.meter.Cripted);
    EXPECT_EQ(firstValue(after.meter), "45230100");
    stopAndWait();
    EXPECT_EQ(m_worker->result(), 1);
}

TEST_F(WirelessScan, RadioCraftsKeyInstalledDuringReception) {
    startConverter(RadioModuleSim::Module::RadioCrafts);
    startReceiving();
    const MeterSeen before = hear(moduleDatagram(mode5Telegram(kKey)));
    ASSERT_TRUE(before.meter.Cripted);
    // Only the requests after the set-up belong to the key installation.
    const std::size_t setupRequests = requests().size();

    ASSERT_TRUE(m_worker->Insert_Wireless_Key(before.index, kKey));
    // The installation ends with 0x58, and the worker has to be back in state 320.
    ASSERT_TRUE(waitFor([&] {
        return requests().size() > setupRequests && requests().back() == Bytes{0x58} &&
               m_worker->wirelessState() == 320;
    }));
    // 0x42 with position 1 writes the 8-byte entry: identification 56 34 12 00, manufacturer 74
    // 52, version 01, type 07; 0x4B with position 1 then writes the 16 key bytes.
    std::vector<Bytes> expected = {{0x00}, {0x42}, {0x01}, {0x56, 0x34, 0x12, 0x00, 0x74, 0x52, 0x01, 0x07},
                                   {0x4B}, {0x01}};
    expected.push_back(Bytes(kKey.begin(), kKey.end()));
    expected.push_back({0x41});
    expected.push_back({0x01});
    expected.push_back({0x00, 0x40});
    expected.push_back({0x58});
    const auto all = requests();
    EXPECT_EQ(std::vector<Bytes>(all.begin() + static_cast<std::ptrdiff_t>(setupRequests), all.end()), expected);
    // The worker records the table position it used for this meter.
    EXPECT_EQ(m_worker->wirelessSlaveList().meter(0)->RadioCrafts_Ind_Tab_Decript, 1);
    EXPECT_TRUE(m_converter->radio().radioCraftsTable()[1].active);

    const MeterSeen after = hear(moduleDatagram(mode5Telegram(kKey, 0x22)));
    EXPECT_FALSE(after.meter.Cripted);
    EXPECT_EQ(firstValue(after.meter), "45230100");
    stopAndWait();
}

// A key typed while the module installs another waits its turn; both meters then read.
TEST_F(WirelessScan, AKeyEnteredWhileAnotherIsInstalledWaitsItsTurn) {
    startConverter(RadioModuleSim::Module::RadioCrafts);
    startReceiving();
    const WirelessAddress second{0x5274, 0x00700001, 0x01, 0x07};
    const auto secondTelegram = [&](std::uint8_t access) {
        return moduleDatagram(
            WirelessTelegramBuilder().link(second).shortHeader(access).records(kWaterRecords).mode5(kKey));
    };
    const MeterSeen first = hear(moduleDatagram(mode5Telegram(kKey)));
    const MeterSeen other = hear(secondTelegram(1));
    ASSERT_NE(first.index, other.index);
    // The 5 ms delay per answer keeps the installation going long enough for the second key to be
    // entered while it runs.
    ConverterFaults slow;  // each answer 5 ms late: the installation lasts long enough to be seen
    slow.replyDelay = std::chrono::milliseconds(5);
    m_converter->setFaults(slow);
    ASSERT_TRUE(m_worker->Insert_Wireless_Key(first.index, kKey));
    ASSERT_TRUE(waitFor([&] { return !m_worker->wirelessReceiving(); }));  // installing the first key
    // A key entered while reception is paused for an installation is accepted and queued, unlike a
    // key entered after the run has ended.
    EXPECT_TRUE(m_worker->Insert_Wireless_Key(other.index, kKey));
    // Settled means both installations are done: the two meters end up in positions 1 and 2.
    ASSERT_TRUE(waitFor([&] { return m_worker->wirelessKeysSettled(); }, 10s));
    EXPECT_TRUE(m_converter->radio().radioCraftsTable()[1].active);
    EXPECT_TRUE(m_converter->radio().radioCraftsTable()[2].active);
    EXPECT_FALSE(hear(moduleDatagram(mode5Telegram(kKey, 0x22))).meter.Cripted);
    EXPECT_FALSE(hear(secondTelegram(2)).meter.Cripted);
    stopAndWait();
}

// The RadioCrafts key table holds 64 meters; the 65th meter's key is kept by the tool, which
// decrypts its telegrams itself.
TEST_F(WirelessScan, BeyondAFullRadioCraftsKeyTableTheToolDecryptsItself) {
    startConverter(RadioModuleSim::Module::RadioCrafts);
    startReceiving();
    constexpr std::uint32_t kMeters = 65;
    for (std::uint32_t k = 0; k < kMeters; ++k) {
        const WirelessAddress meter{0x5274, 0x00700000 + k, 0x01, 0x07};
        ASSERT_TRUE(m_converter->sendRadio(
            moduleDatagram(WirelessTelegramBuilder().link(meter).shortHeader(1).records(kWaterRecords).mode5(kKey))));
        // One at a time, so that none is lost in the socket's buffer.
        ASSERT_TRUE(waitFor([&] { return m_worker->wirelessSlaveList().size() == k + 1; }, 5s)) << k;
    }
    for (std::uint32_t k = 0; k < kMeters; ++k) {
        const auto meter = m_worker->wirelessSlaveList().meter(k);
        ASSERT_TRUE(meter);
        EXPECT_EQ(meter->Cripted_Reason, WirelessUnreadable::NoKey);
        // Insertion succeeds for all 65, including the one that gets no table position.
        EXPECT_TRUE(m_worker->Insert_Wireless_Key(static_cast<int>(k), kKey)) << k;
    }
    const auto last = m_worker->wirelessSlaveList().meter(kMeters - 1);
    // -1 together with Enable_Key means the worker decrypts this meter's telegrams itself.
    EXPECT_EQ(last->RadioCrafts_Ind_Tab_Decript, -1);  // no position in the module's table
    EXPECT_TRUE(last->Enable_Key);
    ASSERT_TRUE(waitFor([&] { return m_worker->wirelessKeysSettled(); }, 60s));
    const WirelessAddress lastMeter{0x5274, 0x00700000 + kMeters - 1, 0x01, 0x07};
    const MeterSeen heard = hear(
        moduleDatagram(WirelessTelegramBuilder().link(lastMeter).shortHeader(2).records(kWaterRecords).mode5(kKey)));
    // A telegram from the 65th meter updates index 64 and is decrypted.
    EXPECT_EQ(heard.index, static_cast<int>(kMeters - 1));
    EXPECT_FALSE(heard.meter.Cripted);
    EXPECT_EQ(firstValue(heard.meter), "45230100");
    stopAndWait();
}

// Three refusals: before any run, for an index with no meter (only index 0 exists), and after the
// run has ended.
TEST_F(WirelessScan, AKeyOutsideReceptionIsRefusedAndChangesNothing) {
    startConverter(RadioModuleSim::Module::Telit);
    EXPECT_FALSE(m_worker->Insert_Wireless_Key(0, kKey));  // no run
    startReceiving();
    hear(moduleDatagram(mode5Telegram(kKey)));
    EXPECT_FALSE(m_worker->Insert_Wireless_Key(1, kKey));  // no such meter
    stopAndWait();
    EXPECT_FALSE(m_worker->Insert_Wireless_Key(0, kKey));  // reception over
    const auto meter = m_worker->wirelessSlaveList().meter(0);
    ASSERT_TRUE(meter);
    // The refused key after the stop leaves meter 0 without a key.
    EXPECT_FALSE(meter->Enable_Key);
}

// The name becomes the test's name, and the faults are handed to the simulator.
struct FailureCase {
    const char* name;
    ConverterFaults faults;
};

class SetupFailure : public WirelessScan, public ::testing::WithParamInterface<FailureCase> {};

// Neither fault lets the set-up finish: the run ends by itself with result 2 and the worker is no
// longer scanning.
TEST_P(SetupFailure, EndsWithResult2AndLeavesConfigurationMode) {
    startConverter(RadioModuleSim::Module::Telit, GetParam().faults);
    ASSERT_TRUE(start());
    ASSERT_TRUE(m_worker->waitForRunEnd(10s));
    EXPECT_EQ(m_worker->result(), 2);
    EXPECT_FALSE(m_worker->inScan());
}

// The type query is answered with a name that is neither module's, framed by the same line breaks.
ConverterFaults unknownModule() {
    ConverterFaults f;
    f.radioTypeAnswer = "\n\rOTHER\n\r";
    return f;
}
// The converter does not answer any request.
ConverterFaults mute() {
    ConverterFaults f;
    f.mute = true;
    return f;
}

INSTANTIATE_TEST_SUITE_P(Faults, SetupFailure,
                         ::testing::Values(FailureCase{"UnknownModule", unknownModule()}, FailureCase{"Mute", mute()}),
                         [](const auto& info) { return std::string(info.param.name); });

// With an unknown module, nothing is sent to it: only the two converter commands and the disable
// request.
TEST_F(WirelessScan, AnUnknownModuleIsNotSetUp) {
    startConverter(RadioModuleSim::Module::Telit, unknownModule());
    ASSERT_TRUE(start());
    ASSERT_TRUE(m_worker->waitForRunEnd(10s));
    EXPECT_EQ(m_worker->result(), 2);
    EXPECT_EQ(requests(),
              (std::vector<Bytes>{text("Tarvix_Enable_Configuration_Mode"), text("Tarvix_Type_Radio_Module"),
                                  text("Tarvix_Disable_Configuration_Mode")}));
}

TEST_F(WirelessScan, LeavingConfigurationModeTakesAtMostThreeAttempts) {
    ConverterFaults faults;
    // The simulator leaves the first five disable requests unanswered.
    faults.disableUnanswered = 5;
    startConverter(RadioModuleSim::Module::Telit, faults);
    startReceiving();
    stopAndWait();
    std::size_t disables = 0;
    for (const Bytes& r : requests()) disables += r == text("Tarvix_Disable_Configuration_Mode");
    // The worker gives up after three attempts, and the run still ends with result 1.
    EXPECT_EQ(disables, 3u);
    EXPECT_EQ(m_worker->result(), 1);
}

// An abort has to leave configuration mode as a stop does; the test uses a RadioCrafts converter.
TEST_F(WirelessScan, AbortAlsoLeavesConfigurationMode) {
    startConverter(RadioModuleSim::Module::RadioCrafts);
    startReceiving();
    m_worker->Abort_Scan();
    ASSERT_TRUE(m_worker->waitForRunEnd(10s));
    EXPECT_EQ(requests().back(), text("Tarvix_Disable_Configuration_Mode"));
    EXPECT_FALSE(m_converter->configurationMode());
}

TEST_F(WirelessScan, ASecondStartIsRefusedWhileReceiving) {
    startConverter(RadioModuleSim::Module::Telit);
    startReceiving();
    // A second start during reception is refused and leaves the state unchanged.
    EXPECT_FALSE(start());
    EXPECT_EQ(m_worker->wirelessState(), WirelessScanMachine::sTelitReceiving);
    stopAndWait();
}

}  // namespace
