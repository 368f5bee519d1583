// cardenor-cli scan, run as a user would against the converter simulator on 127.0.0.1: output,
// progress, Ctrl-C and exit codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "CliProcessFixture.h"
#include "ScanTestSupport.h"
#include "common/HexText.h"
#include "converter-sim/ConverterSim.h"
#include "converter-sim/SimLineFile.h"
#include "scan/AnalyzerCommands.h"

namespace {

namespace fs = std::filesystem;
using cardenor::scan::test::CliProcessFixture;
using cardenor::scan::test::CliRun;
using cardenor::scan::test::readText;
using namespace cardenor::sim;
using Bytes = std::vector<std::uint8_t>;
using cardenor::hexText;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

class CliScan : public CliProcessFixture {
protected:
    void SetUp() override {
        makeWorkDir("cardenor-cli-scan-");
        // The simulated line answers at once: the protocol's waits are shortened.
        ::setenv("CARDENOR_SCAN_FAST_TIMING", "1", 1);
    }

    void startDemoLine(ConverterFaults faults = {}) {
        auto parse = loadSimLine(fs::path(CARDENOR_SOURCE_DIR) / "data" / "sim" / "demo-line.json");
        ASSERT_TRUE(parse.line) << parse.error;
        m_line = *parse.line;
        m_converter = std::make_unique<ConverterSim>(m_line);
        m_converter->setFaults(faults);
        ASSERT_EQ(m_converter->start("127.0.0.1", 0), "");
    }

    std::vector<std::string> scanArgs(std::vector<std::string> extra) const {
        std::vector<std::string> args{"scan", "--ip", "127.0.0.1", "--port", std::to_string(m_converter->port())};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // The record lines `cardenor-cli decode` prints for these telegrams, without their numbers.
    std::vector<std::string> decodedRecords(const std::vector<Bytes>& telegrams) {
        std::vector<std::string> records;
        for (const Bytes& telegram : telegrams) {
            const CliRun r = run({"decode", hexText(telegram)});
            EXPECT_EQ(r.exitCode, 0) << r.err;
            for (const std::string& line : lines(r.out)) {
                if (line.rfind("  #", 0) == 0) records.push_back(line.substr(line.find(' ', 3)));
            }
        }
        return records;
    }

    static std::vector<Bytes> readTelegrams(const SimMeter& meter, std::size_t cutAfter) {
        std::vector<Bytes> read;
        for (std::size_t i = 0; i < std::min(cutAfter, meter.telegrams.size()); ++i) read.push_back(meter.telegrams[i]);
        return read;
    }

    SimLine m_line;
    std::unique_ptr<ConverterSim> m_converter;
};

TEST_F(CliScan, DemoLineByPrimaryAddressPrintsEveryMeterAndRecord) {
    startDemoLine();
    const CliRun r = run(scanArgs({}));
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // One block per meter that answers, in address order, with the records as decode prints them.
    std::vector<const SimMeter*> answering;
    for (const SimMeter& meter : m_line.meters) {
        if (meter.answers == MeterAnswers::All) answering.push_back(&meter);
    }
    std::sort(answering.begin(), answering.end(), [](auto* a, auto* b) { return a->primary < b->primary; });
    const auto out = lines(r.out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], std::to_string(answering.size()) + " meter(s) found");

    std::vector<std::string> expected;
    std::vector<std::string> printed;
    std::size_t meterIndex = 0;
    for (const std::string& line : out) {
        if (line.rfind("Meter ", 0) == 0) {
            ASSERT_LT(meterIndex, answering.size());
            for (const std::string& record : decodedRecords(readTelegrams(*answering[meterIndex], 3))) {
                expected.push_back(record);
            }
            ++meterIndex;
        } else if (line.rfind("  Secondary address: ", 0) == 0) {
            EXPECT_EQ(line.substr(21), identificationText(*answering[meterIndex - 1]));
        } else if (line.rfind("  Primary address:   ", 0) == 0) {
            EXPECT_EQ(line.substr(21), std::to_string(answering[meterIndex - 1]->primary));
        } else if (line.rfind("  #", 0) == 0) {
            printed.push_back(line.substr(line.find(' ', 3)));
        }
    }
    EXPECT_EQ(meterIndex, answering.size());
    EXPECT_EQ(printed, expected);
    EXPECT_NE(r.out.find("  Telegrams:         3 (the meter announces more; read up to --cut-after 3)\n"),
              std::string::npos);

