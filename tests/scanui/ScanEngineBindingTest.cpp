// The scan window's calls bound to a real worker against the converter simulator on 127.0.0.1:
// what the window does, from the controlling thread, with the progress arriving on the worker's
// thread. Runs under ThreadSanitizer with the other engine tests.
#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "converter-sim/ConverterSim.h"
#include "converter-sim/SimLineFile.h"
#include "network/NetworkDocument.h"
#include "network/RegisterMap.h"
#include "scan/ScanNetworkTestSupport.h"
#include "scanui/ScanEngineBinding.h"

namespace {

using namespace cardenor;

class ScanEngineBinding : public ::testing::Test {
protected:
    void SetUp() override {
        auto line =
            sim::loadSimLine(std::filesystem::path(CARDENOR_TEST_DATA_DIR) / "scanui" / "wireless-window-line.json");
        ASSERT_TRUE(line.line) << line.error;
        line.line->radioRate = 100;  // telegrams per second while the radio receives
        m_converter = std::make_unique<sim::ConverterSim>(*line.line);
        ASSERT_EQ(m_converter->start("127.0.0.1", 0), "");
        scanui::ScanEngineSetup setup;
        setup.transport.converterPort = m_converter->port();
        setup.timing.busyTick = setup.timing.idleTick = std::chrono::milliseconds(1);
        setup.timing.primarySleep = setup.timing.secondarySleep = std::chrono::milliseconds(0);
        setup.timing.commandTimeout = 300;
        setup.wirelessLocalPort = 0;  // the simulator holds the wireless port of this host
        m_calls = scanui::bindScanEngine(7, setup);
        m_calls.open();
    }
    void TearDown() override {
        m_calls = {};  // the worker ends before the converter
        m_converter.reset();
    }

    // The window's save options for model 7 (scan device code 14), into a file of this test.
    static scan::TSaveConfXML saveOptions(const std::string& tag) {
        scan::TSaveConfXML data = scan::test::newDocument(14);
        data.File_Name =
            std::filesystem::temp_directory_path() / ("cardenor-binding-" + tag + std::to_string(::getpid()));
        return data;
    }

    scanui::WiredScanRequest request(scanui::ScanByChoice by) {
        scanui::WiredScanRequest r;
        r.ScanT = by;
        r.IP_COM = "127.0.0.1";
        r.Proc_Slave_List = [this](int op, int value, int found, int) {
            std::lock_guard lock(m_mutex);
            if (op == 2 && found == 1) m_found.push_back(value);
        };
        return r;
    }
    void waitForEnd() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (m_calls.inScan() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(m_calls.inScan());
    }

