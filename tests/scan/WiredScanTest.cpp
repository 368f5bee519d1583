// The scan worker against the converter simulator over real UDP on 127.0.0.1: analyzer mode, the
// primary and secondary scans, read-outs, stop and abort, and a converter that misbehaves. The
// protocol's waits are shortened; the simulated line answers at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ScanTestSupport.h"
#include "converter-sim/ConverterSim.h"
#include "mbusprotocol/MBusRequestFrames.h"
#include "scan/AnalyzerCommands.h"
#include "scan/TMBusScanDecode.h"
#include "scan/WiredScanMachine.h"

namespace {

using namespace cardenor::scan;
using cardenor::scan::test::corpusFrame;
using cardenor::sim::ConverterFaults;
using cardenor::sim::ConverterSim;
using cardenor::sim::makeSimMeter;
using cardenor::sim::MeterAnswers;
using cardenor::sim::NoAnswerReport;
using cardenor::sim::SimLine;
using cardenor::sim::SimMeter;
using Bytes = std::vector<std::uint8_t>;

struct Progress {
    int op, value, found, kind;
    friend bool operator==(const Progress&, const Progress&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Progress& p) {
        return out << "(" << p.op << ", " << p.value << ", " << p.found << ", " << p.kind << ")";
    }
};

ScanTiming fastTiming() {
    ScanTiming timing;
    timing.busyTick = timing.idleTick = std::chrono::milliseconds(1);
    timing.primarySleep = timing.secondarySleep = std::chrono::milliseconds(0);
    timing.commandTimeout = 300;
    timing.wireShortBits = timing.wireReadoutBits = 0;
    timing.wireMargin = 300;
    return timing;
}

struct ScanOptions {
    TScanType type = saPrimaryAddress;
    int cutAfter = 3;
    bool appReset = false;
    int appResetByte = -1;
    bool sndNke = false;
    bool fixC = false;
    std::uint8_t fixCValue = 0;
    int baudrate = 2400;
    int parity = 1;
};

Bytes text(std::string_view t) { return Bytes(t.begin(), t.end()); }

bool isReqUd2(const Bytes& f, std::uint8_t address) {
    return f.size() == 5 && f[0] == 0x10 && (f[1] & 0xCF) == 0x4B && f[2] == address;
}

std::vector<SimMeter> threeMeters() {
    return {makeSimMeter("tecson", 1, "", {corpusFrame("wired", "tecson")}),
            makeSimMeter("elvaco", 4, "24011561",
                         {corpusFrame("wired", "ELV-Elvaco-CMa10"), corpusFrame("wired", "elv_temp_humid"),
                          corpusFrame("wired", "THI_cma10")}),
            makeSimMeter("kamstrup", 7, "", {corpusFrame("wired", "kamstrup_382_005")})};
}

class WiredScan : public ::testing::Test {
protected:
    void startConverter(std::vector<SimMeter> meters, ConverterFaults faults = {},
                        NoAnswerReport noAnswer = NoAnswerReport::NoSlave, ScanTiming timing = fastTiming()) {
        SimLine line;
        line.meters = std::move(meters);
        line.noAnswer = noAnswer;
        m_line = line;
        m_converter = std::make_unique<ConverterSim>(line);
        m_converter->setFaults(faults);
        ASSERT_EQ(m_converter->start("127.0.0.1", 0), "");
        ScanTransport transport;
        transport.converterPort = m_converter->port();
        transport.localAddress = "127.0.0.1";
        m_worker = std::make_unique<TMBusScanDecode>(transport, timing);
        m_worker->setRunEvent(true);
        m_worker->setSelectionProgress([this](std::string_view mask, SelectionAnswer answer) {
            std::lock_guard lock(m_mutex);
            m_selections.emplace_back(std::string(mask), answer);
        });
    }

    bool start(const ScanOptions& o, std::string ip = "127.0.0.1") {
        return m_worker->Start_Scan(o.type, shEthernet, ip, o.baudrate, o.parity, o.appReset, o.sndNke, o.cutAfter,
                                    o.fixC, o.fixCValue, false, o.appResetByte,
                                    [this](int op, int value, int found, int kind) {
                                        Progress p{op, value, found, kind};
                                        std::function<void(const Progress&)> hook;
                                        {
                                            std::lock_guard lock(m_mutex);
                                            m_progress.push_back(p);
                                            hook = m_hook;
                                        }
                                        if (hook) hook(p);
                                    });
    }

