// What the scan window decides without a display: entry checks, conversions, progress lines,
// row texts and the converter address of the project.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "i18n/LanguageFile.h"
#include "i18n/MessageTable.h"
#include "scanui/ConverterAddress.h"
#include "scanui/ScanEntries.h"
#include "scanui/ScanRowTexts.h"
#include "scanui/TelegramHexText.h"

using namespace cardenor;
using namespace cardenor::scanui;

namespace {

struct NumberCase {
    const char* text;
    int value;
    int error;
};

void expectChecks(CheckedNumber (*check)(std::string_view), std::initializer_list<NumberCase> cases) {
    for (const auto& c : cases) {
        const auto got = check(c.text);
        EXPECT_EQ(got.error, c.error) << '"' << c.text << '"';
        if (c.error == 0) {
            EXPECT_EQ(got.value, c.value) << '"' << c.text << '"';
        }
    }
}

}  // namespace

TEST(ScanEntries, ApplicationResetByte) {
    EXPECT_EQ(appResetByte(false, "256").value, -1);  // the option is off: no byte, no check
    EXPECT_EQ(appResetByte(false, "256").error, 0);
    EXPECT_EQ(appResetByte(true, "").value, -1);
    expectChecks([](std::string_view t) { return appResetByte(true, t); }, {{"0", 0, 0},
                                                                            {"255", 255, 0},
                                                                            {"$FF", 255, 0},
                                                                            {"256", 0, 443},
                                                                            {"-1", 0, 443},
                                                                            {"x", 0, 443},
                                                                            {"1 ", 0, 443}});
}

TEST(ScanEntries, PortAndStartRegister) {
    expectChecks(wirelessPort, {{"0", 0, 0},
                                {"65535", 65535, 0},
                                {"10001", 10001, 0},
                                {"65536", 0, 438},
                                {"70000", 0, 438},
                                {"abc", 0, 438},
                                {"", 0, 438},
                                {"-1", 0, 438}});
    expectChecks(startRegister, {{"1", 1, 0}, {"65535", 65535, 0}, {"0", 0, 506}, {"65536", 0, 506}, {"", 0, 506}});
}

TEST(ScanEntries, ConversionsWithTheirDefaults) {
    EXPECT_EQ(baudFromText("9600"), 9600);
    EXPECT_EQ(baudFromText(""), 2400);
    EXPECT_EQ(cutAfterFromText("7"), 7);
    EXPECT_EQ(cutAfterFromText("seven"), 3);
    EXPECT_EQ(nodeStartValue("120"), 120);
    EXPECT_EQ(nodeStartValue("x"), 1);
    const int codes[] = {1, 5, 15, 17, 11};
    for (int p = 0; p < 5; ++p) EXPECT_EQ(wMBusModeCode(p), codes[p]);
}

TEST(ScanEntries, NodeStartCellsReportTheFirstBadRow) {
    MessageTable messages;
    EXPECT_FALSE(checkNodeStartCells({"1", "59999", "$10"}, messages));
    const auto empty = checkNodeStartCells({"1", "2", "", "0"}, messages);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->index, 708);
    EXPECT_EQ(empty->text, "Error row 3!! Modbus Start Address cannot be empty");
    const auto range = checkNodeStartCells({"60000", ""}, messages);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->text, "Error row 1!! Modbus Start Address must be between 1 and 59999");
    EXPECT_EQ(checkNodeStartCells({"1", "0"}, messages)->text,
              "Error row 2!! Modbus Start Address must be between 1 and 59999");
}

TEST(ScanEntries, WirelessKey) {
    EXPECT_EQ(wirelessKeyError("2B7E151628AED2A6ABF7158809CF4F3C"), 0);
    EXPECT_EQ(wirelessKeyError("2B7E151628AED2A6ABF7158809CF4F3"), 604);
    EXPECT_EQ(wirelessKeyError(""), 604);
    EXPECT_EQ(wirelessKeyError("2B7E151628AED2A6ABF7158809CF4F3G"), 603);
    EXPECT_EQ(wirelessKeyError("2b7e151628aed2a6abf7158809cf4f3c"), 603);  // the dialog upper-cases first
    // FIPS-197 appendix A key, pairs from the left.
    const std::array<std::uint8_t, 16> expected{0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6,
                                                0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C};
    EXPECT_EQ(wirelessKeyBytes("2B7E151628AED2A6ABF7158809CF4F3C"), expected);
}

