// cardenor-cli decode, run as a user would: output, messages and exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ScanTestSupport.h"
#include "mbusprotocol/Aes128.h"
#include "mbusprotocol/WirelessSecurity.h"
#include "mbusprotocol/WirelessTelegramBuilder.h"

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
    CliRun run(const std::vector<std::string>& args) { return runCli("decode", args); }

    CliRun runCli(const std::string& commandName, const std::vector<std::string>& args) {
        std::string command = std::string("'") + CARDENOR_CLI + "' " + commandName;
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

using cardenor::scan::test::hexText;

const fs::path kCorpus = fs::path(CARDENOR_TEST_DATA_DIR) / "corpus" / "wired";
const fs::path kMalformed = fs::path(CARDENOR_TEST_DATA_DIR) / "corpus" / "wired-malformed";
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
    EXPECT_NE(r.out.find("#1 Volume m3 = 12.565 | storage 0 | tariff 0 | subunit 0 | Instantaneous value | "
                         "24 Bit Integer | DIF $03 DIFE - VIF $13 VIFE - | data 153100\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("#3 Energy Wh = 218370 (tariff 2, subunit 1) | storage 0 | tariff 2 | subunit 1 |"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("#4"), std::string::npos) << r.out;
}

TEST_F(CliDecode, JsonEscapesStringsAndReportsMoreTelegrams) {
    // One record: a 3-character string '"', '\', 0x01 (sent last first), then DIF 1F.
    const CliRun r = run({"--json", hexText(cardenor::scan::test::longFrame(kHeader, "0D FD 11 03 01 5C 22 1F", 5))});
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

// A telegram cut inside its third record (DIF 8B at byte 29 announces 3 data bytes, none follow):
// the records before it are shown, with where and why the decode stopped, a warning and status 3.
TEST_F(CliDecode, PartialDecodeWarnsAndExitsWithThree) {
    const std::string frame = (kMalformed / "error-premature_end_of_data1.hex").string();
    const CliRun text = run({"--file", frame});
    EXPECT_EQ(text.exitCode, 3);
    EXPECT_EQ(text.err, "cardenor-cli decode: " + frame +
                            ":1: warning: decoded only in part: record truncated at the end of the frame at byte 29\n");
    EXPECT_NE(text.out.find("  Records:           2 (ended by record truncated at the end of the frame at byte 29, "
                            "decoded only in part)\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("#2 Volume Flow m3/h = 0.113"), std::string::npos) << text.out;

    const CliRun json = run({"--json", "--file", frame});
    EXPECT_EQ(json.exitCode, 3);
    EXPECT_NE(json.out.find(R"("stop": "record truncated at the end of the frame", "stopOffset": 29})"),
              std::string::npos)
        << json.out;

    // A refused frame weighs more than a partial one.
    const fs::path file =
        writeFile("mixed.hex", readText(kMalformed / "error-premature_end_of_data1.hex") + "\n" + kTecson + "19 16\n");
    EXPECT_EQ(run({"--file", file.string()}).exitCode, 1);
}

TEST_F(CliDecode, CompleteDecodesCarryNoStop) {
    const CliRun r = run({"--json", "--file", (kCorpus / "frame2.hex").string()});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.find("\"stop\""), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

// Record 2 of this meter is a time point marked invalid; after DIF 0F come 4 manufacturer bytes.
TEST_F(CliDecode, InvalidValuesAndManufacturerData) {
    const std::string frame = (kCorpus / "REL-Relay-Padpuls2.hex").string();
    const CliRun json = run({"--json", "--file", frame});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(json.out.find(R"x("ValueStr": "Invalid (09/07/15 21:33)")x"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find(R"("nbyte": 4, "Value_Invalid": true})"), std::string::npos) << json.out;
    EXPECT_EQ(json.out.find("Value_Invalid", json.out.find("Value_Invalid") + 1), std::string::npos) << json.out;
    EXPECT_NE(json.out.find(R"("Medium": 3, "Manufacturer_Data": "C001010C"})"), std::string::npos) << json.out;

    const CliRun text = run({"--file", frame});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.out.find("#2 Time Point Date and Time (Type F) = Invalid (09/07/15 21:33) |"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("  Manufacturer data: C001010C\n"), std::string::npos) << text.out;
}

TEST_F(CliDecode, FixedDataStructureAndApplicationError) {
    const CliRun fixed = run({"--file", (kCorpus / "sen_pollusonic_2.hex").string()});
    EXPECT_EQ(fixed.exitCode, 0) << fixed.err;
    EXPECT_NE(fixed.out.find("  CI field:          73 (fixed data structure)\n"), std::string::npos) << fixed.out;
    EXPECT_NE(fixed.out.find("#1 Energy Wh = 6531000 | storage 0 | tariff 0 | subunit 0 | Instantaneous value | "
                             "8 Digit BCD | fixed structure unit $05 | data 31650000\n"),
              std::string::npos)
        << fixed.out;
    EXPECT_NE(fixed.out.find("#2 Volume m3 = 0.069 |"), std::string::npos) << fixed.out;
    const CliRun fixedJson = run({"--json", "--file", (kCorpus / "sen_pollusonic_2.hex").string()});
    EXPECT_NE(fixedJson.out.find(R"("nbyte": 4, "Fixed_Unit": 41}], "ci": 115})"), std::string::npos) << fixedJson.out;

    const CliRun busy = run({"68 04 04 68 08 07 70 08 87 16"});
    EXPECT_EQ(busy.exitCode, 0) << busy.err;
    EXPECT_NE(busy.out.find("  Application error: 08 (Application too busy for handling readout request)\n"),
              std::string::npos)
        << busy.out;
    EXPECT_NE(busy.out.find("  Records:           0 (ended by application error)\n"), std::string::npos) << busy.out;
    const CliRun busyJson = run({"--json", "68 04 04 68 08 07 70 08 87 16"});
    EXPECT_NE(busyJson.out.find(R"("Application_Error": 8, "Application_Error_Text": "Application too busy for )"
                                R"(handling readout request"}, "last": true, "records": [], "ci": 112})"),
              std::string::npos)
        << busyJson.out;
}

TEST_F(CliDecode, RefusedFramesNameTheCheck) {
    // L says 1A, the frame has 33 bytes: L must be 1B.
    const CliRun lField =
        run({"68 1A 1A 68 08 00 72 12 34 56 78 A3 50 10 01 01 00 00 00 01 67 09 0A 14 60 45 92 10 "
             "14 88 13 18 16"});
    EXPECT_EQ(lField.exitCode, 1);
    EXPECT_NE(lField.err.find("frame: not a valid M-Bus long frame: the L field does not match the frame length: L is "
                              "26, the frame has 33 bytes, so L must be 27"),
              std::string::npos)
        << lField.err;
    const CliRun ci = run({"--file", (kMalformed / "unsupported-manual_frame4.hex").string()});
    EXPECT_EQ(ci.exitCode, 1);
    EXPECT_NE(ci.err.find("unsupported CI field 51"), std::string::npos) << ci.err;
    EXPECT_EQ(ci.out, "");
}

TEST_F(CliDecode, UnreadableFilesFailWithTheReason) {
    const CliRun folder = run({"--file", m_dir.string()});
    EXPECT_EQ(folder.exitCode, 2);
    EXPECT_NE(folder.err.find("it is a folder"), std::string::npos) << folder.err;
    EXPECT_EQ(folder.out, "");

    // A file larger than any list of frames: refused before it is decoded.
    const fs::path large = writeFile("large.hex", "");
    fs::resize_file(large, (16u << 20) + 1);
    const CliRun tooLarge = run({"--file", large.string()});
    EXPECT_EQ(tooLarge.exitCode, 2);
    EXPECT_NE(tooLarge.err.find("larger than 16 MiB"), std::string::npos) << tooLarge.err;
    EXPECT_EQ(tooLarge.out, "");

    for (const char* text : {"", "\n  \n\t\n"}) {
        const CliRun empty = run({"--file", writeFile("empty.hex", text).string()});
        EXPECT_EQ(empty.exitCode, 2);
        EXPECT_NE(empty.err.find("holds no frames"), std::string::npos) << empty.err;
    }
}

TEST_F(CliDecode, HelpNamesTheExitStatuses) {
    const CliRun help = runCli("--help", {});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("exit status 0: every frame decoded; 1: a frame refused; 2: bad arguments or an unreadable "
                            "file;"),
              std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find("3: a frame decoded only in part"), std::string::npos) << help.out;
}

// The JSON of every corpus frame, byte for byte as recorded in tests/data/scan/corpus (written
// by scripts/corpus-goldens.sh, checked by hand where the decoder's output changed on purpose).
std::string withoutTrailingNewlines(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

TEST_F(CliDecode, EveryCorpusFrameDecodesToItsGolden) {
    const fs::path goldens = fs::path(CARDENOR_TEST_DATA_DIR) / "scan" / "corpus";
    std::size_t compared = 0;
    for (const fs::path& folder : {kCorpus, kMalformed}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".hex") continue;
            const fs::path golden = goldens / folder.filename() / (entry.path().stem().string() + ".json");
            ASSERT_TRUE(fs::exists(golden)) << golden << " is missing: run scripts/corpus-goldens.sh";
            const CliRun r = run({"--json", "--file", entry.path().string()});
            EXPECT_EQ(withoutTrailingNewlines(r.out), withoutTrailingNewlines(readText(golden)))
                << entry.path().filename();
            ++compared;
        }
    }
    EXPECT_GE(compared, 60u);
}

// Meter text never reaches the terminal raw: a string holding ESC and BEL is printed escaped.
TEST_F(CliDecode, ControlCharactersOfMeterTextAreEscaped) {
    // DIF 0D, VIF FD 11 (customer), LVAR 05: ESC [ 2 J BEL, sent last character first.
    const CliRun r = run({hexText(cardenor::scan::test::longFrame(kHeader, "0D FD 11 05 07 4A 32 5B 1B"))});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find('\x1B'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x07'), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("#1 Customer = \\x1B[2J\\x07 |"), std::string::npos) << r.out;
}

// The device type stands with its medium name beside the number.
TEST_F(CliDecode, MediumIsNamed) {
    const CliRun r = run({hexText(cardenor::scan::test::longFrame(kHeader, "04 13 15 CD 5B 07"))});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("  Medium:            7 (water)\n"), std::string::npos) << r.out;
}

// An encrypted frame (mode 5, one block): reported without records, and decoded with --key.
TEST_F(CliDecode, EncryptedFrameNeedsItsKey) {
    const cardenor::scan::Aes128::Key key = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                             0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    auto records = cardenor::scan::test::hexBytes("2F 2F 04 13 15 CD 5B 07 2F 2F 2F 2F 2F 2F 2F 2F");
    cardenor::scan::Aes128::encryptCbc(
        key, cardenor::scan::WirelessSecurity::mode5Iv({0x4024, 0x12345678, 0x01, 0x07}, 0x55), records);
    const std::string frame =
        hexText(cardenor::scan::test::longFrame("78 56 34 12 24 40 01 07 55 00 10 05", hexText(records)));

    const CliRun without = run({frame});
    EXPECT_EQ(without.exitCode, 3);
    EXPECT_NE(without.out.find("  Encrypted:         security mode 5, no key, no records shown\n"), std::string::npos)
        << without.out;
    EXPECT_NE(without.out.find("  Records:           0 "), std::string::npos) << without.out;
    EXPECT_NE(without.err.find("warning: encrypted, security mode 5, no key"), std::string::npos) << without.err;

    const CliRun with = run({"--key", "00112233445566778899AABBCCDDEEFF", frame});
    EXPECT_EQ(with.exitCode, 0) << with.err;
    EXPECT_NE(with.out.find("  Encrypted:         security mode 5, decrypted with the key\n"), std::string::npos)
        << with.out;
    EXPECT_NE(with.out.find("#1 Volume m3 = 123456.789 |"), std::string::npos) << with.out;

    const CliRun wrong = run({"--key", "00112233445566778899AABBCCDDEEFE", frame});
    EXPECT_EQ(wrong.exitCode, 3);
    EXPECT_NE(wrong.out.find("security mode 5, wrong key, no records shown"), std::string::npos) << wrong.out;
    EXPECT_EQ(wrong.out.find("#1"), std::string::npos) << wrong.out;

    const CliRun json = run({"--json", frame});
    EXPECT_NE(json.out.find(R"("Security_Mode": 5)"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find(R"("securityMode": 5, "security": "no key")"), std::string::npos) << json.out;

    const CliRun badKey = run({"--key", "0011", frame});
    EXPECT_EQ(badKey.exitCode, 2);
    EXPECT_NE(badKey.err.find("--key: expected 32 hexadecimal digits"), std::string::npos) << badKey.err;
    EXPECT_EQ(badKey.out, "");
}

// Mode 7 on the wire: the authentication layer (CI 90) carries the message counter and the MAC.
TEST_F(CliDecode, Mode7FrameDecryptsWithItsKey) {
    const cardenor::scan::Aes128::Key key = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                             0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    cardenor::scan::WirelessTelegramBuilder::Mode7Options options;
    options.messageCounter = 7;
    const auto radio = cardenor::scan::WirelessTelegramBuilder()
                           .link({0x4024, 0x12345678, 0x01, 0x07})
                           .longHeader({0x4024, 0x12345678, 0x01, 0x07}, 0x55)
                           .records(cardenor::scan::test::hexBytes("04 13 15 CD 5B 07"))
                           .mode7(key, options)
                           .frame();
    const std::string frame =
        hexText(cardenor::scan::test::longFrameWithCi(radio[10], hexText(std::span(radio).subspan(11))));  // from CI 90

    const CliRun with = run({"--key", "00112233445566778899AABBCCDDEEFF", frame});
    EXPECT_EQ(with.exitCode, 0) << with.err;
    EXPECT_NE(with.out.find("  Encrypted:         security mode 7, decrypted with the key\n"), std::string::npos)
        << with.out;
    EXPECT_NE(with.out.find("#1 Volume m3 = 123456.789 |"), std::string::npos) << with.out;

    const CliRun wrong = run({"--key", "00112233445566778899AABBCCDDEEFE", frame});
    EXPECT_EQ(wrong.exitCode, 3);
    EXPECT_EQ(wrong.out.find("#1"), std::string::npos) << wrong.out;
}

// A counter with a reserved unit code: the raw count, flagged in the text and the JSON.
TEST_F(CliDecode, ReservedFixedStructureUnitIsFlagged) {
    const std::string frame =
        hexText(cardenor::scan::test::longFrameWithCi(0x73, "78 56 34 12 0A 00 3B 3F 78 56 34 12 01 00 00 00"));
    const CliRun text = run({frame});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("#1 Reserved = 12345678 (raw count, reserved unit code 3B) |"), std::string::npos)
        << text.out;
    const CliRun json = run({"--json", frame});
    EXPECT_NE(json.out.find(R"("Fixed_Unit": 59, "Unit_Reserved": true})"), std::string::npos) << json.out;
}

}  // namespace
