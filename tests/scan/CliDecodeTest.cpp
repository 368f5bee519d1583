// cardenor-cli decode, run as a user would: output, messages and exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ScanTestSupport.h"

namespace {

namespace fs = std::filesystem;
using cardenor::scan::test::readText;

struct CliRun {
    int exitCode;
    std::string out;
    std::string err;
};

class CliDecode : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("cardenor-cli-decode-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Arguments are single-quoted for the shell.
    CliRun run(const std::vector<std::string>& args) {
        std::string command = std::string("'") + CARDENOR_CLI + "' decode";
        for (const auto& arg : args) command += " '" + arg + "'";
        command += " >'" + (m_dir / "out").string() + "' 2>'" + (m_dir / "err").string() + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(m_dir / "out"), readText(m_dir / "err")};
    }

    fs::path writeFile(const std::string& name, const std::string& text) {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    fs::path m_dir;
};

const fs::path kCorpus = fs::path(CARDENOR_TEST_DATA_DIR) / "corpus" / "wired";
const char* const kHeader = "78 56 34 12 24 40 01 07 55 00 00 00";

TEST_F(CliDecode, JsonOfARealFrameMatchesTheHandDecode) {
    const CliRun r = run({"--json", "--file", (kCorpus / "tecson.hex").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, readText(fs::path(CARDENOR_TEST_DATA_DIR) / "scan" / "tecson.json"));
    EXPECT_EQ(r.err, "");
}

TEST_F(CliDecode, TextShowsHeaderAndOneLinePerRecord) {
    const CliRun r = run({"68 1F 1F 68 08 02 72 78 56 34 12 24 40 01 07 55 00 00 00 03 13 15 31 00 DA 02 3B 13 01 8B",
                          "60 04 37 18 02 18 16"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Secondary address: 12345678\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Manufacturer:      PAD (16420)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("#1 Volume m3 = 12.565 | storage 0 | tariff 0 | subunit 0 | Istantaneous value | "
                         "24 Bit Integer | DIF $03 DIFE - VIF $13 VIFE - | data 153100\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("#3 Energy Wh = 218370 | storage 0 | tariff 2 | subunit 1 |"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("#4"), std::string::npos) << r.out;
}

TEST_F(CliDecode, JsonEscapesStringsAndReportsMoreTelegrams) {
    // One record: a 3-character string '"', '\', 0x01 (sent last first), then DIF 1F.
    std::string hex;
    for (const auto byte : cardenor::scan::test::longFrame(kHeader, "0D FD 11 03 01 5C 22 1F", 5)) {
        hex += "0123456789ABCDEF"[byte >> 4];
        hex += "0123456789ABCDEF"[byte & 0x0F];
    }
    const CliRun r = run({"--json", hex});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(R"("Primary_Addresss": 5,)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"("last": false)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"("ValueStr": "\"\\\u0001")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"("Desc_Type_Data": "Customer")"), std::string::npos) << r.out;
}

struct BadCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* message;
};

class CliDecodeBad : public CliDecode, public ::testing::WithParamInterface<BadCase> {};

TEST_P(CliDecodeBad, ExplainsAndFails) {
    const CliRun r = run(GetParam().args);
    EXPECT_EQ(r.exitCode, GetParam().exitCode);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

const std::string kTecson =
    "68 1B 1B 68 08 00 72 12 34 56 78 A3 50 10 01 01 00 00 00 01 67 09 0A 14 60 45 92 10 14 88 13 ";

INSTANTIATE_TEST_SUITE_P(
    Inputs, CliDecodeBad,
    ::testing::Values(BadCase{"NotHex", {"68 1G"}, 1, "not a hexadecimal digit: 'G'"},
                      BadCase{"OddDigits", {"68 1"}, 1, "odd number of hexadecimal digits"},
                      BadCase{"Checksum", {kTecson + "19 16"}, 1, "checksum mismatch"},
                      BadCase{"StopByte", {kTecson + "18 17"}, 1, "the last byte is not the stop byte 16"},
                      BadCase{"Short", {"E5"}, 1, "too short"}, BadCase{"NoFrame", {}, 2, "usage"},
                      BadCase{"MissingFile", {"--file", "/nonexistent/frames.hex"}, 2, "cannot read"},
                      BadCase{"FileWithoutName", {"--file"}, 2, "--file needs a value"},
                      BadCase{"UnknownOption", {"--jsno", "68"}, 2, "unknown option '--jsno'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliDecode, FileDecodesEveryLineAndNamesTheBadOne) {
    std::string good = readText(kCorpus / "frame2.hex");
    good.erase(good.find_last_not_of(" \r\n") + 1);
    const fs::path file = writeFile("frames.hex", good + "\n\n" + kTecson + "19 16\n" + good + "\n");
    const CliRun r = run({"--file", file.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("frames.hex:3: not a valid M-Bus long frame: checksum mismatch"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Frame 1 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Frame 3 "), std::string::npos) << r.out;
}

}  // namespace