TEST(ScanRowTexts, WiredProgressLines) {
    MessageTable messages;
    EXPECT_EQ(wiredProgressLine(1, 0, 0, 2, messages), "Start Scan By Secondary Address");
    EXPECT_FALSE(wiredProgressLine(1, 0, 0, 1, messages));
    EXPECT_EQ(wiredProgressLine(2, 0, 0, 1, messages), "ID = 0\t[NOT FOUND]");
    EXPECT_EQ(wiredProgressLine(2, 250, 1, 1, messages), "ID = 250\t");
    EXPECT_EQ(wiredProgressLine(2, 0x0012AB34, 1, 2, messages), "ID = 0012AB34");
    EXPECT_EQ(wiredProgressLine(3, 0, 0, 2, messages), "Finish Scan By Secondary Address");
    EXPECT_FALSE(wiredProgressLine(3, 0, 0, 1, messages));
}

TEST(ScanRowTexts, WirelessRowsOfAHighAddress) {
    scan::TSlave_wMBus m;
    m.ALA_Manu_str = "ELS";
    m.ALA_Manufacturer = 0x1593;
    m.ALA_Address = 0x98765432;
    m.ALA_Version = 0x0A;
    m.ALA_DeviceType = 7;
    m.RSSI = -49;
    m.Cripted = true;
    m.Cripted_Reason = scan::WirelessUnreadable::WrongKey;
    const MessageTable messages;
    EXPECT_EQ(wirelessMeterText(m, messages),
              "Manufacturer = ELS - Address = 98765432 - Version = 10 - Device Type = 7 (water) - ENCRYPTED!! (wrong key)");
    const auto cells = wirelessGridTexts(4, m);
    EXPECT_EQ(cells[0], "5");
    EXPECT_EQ(cells[7], "ELS(1593)");
    EXPECT_EQ(cells[8], "98765432");
    EXPECT_EQ(cells[9], "10 (0A)");
    EXPECT_EQ(cells[11], "-49");
    EXPECT_EQ(wirelessNodeLabel(m), "2557891634");  // unsigned, never negative
}

TEST(ScanRowTexts, WirelessHeadersComeFromTheMessages) {
    MessageTable messages;
    const auto english = wirelessHeaders(messages);
    EXPECT_EQ(english[0], "N");
    EXPECT_EQ(english[1], "Date Time");
    EXPECT_EQ(english[3], "Manufacturer (LLA)");
    EXPECT_EQ(english[8], "Address (ALA)");
    EXPECT_EQ(english[12], "Encrypted");
    EXPECT_EQ(english[13], "Telegrams");
    EXPECT_EQ(english[14], "Last Heard");
    messages.set(788, "Costruttore");
    messages.set(790, "Telegrammi");
    const auto italian = wirelessHeaders(messages);
    EXPECT_EQ(italian[7], "Costruttore (ALA)");
    EXPECT_EQ(italian[13], "Telegrammi");
}

TEST(ScanRowTexts, TelegramCountCell) {
    scan::TSlave_wMBus m;
    m.Telegram_Count = 17;
    EXPECT_EQ(wirelessGridTexts(0, m)[static_cast<std::size_t>(WirelessColumn::Telegrams)], "17");
}

