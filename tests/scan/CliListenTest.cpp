// cardenor-cli listen, run as a user would against the converter simulator's radio on 127.0.0.1:
// telegrams as text and JSON, keys installed in the module, Ctrl-C, and exit codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "CliProcessFixture.h"
#include "ScanTestSupport.h"
#include "converter-sim/ConverterSim.h"
#include "converter-sim/SimLineFile.h"
#include "scan/RadioModuleCommands.h"

namespace {

namespace fs = std::filesystem;
using cardenor::scan::test::CliProcessFixture;
using cardenor::scan::test::CliRun;
using cardenor::scan::test::readText;
using namespace cardenor::sim;
namespace scan = cardenor::scan;
using Bytes = std::vector<std::uint8_t>;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

constexpr const char* kHeatKey = "SIM:22222222=4B1D0A5E2F3C6D7E8F90A1B2C3D4E5F6";
constexpr const char* kGasKey = "SIM:33333333=F0E1D2C3B4A5968778695A4B3C2D1E0F";

class CliListen : public CliProcessFixture {
protected:
    void SetUp() override {
        makeWorkDir("cardenor-cli-listen-");
        ::setenv("CARDENOR_SCAN_FAST_TIMING", "1", 1);
    }

    // The demo file's radio meters, sent faster than a user would want to read them.
    void startDemoRadio(RadioModuleSim::Module module = RadioModuleSim::Module::Telit, ConverterFaults faults = {}) {
        auto parse = loadSimLine(fs::path(CARDENOR_SOURCE_DIR) / "data" / "sim" / "demo-line.json");
        ASSERT_TRUE(parse.line) << parse.error;
        SimLine line = *parse.line;
        ASSERT_EQ(line.radioMeters.size(), 3u);
        line.radioModule = module;
        line.radioRate = 40;
        m_converter = std::make_unique<ConverterSim>(line);
        m_converter->setFaults(faults);
        ASSERT_EQ(m_converter->start("127.0.0.1", 0), "");
    }