    // A progress line per address on stderr.
    const auto err = lines(r.err);
    ASSERT_EQ(err.size(), 1u + 251u + 1u) << r.err;
    EXPECT_EQ(err[1], "ID = 0 [NOT FOUND]");
    EXPECT_EQ(err[2], "ID = 1");
    EXPECT_EQ(err[4], "ID = 3 [NOT FOUND]");  // the meter that never answers
    EXPECT_EQ(err[251], "ID = 250 [NOT FOUND]");
    EXPECT_FALSE(m_converter->analyzerMode());
}

TEST_F(CliScan, DemoLineBySecondaryAddressAsJson) {
    startDemoLine();
    const CliRun r = run(scanArgs({"--secondary", "--json", "--cut-after", "2"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto meters = nlohmann::json::parse(r.out);
    ASSERT_TRUE(meters.is_array());

    // The search finds the meters in the order of their identification numbers.
    std::vector<const SimMeter*> answering;
    for (const SimMeter& meter : m_line.meters) {
        if (meter.answers == MeterAnswers::All) answering.push_back(&meter);
    }
    std::sort(answering.begin(), answering.end(),
              [](auto* a, auto* b) { return identificationText(*a) < identificationText(*b); });
    ASSERT_EQ(meters.size(), answering.size());
    for (std::size_t i = 0; i < meters.size(); ++i) {
        const SimMeter& meter = *answering[i];
        SCOPED_TRACE(meter.name);
        EXPECT_EQ(meters[i]["header"]["Secondary_Addresss"], identificationText(meter));
        EXPECT_EQ(meters[i]["header"]["Primary_Addresss"], meter.primary);
        // The records of all its telegrams in order, as decode --json gives them.
        nlohmann::json records = nlohmann::json::array();
        for (const Bytes& telegram : readTelegrams(meter, 2)) {
            const CliRun d = run({"decode", "--json", hexText(telegram)});
            const auto decoded = nlohmann::json::parse(d.out);
            for (const auto& record : decoded["records"]) records.push_back(record);
        }
        EXPECT_EQ(meters[i]["records"], records);
        EXPECT_EQ(meters[i]["telegrams"], std::min<std::size_t>(2, meter.telegrams.size()));
        EXPECT_EQ(meters[i]["moreAnnounced"], meter.telegrams.size() > 2);
        EXPECT_EQ(meters[i]["cutShort"], false);
    }
    EXPECT_NE(r.err.find("Start Scan By Secondary Address\n"), std::string::npos);
    EXPECT_NE(r.err.find("select 3FFFFFFF: collision\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Finish Scan By Secondary Address\n"), std::string::npos);
}

TEST_F(CliScan, EmptyJsonArrayWhenNoMeterAnswers) {
    SimLine empty;
    m_converter = std::make_unique<ConverterSim>(empty);
    ASSERT_EQ(m_converter->start("127.0.0.1", 0), "");
    const CliRun r = run(scanArgs({"--secondary", "--json"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "[]\n");
}

TEST_F(CliScan, SecondarySearchTellsWhatItPassedOver) {
    const Bytes tecson = cardenor::scan::test::corpusFrame("wired", "tecson");
    SimMeter mute = makeSimMeter("mute", -1, "55555555", {tecson});
    mute.answers = MeterAnswers::AckOnly;
    mute.noAnswer = NoAnswerReport::Nothing;
    SimLine line;
    line.meters = {mute, makeSimMeter("twin a", 1, "12345678", {tecson}),
                   makeSimMeter("twin b", 2, "12345678", {tecson}), makeSimMeter("single", 3, "70000001", {tecson})};
    m_converter = std::make_unique<ConverterSim>(line);
    ASSERT_EQ(m_converter->start("127.0.0.1", 0), "");
    const CliRun r = run(scanArgs({"--secondary"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(lines(r.out).at(0), "1 meter(s) found");
    EXPECT_NE(r.err.find("Warning: the meter selected by 5FFFFFFF acknowledged but sent no valid telegram; it is "
                         "not listed\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Warning: several meters share the identification 12345678; they answer together and "
                         "cannot be read by secondary address\n"),
              std::string::npos)
        << r.err;
}

// The converter unplugged after a few frames: the meters read before are printed, stderr says what
// last got an answer, and the exit status is 4, as for a converter that never answered.
TEST_F(CliScan, ConverterUnpluggedMidScanExitsFourWithTheMetersFound) {
    ConverterFaults unplugged;
    unplugged.unpluggedAfter = 4;  // the broadcast, then addresses 0, 1 (the Tecson) and 2 (the Minol)
    startDemoLine(unplugged);
    const CliRun r = run(scanArgs({}));
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_EQ(lines(r.out).at(0), "2 meter(s) found") << r.out;
    EXPECT_NE(r.err.find("The converter stopped answering: 5 requests in a row got no answer at all, not even "
                         "\"NO_SLAVE\". The last answer was to address 2. The scan ended; meters found and kept: 2\n"),
              std::string::npos)
        << r.err;
}

TEST_F(CliScan, ConverterThatDoesNotAnswerExitsFour) {
    ConverterFaults mute;
    mute.mute = true;
    startDemoLine(mute);
    const CliRun r = run(scanArgs({}));
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(r.err, "Error! Device Analyzer not found\n");
    EXPECT_EQ(r.out, "");
}

TEST_F(CliScan, BadArgumentsExitTwoNamingTheArgument) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"scan"}, "--ip is required"},
        {{"scan", "--ip"}, "--ip needs a value"},
        {{"scan", "--ip", "192.168.2"}, "--ip must be an IPv4 address"},
        {{"scan", "--ip", "127.0.0.1", "--port", "0"}, "--port must be a number 1..65535, not '0'"},
        {{"scan", "--ip", "127.0.0.1", "--port", "70000"}, "--port must be"},
        {{"scan", "--ip", "127.0.0.1", "--baud", "1234"}, "--baud must be one of 300, 600"},
        {{"scan", "--ip", "127.0.0.1", "--parity", "mark"}, "--parity must be none, even or odd, not 'mark'"},
        {{"scan", "--ip", "127.0.0.1", "--cut-after", "-1"}, "--cut-after must be a number"},
        {{"scan", "--ip", "127.0.0.1", "--fixed-c", "6x"}, "--fixed-c must be 5x or 7x, not '6x'"},
        {{"scan", "--ip", "127.0.0.1", "--app-reset", "256"}, "--app-reset: the reset byte must be a number 0..255"},
        {{"scan", "--ip", "127.0.0.1", "--colour"}, "unknown option '--colour'"},
        {{"scan", "--ip", "127.0.0.1", "extra"}, "unexpected argument 'extra'"},
    };
    for (const Case& c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(CliScan, OptionsReachTheWire) {
    startDemoLine();
    const CliRun r = run(scanArgs(
        {"--baud", "9600", "--parity", "odd", "--app-reset", "--fixed-c", "7x", "--cut-after", "1", "--secondary"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto wire = m_converter->requests();
    ASSERT_GE(wire.size(), 4u);
    EXPECT_EQ(Bytes(wire[1].begin() + 11, wire[1].end()), (Bytes{0x00, 0x00, 0x25, 0x80, 0x2C, 0x01}));
    EXPECT_EQ(wire[2], (Bytes{0x68, 0x03, 0x03, 0x68, 0x73, 0xFF, 0x50, 0xC2, 0x16}));  // reset, no byte
    for (const Bytes& f : wire) {
        if (f.size() == 5 && f[2] == 253) {
            EXPECT_EQ(f[1], 0x7B);
        }
    }
    // The Elvaco announces more telegrams than the one asked for.
    EXPECT_NE(r.out.find("  Telegrams:         1 (the meter announces more; read up to --cut-after 1)\n"),
              std::string::npos)
        << r.out;
}

TEST_F(CliScan, CtrlCStopsCleanlyAndPrintsWhatWasFound) {
    ConverterFaults slow;
    slow.replyDelay = std::chrono::milliseconds(10);  // about 20 ms per address
    startDemoLine(slow);
    spawn(scanArgs({}));
    // Interrupt once address 6 is asked for: meters 1, 2 and 5 are read by then.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto asked = [&](std::uint8_t address) {
        for (const Bytes& f : m_converter->requests()) {
            if (f.size() == 5 && (f[1] & 0xCF) == 0x4B && f[2] == address) return true;
        }
        return false;
    };
    while (!asked(6) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(m_pid, SIGINT);
    const CliRun r = wait();
    EXPECT_EQ(r.exitCode, 130) << r.err;
    EXPECT_EQ(lines(r.out).at(0), "3 meter(s) found");
    EXPECT_NE(r.err.find("Stopping after the current device"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Scan interrupted"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("were not scanned"), std::string::npos) << r.err;
    EXPECT_FALSE(asked(11)) << "the scan went on";
    EXPECT_EQ(m_converter->requests().back(),
              Bytes(cardenor::scan::analyzer::kDisable.begin(), cardenor::scan::analyzer::kDisable.end()));
    EXPECT_FALSE(m_converter->analyzerMode());
}

}  // namespace