    std::unique_ptr<sim::ConverterSim> m_converter;
    scanui::ScanEngineCalls m_calls;
    std::mutex m_mutex;
    std::vector<int> m_found;
};

TEST_F(ScanEngineBinding, PrimaryScanThenSaveRefusedSecondStartAndClear) {
    ASSERT_TRUE(m_calls.startWired(request(scanui::ScanByChoice::PrimaryAddress)));
    EXPECT_FALSE(m_calls.startWired(request(scanui::ScanByChoice::PrimaryAddress)));  // one run at a time
    EXPECT_TRUE(m_calls.slaves().empty());  // never read while the worker writes it
    waitForEnd();
    EXPECT_EQ(m_calls.result(), 1);
    // Taken at once after the flag fell: the binding waits for the run's last step.
    const auto meters = m_calls.slaves();
    ASSERT_EQ(meters.size(), 5u);
    std::vector<int> primaries;
    for (const auto& m : meters) primaries.push_back(m.Primary_Addresss);
    EXPECT_EQ(primaries, (std::vector<int>{1, 2, 5, 11, 120}));
    {
        std::lock_guard lock(m_mutex);
        EXPECT_EQ(m_found, primaries);
    }
    EXPECT_FALSE(m_converter->analyzerMode());

    scan::TSaveConfXML data = saveOptions("");
    const auto file = data.File_Name;
    const auto saved = m_calls.saveWired(data, false, meters);
    EXPECT_TRUE(saved.saved);
    EXPECT_EQ(saved.error, "");
    const auto written = ReadNetworkDocument(file, 7).nodes;
    EXPECT_EQ(written.size(), 5u);
    // What was written reaches the window: the meters, the variables and the registers given.
    std::size_t variables = 0;
    for (const auto& n : written) variables += n.Var_List.size();
    EXPECT_EQ(saved.meters, 5);
    EXPECT_EQ(static_cast<std::size_t>(saved.variables), variables);
    EXPECT_EQ(saved.firstRegister, 1);
    EXPECT_GE(saved.lastRegister, highestRegisterUsed(written, 7));
    std::filesystem::remove(file);
    // Adding to a document that cannot be read says why and writes nothing.
    data.Append = 1;
    data.File_Name = file.string() + "-missing/M_Bus.xml";
    const auto failed = m_calls.saveWired(data, false, meters);
    EXPECT_FALSE(failed.saved);
    EXPECT_NE(failed.error, "");
    EXPECT_FALSE(m_calls.saveWired(data, false, {}).saved);

    m_calls.clearSlaves();
    EXPECT_TRUE(m_calls.slaves().empty());
}

TEST_F(ScanEngineBinding, AbortAndCloseLeaveAnalyzerMode) {
    ASSERT_TRUE(m_calls.startWired(request(scanui::ScanByChoice::SecondaryAddress)));
    m_calls.abort();
    m_calls.close();
    waitForEnd();
    EXPECT_FALSE(m_converter->analyzerMode());
}

struct Heard {
    int index;
    scan::TSlave_wMBus meter;
};

// Wireless reception through the bound calls: the progress arrives on the listener thread, the
// key goes in from this thread under the index the progress reported.
class ScanEngineWireless : public ScanEngineBinding {
protected:
    scanui::WirelessScanRequest request() {
        scanui::WirelessScanRequest r;
        r.IP_COM = "127.0.0.1";
        r.Port = m_converter->port();
        r.wMBus_Mode = 5;
        r.wMBus_Radio_Channel = 3;
        r.Proc_Wireless = [this](int index, const scan::TSlave_wMBus& meter) {
            std::lock_guard lock(m_mutex);
            m_heard.push_back({index, meter});
        };
        return r;
    }
    // The first report from now on of the meter with this application-layer address that
    // satisfies `wanted`.
    template <class Wanted>
    std::optional<Heard> waitForReport(std::uint32_t address, Wanted wanted) {
        std::size_t from;
        {
            std::lock_guard lock(m_mutex);
            from = m_heard.size();
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard lock(m_mutex);
                for (; from < m_heard.size(); ++from)
                    if (m_heard[from].meter.ALA_Address == address && wanted(m_heard[from].meter)) return m_heard[from];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return std::nullopt;
    }
    static bool any(const scan::TSlave_wMBus&) { return true; }

    std::vector<Heard> m_heard;
};

constexpr std::uint32_t kWaterMeter = 0x00123456;
constexpr std::uint32_t kGasMeter = 0x12345678;  // AES-128 mode 5
const std::array<std::uint8_t, 16> kGasKey = {0x4B, 0x1D, 0x0A, 0x5E, 0x2F, 0x3C, 0x6D, 0x7E,
                                              0x8F, 0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6};

TEST_F(ScanEngineWireless, ReceivesTakesTheKeyUnderTheReportedIndexAndStops) {
    EXPECT_FALSE(m_calls.insertKey(0, kGasKey));  // no reception: nothing to install it in
    ASSERT_TRUE(m_calls.startWireless(request()));
    EXPECT_FALSE(m_calls.startWireless(request()));  // one run at a time
    const auto water = waitForReport(kWaterMeter, any);
    ASSERT_TRUE(water);
    EXPECT_FALSE(water->meter.Cripted);
    EXPECT_FALSE(water->meter.List_Var.empty());
    const auto gas = waitForReport(kGasMeter, any);
    ASSERT_TRUE(gas);
    EXPECT_TRUE(gas->meter.Cripted);
    EXPECT_TRUE(gas->meter.List_Var.empty());
    EXPECT_NE(gas->index, water->index);
    EXPECT_TRUE(m_converter->configurationMode());

    // A wrong key is installed but reads nothing; the right one, under the same index, does.
    auto wrong = kGasKey;
    wrong[15] ^= 0x01;
    ASSERT_TRUE(m_calls.insertKey(gas->index, wrong));
    const auto stillLocked = waitForReport(kGasMeter, [](const scan::TSlave_wMBus& m) { return m.Enable_Key; });
    ASSERT_TRUE(stillLocked);
    EXPECT_TRUE(stillLocked->meter.Cripted);
    EXPECT_TRUE(stillLocked->meter.List_Var.empty());
    const auto keyed = [&] { return m_calls.insertKey(gas->index, kGasKey); };
    // The module is programmed for the wrong key first: the next key waits for reception again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!keyed() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto open = waitForReport(kGasMeter, [](const scan::TSlave_wMBus& m) { return !m.Cripted; });
    ASSERT_TRUE(open);
    EXPECT_EQ(open->index, gas->index);
    EXPECT_FALSE(open->meter.List_Var.empty());

    m_calls.stop();
    waitForEnd();
    EXPECT_EQ(m_calls.result(), 1);
    EXPECT_FALSE(m_converter->configurationMode());
    EXPECT_FALSE(m_calls.insertKey(gas->index, kGasKey));

    // Emptied, the list forgets the meters and their keys: the gas meter is locked again.
    m_calls.clearWirelessSlaves();
    {
        std::lock_guard lock(m_mutex);
        m_heard.clear();
    }
    ASSERT_TRUE(m_calls.startWireless(request()));
    const auto again = waitForReport(kGasMeter, any);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->meter.Cripted);
    EXPECT_FALSE(again->meter.Enable_Key);
    m_calls.abort();
    waitForEnd();
    EXPECT_FALSE(m_converter->configurationMode());
}

TEST_F(ScanEngineWireless, SavedNetworkSaysWhichNodesHaveNoVariables) {
    ASSERT_TRUE(m_calls.startWireless(request()));
    const auto water = waitForReport(kWaterMeter, any);
    const auto gas = waitForReport(kGasMeter, any);
    ASSERT_TRUE(water && gas);
    m_calls.stop();
    waitForEnd();

    scan::TSaveConfXML data = saveOptions("w-");
    const auto file = data.File_Name;
    const auto both = m_calls.saveWireless(data, false, {water->meter, gas->meter});
    EXPECT_TRUE(both.saved);
    EXPECT_EQ(both.notice, "1 node(s) saved without variables: no readable record (an encrypted meter needs its key).");
    const auto readable = m_calls.saveWireless(data, false, {water->meter});
    EXPECT_TRUE(readable.saved);
    EXPECT_EQ(readable.notice, "");
    std::filesystem::remove(file);
}

TEST_F(ScanEngineBinding, SavedNetworkSaysCutAfterWasLimited) {
    ASSERT_TRUE(m_calls.startWired(request(scanui::ScanByChoice::PrimaryAddress)));
    waitForEnd();
    const auto meters = m_calls.slaves();
    ASSERT_FALSE(meters.empty());
    scan::TSaveConfXML data = saveOptions("c-");
    data.Cut_After = 300;
    const auto file = data.File_Name;
    const auto saved = m_calls.saveWired(data, false, meters);
    EXPECT_TRUE(saved.saved);
    EXPECT_EQ(saved.notice, "Cut After limited to 250 telegrams per meter, the most a node reads.");
    data.Cut_After = 250;
    EXPECT_EQ(m_calls.saveWired(data, false, meters).notice, "");
    std::filesystem::remove(file);
}

TEST(ScanEngineBindingSetting, WirelessLocalPortIsANumberOrNothing) {
    EXPECT_EQ(scanui::wirelessLocalPortSetting(nullptr), std::nullopt);
    EXPECT_EQ(scanui::wirelessLocalPortSetting(""), std::nullopt);
    EXPECT_EQ(scanui::wirelessLocalPortSetting("0"), std::optional<std::uint16_t>(0));
    EXPECT_EQ(scanui::wirelessLocalPortSetting("10001"), std::optional<std::uint16_t>(10001));
    EXPECT_EQ(scanui::wirelessLocalPortSetting("65535"), std::optional<std::uint16_t>(65535));
    for (const char* bad : {"65536", "-1", "10 ", "abc", "99999999999999999999", "0x10"})
        EXPECT_EQ(scanui::wirelessLocalPortSetting(bad), std::nullopt) << bad;
}

TEST(ScanEngineBindingLife, DroppingTheCallsMidScanEndsTheWorkerCleanly) {
    const auto line = sim::parseSimLine(R"({"meters": []})");
    ASSERT_TRUE(line.line);
    sim::ConverterSim converter(*line.line);
    ASSERT_EQ(converter.start("127.0.0.1", 0), "");
    scanui::ScanEngineSetup setup;
    setup.transport.converterPort = converter.port();
    setup.timing.primarySleep = std::chrono::milliseconds(20);
    auto calls = scanui::bindScanEngine(7, setup);
    calls.open();
    scanui::WiredScanRequest r;
    r.IP_COM = "127.0.0.1";
    ASSERT_TRUE(calls.startWired(r));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (converter.requests().size() < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(converter.analyzerMode());
    calls = {};  // the window is destroyed mid-scan
    EXPECT_FALSE(converter.analyzerMode());
    const auto last = converter.requests().back();
    EXPECT_EQ(std::string(last.begin(), last.end()), "Tarvix_Disable_Analyzer_Mode");
}

}  // namespace