    // Runs a scan to its end.
    void scan(const ScanOptions& o = {}) {
        ASSERT_TRUE(start(o));
        waitForEnd();
    }
    void waitForEnd() {
        ASSERT_TRUE(m_worker->waitForRunEnd(std::chrono::seconds(60))) << "the scan did not end";
        EXPECT_FALSE(m_worker->inScan());
    }

    std::vector<Progress> progress() {
        std::lock_guard lock(m_mutex);
        return m_progress;
    }
    std::vector<std::pair<std::string, SelectionAnswer>> selections() {
        std::lock_guard lock(m_mutex);
        return m_selections;
    }
    std::vector<Bytes> requests() const { return m_converter->requests(); }
    // C fields of the REQ_UD2 frames sent to an address, in order.
    std::vector<int> readOutCFields(std::uint8_t address) const {
        std::vector<int> c;
        for (const Bytes& f : requests()) {
            if (isReqUd2(f, address)) c.push_back(f[1]);
        }
        return c;
    }
    std::vector<int> foundAddresses() {
        std::vector<int> found;
        for (const Progress& p : progress()) {
            if (p.op == 2 && p.found == 1) found.push_back(p.value);
        }
        return found;
    }
    // The ending: the last request is the disable command and the converter left analyzer mode.
    void expectLeftAnalyzerMode() {
        const auto r = requests();
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r.back(), text(analyzer::kDisable));
        EXPECT_FALSE(m_converter->analyzerMode());
    }

    // Records of several telegrams decoded one after the other into one meter.
    static std::vector<std::string> recordsOf(const std::vector<Bytes>& telegrams) {
        WiredTelegramDecoder decoder;
        std::vector<TSlave_MBus> slaves;
        for (const Bytes& t : telegrams) decoder.decode(t, slaves, slaves.empty() ? -1 : 0);
        return recordTexts(slaves.at(0));
    }
    static std::vector<std::string> recordTexts(const TSlave_MBus& slave) {
        std::vector<std::string> texts;
        for (const auto& v : slave.List_Var) texts.push_back(v.Desc_Type_Data + "=" + v.ValueStr + "/" + v.totdati);
        return texts;
    }

    SimLine m_line;
    std::unique_ptr<ConverterSim> m_converter;
    std::unique_ptr<TMBusScanDecode> m_worker;  // after the converter: it ends first
    std::mutex m_mutex;
    std::vector<Progress> m_progress;
    std::vector<std::pair<std::string, SelectionAnswer>> m_selections;
    std::function<void(const Progress&)> m_hook;
};

TEST_F(WiredScan, EmptyBusPrimaryWalksEveryAddressWithExactRequests) {
    startConverter({});
    scan();
    EXPECT_EQ(m_worker->result(), 1);
    EXPECT_TRUE(m_worker->slaveList().empty());

    std::vector<Progress> expected{{1, 0, 0, 1}};
    for (int a = 0; a <= 250; ++a) expected.push_back({2, a, 0, 1});
    expected.push_back({3, 0, 0, 1});
    EXPECT_EQ(progress(), expected);

    // Enable, line settings (2400 baud even), SND_NKE to all, REQ_UD2 7B to 0..250, disable.
    std::vector<Bytes> wire{text("Tarvix_Enable_Analyzer_Mode")};
    Bytes settings = text("Tarvix_S_M:");
    for (const std::uint8_t b : {0x00, 0x00, 0x09, 0x60, 0x2C, 0x02}) settings.push_back(b);
    wire.push_back(settings);
    wire.push_back({0x10, 0x40, 0xFF, 0x3F, 0x16});
    for (int a = 0; a <= 250; ++a) {
        wire.push_back({0x10, 0x7B, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(0x7B + a), 0x16});
    }
    wire.push_back(text("Tarvix_Disable_Analyzer_Mode"));
    EXPECT_EQ(requests(), wire);
    EXPECT_FALSE(m_converter->analyzerMode());
}

