// cardenor-cli decode --wireless, run as a user would: output, messages and exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "WirelessTestSupport.h"
#include "mbusprotocol/WirelessTelegramBuilder.h"

namespace {

namespace fs = std::filesystem;
using namespace cardenor::scan;
using namespace cardenor::scan::test;

struct CliRun {
    int exitCode;
    std::string out;
    std::string err;
};

const std::string kKeyText = "000102030405060708090A0B0C0D0E0F";

class CliDecodeWireless : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("cardenor-cli-wireless-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Arguments are single-quoted for the shell.
    CliRun run(const std::vector<std::string>& args) {
        std::string command = std::string("'") + CARDENOR_CLI + "' decode --wireless";
        for (const auto& arg : args) command += " '" + arg + "'";
        command += " >'" + (m_dir / "out").string() + "' 2>'" + (m_dir / "err").string() + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(m_dir / "out"), readText(m_dir / "err")};
    }

    fs::path m_dir;
};

std::string mode7Hex() { return readText(fs::path(CARDENOR_TEST_DATA_DIR) / "wireless" / "gas-mode7-ell8c.hex"); }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(CliDecodeWireless, PublishedMode7TelegramAsJson) {
    const CliRun r = run({"--module", "none", "--key", kKeyText, "--json", mode7Hex()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(contains(
        r.out, R"({"Message_Type": 8, "LLA_Manufacturer": 18468, "LLA_Manu_str": "RAD", )"
               R"("LLA_Address": 287454020, "LLA_Id": "11223344", "LLA_Version": 3, "LLA_DeviceType": 55, )"
               R"("ALA_Manufacturer": 18468, "ALA_Manu_str": "RAD", "ALA_Address": 287454020, )"
               R"("ALA_Id": "11223344", "ALA_Version": 3, "ALA_DeviceType": 55, "RSSI": null, "Cripted": false, )"
               R"("records": [)"))
        << r.out;
    EXPECT_TRUE(contains(r.out, R"("Desc_Type_Data": "Volume m3", "ValueStr": "28504.27")")) << r.out;
    EXPECT_TRUE(contains(r.out, R"("ValueStr": "31/05/08 23:50")")) << r.out;
    EXPECT_FALSE(contains(r.out, "reason")) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    EXPECT_EQ(r.out.back(), '\n');
}

TEST_F(CliDecodeWireless, TelitDatagramAsText) {
    const auto datagram = WirelessTelegramBuilder()
                              .link(kGasMeter)
                              .shortEll(0x20, 1)
                              .shortHeader(0x33)
                              .records(kGasRecords)
                              .mode5(kCountingKey)
                              .datagram(WirelessModule::Telit, 0x50);
    const CliRun r = run({"--key", kKeyText, hexText(datagram)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "module telit")) << r.out;
    EXPECT_TRUE(contains(r.out, "  Link layer:        ELS 12345678, version 33, device type 03 (gas)\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "  RSSI:              -82 dBm\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "  Readable:          yes, decrypted with the key\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "  Records:           3 (15 idle fillers; ended by end of data)\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "#1 Volume m3 = 28504.27 |")) << r.out;
    EXPECT_FALSE(contains(r.out, "#4")) << r.out;
}

TEST_F(CliDecodeWireless, RadioCraftsSignalByte) {
    const auto datagram = WirelessTelegramBuilder()
                              .link(kGasMeter)
                              .shortHeader(1)
                              .records(kGasRecords)
                              .datagram(WirelessModule::RadioCrafts, 0x9C);
    const CliRun r = run({"--module", "radiocrafts", "--json", hexText(datagram)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, R"("RSSI": -49, "Cripted": false)")) << r.out;
}

struct Unreadable {
    const char* name;
    std::vector<std::string> options;
    const char* reason;
};

class CliDecodeWirelessUnreadable : public CliDecodeWireless, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(CliDecodeWirelessUnreadable, ShowsTheMeterWithoutValuesAndTheReason) {
    std::vector<std::string> args = GetParam().options;
    args.insert(args.end(), {"--module", "none", "--json"});
    std::string hex = mode7Hex();
    if (std::string(GetParam().name) == "MacFailed") hex.replace(hex.find("AF 5D"), 2, "AE");
    args.push_back(hex);
    const CliRun r = run(args);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(
        contains(r.out, R"("Cripted": true, "records": [], "reason": ")" + std::string(GetParam().reason) + "\"}\n"))
        << r.out;
}

INSTANTIATE_TEST_SUITE_P(Reasons, CliDecodeWirelessUnreadable,
                         ::testing::Values(Unreadable{"NoKey", {}, "no key"},
                                           Unreadable{
                                               "WrongKey", {"--key", "0F0E0D0C0B0A09080706050403020100"}, "wrong key"},
                                           Unreadable{"MacFailed", {"--key", kKeyText}, "MAC failed"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliDecodeWireless, UnknownCiIsNamed) {
    const CliRun r =
        run({"--module", "none", readText(fs::path(CARDENOR_TEST_DATA_DIR) / "wireless" / "gas-mode7-ell8e.hex")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.out, "  Readable:          no (unknown CI)\n")) << r.out;
}

TEST_F(CliDecodeWireless, WrongLengthIsRefused) {
    const CliRun r = run({"--module", "telit", mode7Hex()});  // a raw frame given as a Telit datagram
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(contains(r.err,
                         "telegram refused: wrong length (L field 4B announces 78 bytes with module telit, "
                         "the datagram has 76)"))
        << r.err;
    const CliRun guessed = run({mode7Hex() + " 00 50 00"});  // one byte too many for a Telit datagram
    EXPECT_EQ(guessed.exitCode, 1);
    EXPECT_EQ(guessed.out, "");
    EXPECT_TRUE(contains(guessed.err,
                         "telegram refused: wrong length (L field 4B announces 76 bytes for a bare frame, 78 for a "
                         "Telit datagram or 88 with the CRCs of frame format A; the datagram has 79)"))
        << guessed.err;
}

// Without --module the length tells: L + 1 bytes a bare radio frame, L + 3 a Telit datagram.
TEST_F(CliDecodeWireless, TheLengthTellsABareFrameFromATelitDatagram) {
    const auto bare = wirelessFrame("gas-mode5-short-header");
    const CliRun r = run({"--key", "0102030405060708090A0B0C0D0E0F11", hexText(bare)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "Wireless telegram (47 bytes, module none)\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "  RSSI:              -\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "  Readable:          yes, decrypted with the key\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "#1 Volume m3 = 28504.27 |")) << r.out;

    auto telit = bare;
    telit.insert(telit.end(), {0x00, 0x50});
    const CliRun t = run({"--key", "0102030405060708090A0B0C0D0E0F11", hexText(telit)});
    EXPECT_EQ(t.exitCode, 0) << t.err;
    EXPECT_TRUE(contains(t.out, "Wireless telegram (49 bytes, module telit)\n")) << t.out;
    EXPECT_TRUE(contains(t.out, "  RSSI:              -82 dBm\n")) << t.out;

    // --module still decides: the bare frame read as a Telit datagram lacks two bytes.
    EXPECT_EQ(run({"--module", "telit", hexText(bare)}).exitCode, 1);
}

TEST_F(CliDecodeWireless, IdentificationsAbove7FFFFFFFAreUnsignedAndAsPrinted) {
    const WirelessAddress meter{0x1593, 0x87654321, 0x33, 0x03};
    const auto frame = WirelessTelegramBuilder().link(meter).shortHeader(1).records(kGasRecords).frame();
    const CliRun r = run({"--json", hexText(frame)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, R"("LLA_Address": 2271560481, "LLA_Id": "87654321")")) << r.out;
    EXPECT_TRUE(contains(r.out, R"("ALA_Address": 2271560481, "ALA_Id": "87654321")")) << r.out;
    EXPECT_FALSE(contains(r.out, "-2023406815")) << r.out;
    const CliRun text = run({hexText(frame)});
    EXPECT_TRUE(contains(text.out, "  Application layer: ELS 87654321, version 33, device type 03 (gas)\n"))
        << text.out;
}

struct CrcCase {
    const char* name;
    std::vector<std::uint8_t> (*sent)();
    const char* format;
};

class CliDecodeWirelessCrc : public CliDecodeWireless, public ::testing::WithParamInterface<CrcCase> {};

TEST_P(CliDecodeWirelessCrc, CrcsAreCheckedRemovedAndNamed) {
    const std::string hex = hexText(GetParam().sent());
    const CliRun r = run({"--key", kKeyText, hex});
    EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_TRUE(contains(
        r.out, std::string("module none, frame format ") + GetParam().format + ", CRCs checked and removed)\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "  Readable:          yes, decrypted with the key\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "#1 Volume m3 = 28504.27 |")) << r.out;
    const CliRun json = run({"--key", kKeyText, "--json", hex});
    EXPECT_TRUE(contains(json.out, std::string(R"("frame_format": ")") + GetParam().format + "\"")) << json.out;
    // A Telit datagram carrying the same frame.
    const CliRun telit = run({"--key", kKeyText, hex + "0050"});
    EXPECT_EQ(telit.exitCode, 0) << telit.err;
    EXPECT_TRUE(contains(telit.out, std::string("module telit, frame format ") + GetParam().format)) << telit.out;
}

INSTANTIATE_TEST_SUITE_P(Formats, CliDecodeWirelessCrc,
                         ::testing::Values(CrcCase{"A", [] { return withCrcA(longMode7Frame()); }, "A"},
                                           CrcCase{"B", [] { return withCrcB(longMode7Frame()); }, "B"},
                                           CrcCase{"BShort", [] { return withCrcB(wirelessFrame("gas-mode7-ell8c")); },
                                                   "B"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliDecodeWireless, AWrongCrcIsRefusedAsSuchNeverAsAWrongKey) {
    auto sent = withCrcA(longMode7Frame());
    sent[60] ^= 0x10;  // a data byte of the fourth block
    const CliRun r = run({"--key", kKeyText, hexText(sent)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(contains(r.err, "telegram refused: CRC wrong in block 4 of " + std::to_string(sent.size()) +
                                    " bytes read as frame format A\n"))
        << r.err;
    EXPECT_FALSE(contains(r.err, "wrong key")) << r.err;
}

TEST_F(CliDecodeWireless, RecordsCutShortAreShownWithAWarning) {
    // Unencrypted, so readable, but the last record lacks its data.
    const auto frame = WirelessTelegramBuilder()
                           .link(kGasMeter)
                           .shortHeader(1)
                           .records(hexBytes("0C 14 27 04 85 02 04 6D 32"))
                           .frame();
    const CliRun r = run({"--module", "none", "--json", hexText(frame)});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(contains(r.out, R"("ValueStr": "28504.27")")) << r.out;
    EXPECT_TRUE(contains(r.out, R"("records_end": "record truncated at the end of the frame")")) << r.out;
    EXPECT_TRUE(contains(r.err, "warning: decoded in part")) << r.err;
}

struct BadCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class CliDecodeWirelessBad : public CliDecodeWireless, public ::testing::WithParamInterface<BadCase> {};

TEST_P(CliDecodeWirelessBad, NamesTheArgumentAndFails) {
    const CliRun r = run(GetParam().args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(contains(r.err, GetParam().message)) << r.err;
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CliDecodeWirelessBad,
    ::testing::Values(BadCase{"Module", {"--module", "amber", "4B08"}, "--module: expected telit, radiocrafts or none"},
                      BadCase{"ModuleWithoutValue", {"4B08", "--module"}, "--module needs a value"},
                      BadCase{"ShortKey", {"--key", "0001020304", "4B08"}, "--key: expected 32 hexadecimal digits"},
                      BadCase{"KeyNotHex", {"--key", "000102030405060708090A0B0C0D0E0G", "4B08"}, "--key: expected"},
                      BadCase{"Hex", {"4B 0G"}, "HEX: not a hexadecimal digit: 'G'"},
                      BadCase{"OddHex", {"4B 0"}, "HEX: odd number of hexadecimal digits"},
                      BadCase{"NoHex", {}, "usage: cardenor-cli decode --wireless"},
                      BadCase{"UnknownOption", {"--jsno", "4B08"}, "unknown option '--jsno'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliDecodeWireless, TheKeyIsNeverRepeated) {
    const std::string badKey = "000102030405060708090A0B0C0D0E0G";
    const CliRun bad = run({"--key", badKey, mode7Hex()});
    EXPECT_FALSE(contains(bad.err, "0A0B0C0D0E0G")) << bad.err;
    const CliRun good = run({"--module", "none", "--key", kKeyText, "--json", mode7Hex()});
    const CliRun text = run({"--module", "none", "--key", kKeyText, mode7Hex()});
    for (const std::string& output : {good.out, good.err, text.out, text.err}) {
        EXPECT_FALSE(contains(output, "0A0B0C0D0E0F")) << output;
        EXPECT_FALSE(contains(output, "\"Key\"")) << output;
    }
}

}  // namespace