    std::vector<std::string> listenArgs(std::vector<std::string> extra) const {
        std::vector<std::string> args{
            "listen", "--ip", "127.0.0.1", "--port", std::to_string(m_converter->port()), "--local-port", "0",
            "--mode", "T",    "--channel", "2"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // The JSON lines of the output, by meter identification (the last line of each meter).
    std::map<std::int64_t, nlohmann::json> lastByMeter(const std::string& out) {
        std::map<std::int64_t, nlohmann::json> meters;
        for (const std::string& line : lines(out)) {
            const auto object = nlohmann::json::parse(line);
            meters[object.at("ALA_Address").get<std::int64_t>()] = object;
        }
        return meters;
    }

    std::size_t requestsEqual(std::string_view text) const {
        std::size_t n = 0;
        for (const Bytes& r : m_converter->requests()) n += r == Bytes(text.begin(), text.end());
        return n;
    }

    std::unique_ptr<ConverterSim> m_converter;
};

// The value of the first record that is not an idle-filler placeholder.
std::string firstRealValue(const nlohmann::json& meter) {
    for (const auto& record : meter.at("records")) {
        if (record.at("Real_Wireless_Var").get<bool>()) return record.at("ValueStr").get<std::string>();
    }
    return "(no record)";
}

constexpr std::int64_t kWater = 0x11111111, kHeat = 0x22222222, kGas = 0x33333333;

TEST_F(CliListen, JsonLinesWithKeysInstalledInTheTelitModule) {
    startDemoRadio();
    const CliRun r = run(listenArgs({"--key", kHeatKey, "--key", kGasKey, "--count", "9", "--json"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(lines(r.out).size(), 9u);
    const auto meters = lastByMeter(r.out);
    ASSERT_EQ(meters.size(), 3u) << r.out;
    for (const std::int64_t id : {kWater, kHeat, kGas}) {
        const auto& m = meters.at(id);
        EXPECT_FALSE(m.at("Cripted").get<bool>()) << m.dump();
        EXPECT_FALSE(m.contains("reason")) << m.dump();
        EXPECT_EQ(m.at("ALA_Manu_str"), "SIM");
        EXPECT_EQ(m.at("RSSI").get<int>(), id == kWater ? -82 : id == kHeat ? -98 : -114);
    }
    // The heat meter's energy (VIF 06: kWh) and the gas meter's volume, from the demo file's records.
    EXPECT_EQ(firstRealValue(meters.at(kHeat)), "2850427000");
    EXPECT_EQ(firstRealValue(meters.at(kGas)), "28504.27");
    // Both keys went into the module, and configuration mode was left.
    EXPECT_EQ(requestsEqual("ATS460=5\r"), 2u);
    EXPECT_EQ(requestsEqual("ATS470=75\r"), 1u);   // the heat meter's first key byte, 4B
    EXPECT_EQ(requestsEqual("ATS470=240\r"), 1u);  // the gas meter's, F0
    EXPECT_FALSE(m_converter->configurationMode());
    EXPECT_EQ(m_converter->requests().back(),
              Bytes(scan::radio::kDisableConfiguration.begin(), scan::radio::kDisableConfiguration.end()));
}

TEST_F(CliListen, WithoutOrWithAWrongKeyEncryptedMetersShowNoValues) {
    startDemoRadio();
    const CliRun r =
        run(listenArgs({"--key", "SIM:33333333=00112233445566778899AABBCCDDEEFF", "--count", "6", "--json"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto meters = lastByMeter(r.out);
    ASSERT_EQ(meters.size(), 3u);
    EXPECT_FALSE(meters.at(kWater).at("Cripted").get<bool>());
    for (const auto& [id, reason] : {std::pair{kHeat, "no key"}, std::pair{kGas, "wrong key"}}) {
        EXPECT_TRUE(meters.at(id).at("Cripted").get<bool>());
        EXPECT_TRUE(meters.at(id).at("records").empty());
        EXPECT_EQ(meters.at(id).at("reason"), reason);
    }
}

TEST_F(CliListen, RadioCraftsModuleAsText) {
    startDemoRadio(RadioModuleSim::Module::RadioCrafts);
    const CliRun r = run(listenArgs({"--key", kHeatKey, "--count", "4"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("SIM 22222222, version 02, device type 04 (heat), RSSI"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Energy Wh = 2850427000"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("RadioCrafts"), std::string::npos) << r.err;
    EXPECT_TRUE(m_converter->radio().radioCraftsTable()[1].active);
    EXPECT_FALSE(m_converter->configurationMode());
}

TEST_F(CliListen, CtrlCLeavesConfigurationMode) {
    startDemoRadio();
    spawn(listenArgs({}));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_converter->radioTelegramsSent() < 3 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(m_converter->radioTelegramsSent(), 3u);
    ::kill(m_pid, SIGINT);
    const CliRun r = wait();
    EXPECT_EQ(r.exitCode, 130) << r.err;
    EXPECT_FALSE(m_converter->configurationMode());
    EXPECT_NE(r.err.find("configuration mode left"), std::string::npos) << r.err;
}

TEST_F(CliListen, SecondsEndTheReception) {
    startDemoRadio();
    const auto started = std::chrono::steady_clock::now();
    const CliRun r = run(listenArgs({"--seconds", "1"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_FALSE(lines(r.out).empty());
    EXPECT_FALSE(m_converter->configurationMode());
}

TEST_F(CliListen, ConverterWithoutRadioModuleExits4) {
    ConverterFaults faults;
    faults.radioTypeAnswer = "\n\rNONE\n\r";
    startDemoRadio(RadioModuleSim::Module::Telit, faults);
    const CliRun r = run(listenArgs({"--count", "1"}));
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_NE(r.err.find("Error! Device Analyzer not found"), std::string::npos) << r.err;
    EXPECT_FALSE(m_converter->configurationMode());
}

struct BadCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class CliListenArguments : public CliListen, public ::testing::WithParamInterface<BadCase> {};

TEST_P(CliListenArguments, AreRefusedNamingTheArgument) {
    const CliRun r = run(GetParam().args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("0011223344"), std::string::npos) << "a key is never repeated";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliListenArguments,
    ::testing::Values(
        BadCase{"NoIp", {"listen", "--port", "9", "--mode", "T", "--channel", "0"}, "--ip is required"},
        BadCase{"Mode", {"listen", "--ip", "127.0.0.1", "--port", "9", "--mode", "X", "--channel", "0"}, "--mode"},
        BadCase{
            "Channel", {"listen", "--ip", "127.0.0.1", "--port", "9", "--mode", "T", "--channel", "9"}, "--channel"},
        BadCase{"Port", {"listen", "--ip", "127.0.0.1", "--port", "70000", "--mode", "T", "--channel", "0"}, "--port"},
        BadCase{"Key",
                {"listen", "--ip", "127.0.0.1", "--port", "9", "--mode", "T", "--channel", "0", "--key",
                 "SIM:1234567=00112233445566778899AABBCCDDEEFF"},
                "--key"},
        BadCase{"SecondsAndCount",
                {"listen", "--ip", "127.0.0.1", "--port", "9", "--mode", "T", "--channel", "0", "--seconds", "1",
                 "--count", "1"},
                "--seconds and --count"},
        BadCase{"Unknown",
                {"listen", "--ip", "127.0.0.1", "--port", "9", "--mode", "T", "--channel", "0", "--fast"},
                "'--fast'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