TEST_F(WiredScan, EmptyBusSecondaryTriesTenSelections) {
    startConverter({});
    scan({.type = saSecondaryAddress, .baudrate = 9600, .parity = 1});
    EXPECT_EQ(m_worker->result(), 1);
    EXPECT_EQ(progress(), (std::vector<Progress>{{1, 0, 0, 2}, {3, 0, 0, 2}}));

    const auto wire = requests();
    ASSERT_EQ(wire.size(), 2u + 1u + 10u + 1u);
    EXPECT_EQ(Bytes(wire[1].begin() + 11, wire[1].end()), (Bytes{0x00, 0x00, 0x25, 0x80, 0x2C, 0x02}));
    EXPECT_EQ(wire[2], (Bytes{0x10, 0x40, 0xFF, 0x3F, 0x16}));
    for (int digit = 0; digit <= 9; ++digit) {
        const Bytes& s = wire[3 + digit];
        const auto i3 = static_cast<std::uint8_t>(digit << 4 | 0x0F);
        // 73 + FD + 52 + 3 x FF + I3 + 4 x FF
        const auto cs = static_cast<std::uint8_t>(0x73 + 0xFD + 0x52 + 7 * 0xFF + i3);
        EXPECT_EQ(s, (Bytes{0x68, 0x0B, 0x0B, 0x68, 0x73, 0xFD, 0x52, 0xFF, 0xFF, 0xFF, i3, 0xFF, 0xFF, 0xFF, 0xFF, cs,
                            0x16}))
            << digit;
    }
    EXPECT_EQ(wire.back(), text(analyzer::kDisable));
    EXPECT_EQ(selections().size(), 10u);
}

TEST_F(WiredScan, ThreeMetersByPrimaryAddressWithAThreeTelegramReadOut) {
    startConverter(threeMeters());
    scan({.cutAfter = 3});
    EXPECT_EQ(m_worker->result(), 1);
    EXPECT_EQ(foundAddresses(), (std::vector<int>{1, 4, 7}));
    EXPECT_EQ(progress().back(), (Progress{3, 0, 0, 1}));

    const auto& slaves = m_worker->slaveList();
    ASSERT_EQ(slaves.size(), 3u);
    EXPECT_EQ(slaves[0].Secondary_Addresss, "78563412");
    EXPECT_EQ(slaves[1].Secondary_Addresss, "24011561");
    EXPECT_EQ(slaves[1].Primary_Addresss, 4);
    EXPECT_EQ(slaves[2].Secondary_Addresss, "14839120");

    // Every telegram of the Elvaco announces more: three read, C fields 7B, 5B, 7B, their records
    // appended in order to one meter.
    EXPECT_EQ(readOutCFields(4), (std::vector<int>{0x7B, 0x5B, 0x7B}));
    EXPECT_EQ(recordTexts(slaves[1]), recordsOf(m_line.meters[1].telegrams));
    const auto& readOut = m_worker->readOuts().at(1);
    EXPECT_EQ(readOut.telegrams.size(), 3u);
    EXPECT_TRUE(readOut.moreAnnounced);
    EXPECT_FALSE(readOut.cutShort);
    EXPECT_EQ(readOutCFields(1), (std::vector<int>{0x7B}));
    EXPECT_EQ(recordTexts(slaves[2]), recordsOf({m_line.meters[2].telegrams[0]}));
    expectLeftAnalyzerMode();
}

TEST_F(WiredScan, CutAfterLimitsTheTelegramsOfOneDevice) {
    struct Case {
        int cutAfter;
        std::vector<int> cFields;
    };
    for (const Case& c :
         {Case{2, {0x7B, 0x5B}}, Case{1, {0x7B}}, Case{0, {0x7B}}, Case{5, {0x7B, 0x5B, 0x7B, 0x5B, 0x7B}}}) {
        SCOPED_TRACE(c.cutAfter);
        m_progress.clear();
        startConverter(threeMeters());
        scan({.cutAfter = c.cutAfter});
        EXPECT_EQ(readOutCFields(4), c.cFields);
        EXPECT_EQ(readOutCFields(7), (std::vector<int>{0x7B}));  // a one-telegram meter is read once
        ASSERT_EQ(m_worker->slaveList().size(), 3u);
        EXPECT_EQ(m_worker->readOuts()[1].telegrams.size(), c.cFields.size());
        // Five requests cycle the meter's three telegrams: 1, 2, 3, 1, 2.
        std::vector<Bytes> sent;
        for (std::size_t i = 0; i < c.cFields.size(); ++i) sent.push_back(m_line.meters[1].telegrams[i % 3]);
        EXPECT_EQ(recordTexts(m_worker->slaveList()[1]), recordsOf(sent));
    }
}

