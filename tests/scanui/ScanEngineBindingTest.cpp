// The scan window's calls bound to a real worker against the converter simulator on 127.0.0.1:
// what the window does, from the controlling thread, with the progress arriving on the worker's
// thread. Runs under ThreadSanitizer with the other engine tests.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "converter-sim/ConverterSim.h"
#include "converter-sim/SimLineFile.h"
#include "network/NetworkDocument.h"
#include "scanui/ScanEngineBinding.h"

namespace {

using namespace cardenor;

class ScanEngineBinding : public ::testing::Test {
protected:
    void SetUp() override {
        const auto line = sim::loadSimLine(std::filesystem::path(CARDENOR_TEST_DATA_DIR) / ".." / ".." / "data" /
                                           "sim" / "demo-line.json");
        ASSERT_TRUE(line.line) << line.error;
        m_converter = std::make_unique<sim::ConverterSim>(*line.line);
        ASSERT_EQ(m_converter->start("127.0.0.1", 0), "");
        scanui::ScanEngineSetup setup;
        setup.transport.converterPort = m_converter->port();
        setup.timing.busyTick = setup.timing.idleTick = std::chrono::milliseconds(1);
        setup.timing.primarySleep = setup.timing.secondarySleep = std::chrono::milliseconds(0);
        setup.timing.commandTimeout = 300;
        m_calls = scanui::bindScanEngine(7, setup);
        m_calls.open();
    }
    void TearDown() override {
        m_calls = {};  // the worker ends before the converter
        m_converter.reset();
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

    const auto file = std::filesystem::temp_directory_path() / ("cardenor-binding-" + std::to_string(::getpid()));
    scan::TSaveConfXML data;
    data.XML_Code_Dev = 14;
    data.Mod_Start = 1;
    data.Cut_After = 3;
    data.File_Name = file;
    const auto saved = m_calls.saveWired(data, false, meters);
    EXPECT_TRUE(saved.saved);
    EXPECT_EQ(saved.error, "");
    EXPECT_EQ(ReadNetworkDocument(file, 7).nodes.size(), 5u);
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

TEST_F(ScanEngineBinding, WirelessIsRefusedUntilTheWorkerReceives) {
    scanui::WirelessScanRequest r;
    r.IP_COM = "127.0.0.1";
    EXPECT_FALSE(m_calls.startWireless(r));
    EXPECT_FALSE(m_calls.inScan());
    EXPECT_FALSE(m_calls.insertKey(0, {}));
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