TEST(ScanRowTexts, ElapsedTexts) {
    const std::pair<long long, const char*> cases[] = {
        {-5, "0:00"},   {0, "0:00"},     {7, "0:07"},       {59, "0:59"},      {60, "1:00"},
        {750, "12:30"}, {3599, "59:59"}, {3600, "1:00:00"}, {3723, "1:02:03"}, {90061, "25:01:01"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(elapsedText(seconds), text) << seconds;
}

TEST(TelegramHexText, RecordsInBracketsWithTheirLabels) {
    scan::ReceivedTelegram telegram;
    for (int i = 0; i < 40; ++i) telegram.bytes.push_back(static_cast<std::uint8_t>(0xA0 + i % 16));
    telegram.records = {{18, 1, "Idle Filler"}, {19, 6, "Volume m3 = 1.5"}, {25, 2, "Out of the way"}};
    const std::string all =
        "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC "
        "AD AE AF A0 A1 A2 A3 A4 A5 A6 A7\n";
    EXPECT_EQ(telegramHexText(telegram), all +
                                             "0000  A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF\n"
                                             "0010  A0 A1\n"
                                             "0012  [A2]  Idle Filler\n"
                                             "0013  [A3 A4 A5 A6 A7 A8]  Volume m3 = 1.5\n"
                                             "0019  [A9 AA]  Out of the way\n"
                                             "001B  AB AC AD AE AF A0 A1 A2 A3 A4 A5 A6 A7\n");
}

TEST(TelegramHexText, RecordsOutsideTheBytesAreLeftUnmarked) {
    scan::ReceivedTelegram telegram;
    telegram.bytes = {0x01, 0x02, 0x03};
    telegram.records = {{1, 5, "too long"}, {9, 1, "past the end"}, {2, 1, "third"}, {1, 1, "overlaps"}};
    EXPECT_EQ(telegramHexText(telegram), "01 02 03\n0000  01 02\n0002  [03]  third\n");
    EXPECT_EQ(telegramHexText(scan::ReceivedTelegram{}), "\n");
}

TEST(ConverterAddress, PartsReadOnTheirOwn) {
    const auto dir = std::filesystem::temp_directory_path() / ("cardenor-scanui-address-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "ParGen.xml";
    for (const auto& part : readConverterAddress(file)) EXPECT_FALSE(part);  // no document
    std::ofstream(file) << "<ParGen><IP_1>10</IP_1><IP_3>3</IP_3><IP_4></IP_4></ParGen>";
    const auto parts = readConverterAddress(file);
    EXPECT_EQ(parts[0], "10");
    EXPECT_FALSE(parts[1]);
    EXPECT_EQ(parts[2], "3");
    EXPECT_EQ(parts[3], "");
    std::ofstream(file) << "<ParGen><IP_1>1";  // cut short
    for (const auto& part : readConverterAddress(file)) EXPECT_FALSE(part);
    std::filesystem::remove_all(dir);
}

// The shipped language files carry every text of the scan window and its dialogs: English
// exactly as the defaults, Italian translated with the blanks the captions need.
TEST(ScanLanguageFiles, ShippedFilesCoverTheScanWindow) {
    const auto dir = std::filesystem::path(CARDENOR_TEST_DATA_DIR).parent_path().parent_path() / "data" / "LANGUAGE";
    MessageTable defaults;
    MessageTable english;
    MessageTable italian;
    LoadLanguageFile(english, dir / "English.lng");
    LoadLanguageFile(italian, dir / "Italiano.lng");
    std::vector<int> indices;
    for (int i = 400; i <= 443; ++i) indices.push_back(i);
    for (int i : {445, 500, 501, 502, 503, 504, 505, 506, 600, 601, 602, 603, 604}) indices.push_back(i);
    for (int i = 700; i <= 710; ++i) indices.push_back(i);
    for (int i = 786; i <= 795; ++i) indices.push_back(i);
    for (const int i : indices) {
        EXPECT_NE(defaults[i], " ") << i;
        EXPECT_EQ(english[i], defaults[i]) << i;
        EXPECT_NE(italian[i], " ") << i;
    }
    EXPECT_EQ(italian[414], "Opzioni di scansione ");
    EXPECT_EQ(italian[708], "Errore riga ");
    EXPECT_EQ(italian[413], "Parit\u00e0");
    EXPECT_EQ(italian[444], " ");
}

// A meter's string may hold ESC and BEL: the result tree shows them escaped, in the record's
// row and in its value detail row; the other detail rows stay as they are.
TEST(ScanRowTexts, MeterTextInTheTreeIsEscaped) {
    cardenor::scan::TVariable_MBus v;
    v.Desc_Type_Data = "Customer";
    v.ValueStr = "\x1B]0;owned\x07";
    v.storage_number = 2;
    v.function_fild = 1;
    EXPECT_EQ(cardenor::scanui::variableText(v), "Value = \\x1B]0;owned\\x07 - Type = Customer (maximum, storage 2)");
    const auto rows = cardenor::scanui::detailTexts(v);
    EXPECT_EQ(rows[6], "Value = \\x1B]0;owned\\x07");
    EXPECT_EQ(rows[0], "Storage Number = 2");
    EXPECT_EQ(rows[5], "Type = Customer");
}

// A plain-text unit stands beside the value and in place of the words that announce it.
TEST(ScanRowTexts, PlainTextUnitIsShown) {
    cardenor::scan::TVariable_MBus v;
    v.Desc_Type_Data = "Vif in following String - Multiplicative Correction Factor: 10^(-2)";
    v.VIF_ASCII = "%RH";
    v.ValueStr = "45.72";
    EXPECT_EQ(cardenor::scanui::variableText(v),
              "Value = 45.72 %RH - Type = \"%RH\" - Multiplicative Correction Factor: 10^(-2)");
}