// An empty address answers a reset or SND_NKE with NO_SLAVE, which the scan passes over until the
// short time-out: these scans use a short one and stop after address 8.
ScanTiming shortWaitTiming() {
    ScanTiming timing = fastTiming();
    timing.wireMargin = 20;
    timing.wireReadoutBits = 2400 * 400;  // read-outs still wait 420 ms
    return timing;
}

TEST_F(WiredScan, ResetsAndFixedCFieldOnTheWire) {
    startConverter(threeMeters(), {}, NoAnswerReport::NoSlave, shortWaitTiming());
    m_hook = [this](const Progress& p) {
        if (p.op == 2 && p.value == 8) m_worker->Stop_Scan();
    };
    scan({.cutAfter = 3, .appReset = true, .appResetByte = 0, .sndNke = true, .fixC = true, .fixCValue = 0});
    EXPECT_EQ(foundAddresses(), (std::vector<int>{1, 4, 7}));

    // For address 4: application reset with its byte and C 53, SND_NKE, then REQ_UD2 5B each time.
    std::vector<Bytes> toFour;
    for (const Bytes& f : requests()) {
        if ((f.size() == 5 && f[2] == 4) || (f.size() > 5 && f[0] == 0x68 && f[5] == 4)) toFour.push_back(f);
    }
    const std::vector<Bytes> expected{{0x68, 0x04, 0x04, 0x68, 0x53, 0x04, 0x50, 0x00, 0xA7, 0x16},
                                      {0x10, 0x40, 0x04, 0x44, 0x16},
                                      {0x10, 0x5B, 0x04, 0x5F, 0x16},
                                      {0x10, 0x5B, 0x04, 0x5F, 0x16},
                                      {0x10, 0x5B, 0x04, 0x5F, 0x16}};
    EXPECT_EQ(toFour, expected);
    // The frame count bit never changes, so the meter repeats its first telegram.
    const auto first = m_line.meters[1].telegrams[0];
    EXPECT_EQ(recordTexts(m_worker->slaveList()[1]), recordsOf({first, first, first}));
}

TEST_F(WiredScan, ResetWithoutItsByteAndFixedSevenX) {
    startConverter(threeMeters(), {}, NoAnswerReport::NoSlave, shortWaitTiming());
    m_hook = [this](const Progress& p) {
        if (p.op == 2 && p.value == 8) m_worker->Stop_Scan();
    };
    scan({.cutAfter = 2, .appReset = true, .appResetByte = -1, .fixC = true, .fixCValue = 1});
    std::vector<Bytes> toSeven;
    for (const Bytes& f : requests()) {
        if ((f.size() == 5 && f[2] == 7) || (f.size() > 5 && f[0] == 0x68 && f[5] == 7)) toSeven.push_back(f);
    }
    EXPECT_EQ(toSeven, (std::vector<Bytes>{{0x68, 0x03, 0x03, 0x68, 0x73, 0x07, 0x50, 0xCA, 0x16},
                                           {0x10, 0x7B, 0x07, 0x82, 0x16}}));
    EXPECT_EQ(readOutCFields(4), (std::vector<int>{0x7B, 0x7B}));
}

TEST_F(WiredScan, InvalidChecksumIsNotFound) {
    std::vector<SimMeter> meters = threeMeters();
    meters[0].telegrams[0][meters[0].telegrams[0].size() - 2] ^= 0x01;
    startConverter(meters);
    scan();
    EXPECT_EQ(foundAddresses(), (std::vector<int>{4, 7}));
    const auto p = progress();
    EXPECT_NE(std::find(p.begin(), p.end(), Progress{2, 1, 0, 1}), p.end());
    EXPECT_EQ(m_worker->slaveList().size(), 2u);
}

TEST_F(WiredScan, SecondaryCollisionResolvedOneLevelDeeper) {
    startConverter({makeSimMeter("minol", 2, "31425084", {corpusFrame("wired", "minol_minocal_c2")}),
                    makeSimMeter("nzr", 5, "30100608", {corpusFrame("wired", "nzr_dhz_5_63")}),
                    makeSimMeter("tecson", 1, "78563412", {corpusFrame("wired", "tecson")})});
    scan({.type = saSecondaryAddress});
    EXPECT_EQ(m_worker->result(), 1);

    using enum SelectionAnswer;
    std::vector<std::pair<std::string, SelectionAnswer>> expected{{"0FFFFFFF", None},   {"1FFFFFFF", None},
                                                                  {"2FFFFFFF", None},   {"3FFFFFFF", Collision},
                                                                  {"30FFFFFF", Single}, {"31FFFFFF", Single}};
    for (int d = 2; d <= 9; ++d) expected.push_back({"3" + std::to_string(d) + "FFFFFF", None});
    for (int d = 4; d <= 9; ++d) expected.push_back({std::to_string(d) + "FFFFFFF", d == 7 ? Single : None});
    EXPECT_EQ(selections(), expected);

    EXPECT_EQ(progress(),
              (std::vector<Progress>{
                  {1, 0, 0, 2}, {2, 0x30100608, 1, 2}, {2, 0x31425084, 1, 2}, {2, 0x78563412, 1, 2}, {3, 0, 0, 2}}));
    const auto& slaves = m_worker->slaveList();
    ASSERT_EQ(slaves.size(), 3u);
    EXPECT_EQ(slaves[0].Secondary_Addresss, "30100608");
    EXPECT_EQ(slaves[1].Secondary_Addresss, "31425084");
    EXPECT_EQ(slaves[2].Secondary_Addresss, "78563412");
    EXPECT_EQ(readOutCFields(253), (std::vector<int>{0x7B, 0x7B, 0x7B}));
    expectLeftAnalyzerMode();
}

TEST_F(WiredScan, SecondaryResetsBeforeTheSearch) {
    startConverter({});
    scan({.type = saSecondaryAddress, .appReset = true, .appResetByte = -1, .sndNke = true});
    const auto wire = requests();
    ASSERT_GE(wire.size(), 5u);
    EXPECT_EQ(wire[2], (Bytes{0x10, 0x40, 0xFD, 0x3D, 0x16}));                          // SND_NKE to 253
    EXPECT_EQ(wire[3], (Bytes{0x68, 0x03, 0x03, 0x68, 0x73, 0xFF, 0x50, 0xC2, 0x16}));  // reset to all
    EXPECT_EQ(wire[4], (Bytes{0x10, 0x40, 0xFF, 0x3F, 0x16}));
}

TEST_F(WiredScan, SecondaryDeviceWhoseReadOutTimesOutIsPassedOver) {
    SimMeter mute = makeSimMeter("mute", -1, "55555555", {corpusFrame("wired", "tecson")});
    mute.answers = MeterAnswers::AckOnly;
    mute.noAnswer = NoAnswerReport::Nothing;
    startConverter({mute, makeSimMeter("nzr", 5, "60100608", {corpusFrame("wired", "nzr_dhz_5_63")})});
    scan({.type = saSecondaryAddress});
    EXPECT_EQ(m_worker->result(), 1);
    // 5FFFFFFF acknowledged, its read-out timed out; the search went on to 6.
    EXPECT_EQ(readOutCFields(253), (std::vector<int>{0x7B, 0x7B}));
    ASSERT_EQ(m_worker->slaveList().size(), 1u);
    EXPECT_EQ(m_worker->slaveList()[0].Secondary_Addresss, "60100608");
    EXPECT_EQ(progress(), (std::vector<Progress>{{1, 0, 0, 2}, {2, 0x60100608, 1, 2}, {3, 0, 0, 2}}));
    EXPECT_EQ(selections().size(), 10u);
}

TEST_F(WiredScan, ReadOutCutShortKeepsTheMeterOnceAndReportsItFound) {
    for (const TScanType type : {saPrimaryAddress, saSecondaryAddress}) {
        SCOPED_TRACE(type);
        m_progress.clear();
        std::vector<SimMeter> meters = threeMeters();
        meters[1].telegramLimit = 1;  // the Elvaco falls silent after its first telegram
        meters[1].noAnswer = NoAnswerReport::Nothing;
        startConverter(meters);
        scan({.type = type, .cutAfter = 3});
        const auto& slaves = m_worker->slaveList();
        ASSERT_EQ(slaves.size(), 3u);
        const auto elvaco = std::find_if(slaves.begin(), slaves.end(),
                                         [](const TSlave_MBus& s) { return s.Secondary_Addresss == "24011561"; });
        ASSERT_NE(elvaco, slaves.end());
        const auto& readOut = m_worker->readOuts()[static_cast<std::size_t>(elvaco - slaves.begin())];
        EXPECT_EQ(readOut.telegrams.size(), 1u);
        EXPECT_TRUE(readOut.cutShort);
        EXPECT_EQ(recordTexts(*elvaco), recordsOf({m_line.meters[1].telegrams[0]}));
        const auto found = foundAddresses();
        const int value = type == saPrimaryAddress ? 4 : 0x24011561;
        EXPECT_EQ(std::count(found.begin(), found.end(), value), 1);
    }
}

// A converter unplugged mid-scan: every request goes unanswered, not even "NO_SLAVE". After five
// in a row the scan ends (result 3), keeps the meters found and says what last got an answer.
TEST_F(WiredScan, AConverterThatFallsSilentEndsTheScanAndKeepsTheMeters) {
    startConverter(threeMeters());
    m_hook = [this](const Progress& p) {
        if (p.op == 2 && p.value == 9) {
            ConverterFaults unplugged;
            unplugged.mute = true;
            m_converter->setFaults(unplugged);
        }
    };
    scan();
    EXPECT_EQ(m_worker->result(), 3);
    EXPECT_EQ(m_worker->lostAfter(), "9");
    EXPECT_EQ(m_worker->slaveList().size(), 3u);
    int lastRead = -1;
    for (int a = 0; a <= 250; ++a)
        if (!readOutCFields(static_cast<std::uint8_t>(a)).empty()) lastRead = a;
    EXPECT_EQ(lastRead, 9 + WiredScanMachine::kConverterLostAfter);
    EXPECT_NE(progress().back().op, 3) << "a cut scan never reports its end as complete";
}

TEST_F(WiredScan, SilentMetersShortOfTheLimitNeverEndTheScan) {
    std::vector<SimMeter> meters = threeMeters();
    // Four meters in a row whose silence the converter does not report.
    for (int a = 10; a < 10 + WiredScanMachine::kConverterLostAfter - 1; ++a) {
        SimMeter silent = makeSimMeter("silent", a, "", {corpusFrame("wired", "tecson")});
        silent.answers = MeterAnswers::None;
        silent.noAnswer = NoAnswerReport::Nothing;
        meters.push_back(silent);
    }
    meters.push_back(makeSimMeter("after", 20, "", {corpusFrame("wired", "tecson")}));
    startConverter(meters);
    scan();
    EXPECT_EQ(m_worker->result(), 1);
    EXPECT_EQ(m_worker->slaveList().size(), 4u);
    EXPECT_EQ(progress().back(), (Progress{3, 0, 0, 1}));
}

TEST_F(WiredScan, SecondarySearchAlsoNoticesALostConverter) {
    startConverter(threeMeters());
    m_hook = [this](const Progress& p) {
        if (p.op == 2) {
            ConverterFaults unplugged;
            unplugged.mute = true;
            m_converter->setFaults(unplugged);
        }
    };
    scan({.type = saSecondaryAddress});
    EXPECT_EQ(m_worker->result(), 3);
    EXPECT_EQ(m_worker->slaveList().size(), 1u);
    EXPECT_EQ(m_worker->lostAfter().size(), 8u) << m_worker->lostAfter();  // the selection mask
}

TEST_F(WiredScan, StopAtAddressSeventeenFinishesThatAddress) {
    startConverter(threeMeters());
    m_hook = [this](const Progress& p) {
        if (p.op == 2 && p.value == 17) m_worker->Stop_Scan();  // the user presses Stop as 17 appears
    };
    scan();
    const auto p = progress();
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p[p.size() - 2], (Progress{2, 17, 0, 1}));
    EXPECT_EQ(p.back(), (Progress{3, 0, 0, 1}));
    EXPECT_EQ(p.size(), 1u + 18u + 1u);
    EXPECT_TRUE(readOutCFields(18).empty());
    EXPECT_EQ(m_worker->slaveList().size(), 3u);
    expectLeftAnalyzerMode();
}

TEST_F(WiredScan, StopInSecondarySearchEndsWithoutTheFinalCall) {
    startConverter(threeMeters());
    m_hook = [this](const Progress& p) {
        if (p.op == 2) m_worker->Stop_Scan();
    };
    scan({.type = saSecondaryAddress});
    EXPECT_EQ(progress(), (std::vector<Progress>{{1, 0, 0, 2}, {2, 0x14839120, 1, 2}}));
    EXPECT_EQ(m_worker->slaveList().size(), 1u);
    expectLeftAnalyzerMode();
}

TEST_F(WiredScan, AbortMidScanLeavesAnalyzerModeWithoutTheFinalCall) {
    startConverter(threeMeters());
    m_hook = [this](const Progress& p) {
        if (p.op == 2 && p.value == 5) m_worker->Abort_Scan();
    };
    scan();
    EXPECT_EQ(m_worker->result(), 1);
    const auto p = progress();
    EXPECT_EQ(p.back(), (Progress{2, 5, 0, 1}));
    EXPECT_TRUE(readOutCFields(7).empty());
    EXPECT_EQ(m_worker->slaveList().size(), 2u);  // what was read stays
    expectLeftAnalyzerMode();
}

TEST_F(WiredScan, ConverterThatNeverAnswers) {
    ConverterFaults mute;
    mute.mute = true;
    startConverter({}, mute);
    scan();
    EXPECT_EQ(m_worker->result(), 2);
    EXPECT_TRUE(progress().empty());
    // The enable command, then three attempts to leave analyzer mode.
    EXPECT_EQ(requests(), (std::vector<Bytes>{text(analyzer::kEnable), text(analyzer::kDisable),
                                              text(analyzer::kDisable), text(analyzer::kDisable)}));
}

TEST_F(WiredScan, WrongAnswersToEnableOrLineSettingsFindNoAnalyzer) {
    ConverterFaults truncatedEnable;
    truncatedEnable.enabledAnswer = "\n\rAnalyzer_Mode Enabled!";  // without the trailing LF CR
    ConverterFaults refusedSettings;
    refusedSettings.lineSettingsAnswer = "\n\rError!";
    for (const ConverterFaults& faults : {truncatedEnable, refusedSettings}) {
        m_progress.clear();
        startConverter(threeMeters(), faults);
        scan();
        EXPECT_EQ(m_worker->result(), 2);
        EXPECT_TRUE(progress().empty());
        EXPECT_TRUE(m_worker->slaveList().empty());
        expectLeftAnalyzerMode();
    }
}

TEST_F(WiredScan, DisableTriedThreeTimesAtMost) {
    ConverterFaults faults;
    faults.disableUnanswered = 2;  // the third attempt is answered
    startConverter({}, faults);
    scan({.type = saSecondaryAddress});
    const auto wire = requests();
    EXPECT_EQ(std::count(wire.begin(), wire.end(), text(analyzer::kDisable)), 3);
    EXPECT_FALSE(m_converter->analyzerMode());
    EXPECT_EQ(m_worker->result(), 1);
}

TEST_F(WiredScan, SpoofedDatagramsFromAnotherPortAreIgnored) {
    ConverterFaults spoof;
    spoof.spoof = true;  // a believable telegram from another port before every answer
    startConverter(threeMeters(), spoof);
    scan();
    EXPECT_EQ(m_worker->result(), 1);
    EXPECT_EQ(foundAddresses(), (std::vector<int>{1, 4, 7}));
    ASSERT_EQ(m_worker->slaveList().size(), 3u);
    for (const auto& slave : m_worker->slaveList()) EXPECT_NE(slave.Secondary_Addresss, "99999999");
    EXPECT_GE(m_worker->answers().droppedForeign(), 255u);
}

TEST_F(WiredScan, OversizeDatagramIsDroppedAndTheLargestFittingOneIsRead) {
    ConverterFaults oversize;
    oversize.oversizeTelegrams = AnswerCollector::kAnswerSize + 1;
    startConverter(threeMeters(), oversize);
    scan({.cutAfter = 1});
    EXPECT_EQ(m_worker->result(), 1);
    EXPECT_TRUE(foundAddresses().empty());
    EXPECT_EQ(m_worker->answers().droppedOversize(), 3u);  // one read-out of each meter, timed out

    ConverterFaults fits;
    fits.oversizeTelegrams = AnswerCollector::kAnswerSize;
    m_progress.clear();
    startConverter(threeMeters(), fits);
    scan({.cutAfter = 1});
    // Taken in whole: padded, it is no longer a valid long frame, so nothing is found either.
    EXPECT_EQ(m_worker->answers().droppedOversize(), 0u);
    EXPECT_TRUE(foundAddresses().empty());
}

TEST_F(WiredScan, TimeOutsWorkAcrossTheTickCounterWrap) {
    ScanTiming timing = fastTiming();
    timing.tickStart = 0xFFFFFFFFu - 150;  // wraps while the first requests wait for their answers
    ConverterFaults slow;
    slow.replyDelay = std::chrono::milliseconds(5);  // answers come a few ticks after the send
    startConverter(threeMeters(), slow, NoAnswerReport::NoSlave, timing);
    scan();
    EXPECT_EQ(m_worker->result(), 1) << "an answer in time must not count as timed out";
    EXPECT_EQ(foundAddresses(), (std::vector<int>{1, 4, 7}));

    ConverterFaults mute;
    mute.mute = true;
    startConverter({}, mute, NoAnswerReport::NoSlave, timing);
    scan();  // ends only if the time-outs fire after the wrap
    EXPECT_EQ(m_worker->result(), 2);
}

TEST_F(WiredScan, SecondStartIsRefusedWhileRunning) {
    ConverterFaults slow;
    slow.replyDelay = std::chrono::milliseconds(5);
    startConverter(threeMeters(), slow);
    ASSERT_TRUE(start({}));
    EXPECT_FALSE(start({.type = saSecondaryAddress}));
    EXPECT_FALSE(m_worker->clearSlaveList());
    waitForEnd();
    ASSERT_EQ(m_worker->result(), 1);
    ASSERT_FALSE(progress().empty());
    EXPECT_EQ(progress().front(), (Progress{1, 0, 0, 1}));  // the first scan ran on, by primary address
    EXPECT_EQ(m_worker->slaveList().size(), 3u);
    EXPECT_TRUE(m_worker->clearSlaveList());
    EXPECT_TRUE(m_worker->slaveList().empty());
    EXPECT_TRUE(start({.type = saSecondaryAddress}));
    waitForEnd();
    EXPECT_EQ(m_worker->slaveList().size(), 3u);
}

TEST_F(WiredScan, ProgressProcedureThatThrowsDoesNotEndTheScan) {
    startConverter(threeMeters());
    m_hook = [](const Progress&) { throw std::runtime_error("display failed"); };
    scan();
    EXPECT_EQ(m_worker->slaveList().size(), 3u);
    EXPECT_EQ(progress().back(), (Progress{3, 0, 0, 1}));
}

TEST_F(WiredScan, TransportThatCannotOpenFindsNoAnalyzer) {
    startConverter(threeMeters());
    ASSERT_TRUE(start({}, "192.168.2"));
    waitForEnd();
    EXPECT_EQ(m_worker->result(), 2);
    EXPECT_NE(m_worker->transportError().find("not an IPv4 address"), std::string::npos);
    EXPECT_TRUE(requests().empty());

    ASSERT_TRUE(m_worker->Start_Scan(saPrimaryAddress, shSerial, "/dev/ttyUSB0", 2400, 1, false, false, 3, false, 0,
                                     false, -1, nullptr));
    waitForEnd();
    EXPECT_EQ(m_worker->result(), 2);
    EXPECT_NE(m_worker->transportError().find("serial"), std::string::npos);
}

TEST_F(WiredScan, CloseAbortsAndTheRunStillLeavesAnalyzerMode) {
    ConverterFaults slow;
    slow.replyDelay = std::chrono::milliseconds(5);
    startConverter(threeMeters(), slow);
    std::promise<void> atThree;
    m_hook = [&atThree](const Progress& p) {
        if (p.op == 2 && p.value == 3) atThree.set_value();
    };
    ASSERT_TRUE(start({}));
    ASSERT_EQ(atThree.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    m_worker->Close_Scan(std::chrono::milliseconds(100));  // the window closes while the scan runs
    waitForEnd();                                          // the run ends although the run event is reset
    EXPECT_EQ(m_worker->result(), 1);
    EXPECT_TRUE(readOutCFields(250).empty());
    expectLeftAnalyzerMode();
    const auto p = progress();
    ASSERT_FALSE(p.empty());
    EXPECT_NE(p.back(), (Progress{3, 0, 0, 1}));
    EXPECT_EQ(m_worker->slaveList().size(), 1u);
}

TEST_F(WiredScan, EndingTheWorkerMidScanLeavesAnalyzerMode) {
    ConverterFaults slow;
    slow.replyDelay = std::chrono::milliseconds(5);
    startConverter(threeMeters(), slow);
    ASSERT_TRUE(start({}));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    m_worker.reset();  // the application ends while a scan runs
    EXPECT_FALSE(m_converter->analyzerMode());
    EXPECT_EQ(requests().back(), text(analyzer::kDisable));
}

TEST_F(WiredScan, RunEventResetIdlesTheWorkerAndAStartStillRuns) {
    startConverter(threeMeters());
    m_worker->setRunEvent(false);
    scan();
    EXPECT_EQ(m_worker->slaveList().size(), 3u);
}

}  // namespace
