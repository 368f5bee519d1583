// The record parser: the addressing fields of a record (storage, tariff, subunit, function) and
// its byte texts, and every way the parse of a telegram ends.
#include <gtest/gtest.h>

#include <string>

#include "mbusprotocol/RecordParser.h"
#include "scan/ScanTestSupport.h"

namespace cardenor::scan {
namespace {

using test::hexBytes;

// Concatenates text count times; a count of zero gives an empty string. The tables use it to build
// long DIFE and VIFE chains and LVAR payloads of a given size.
std::string repeat(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// Expected result of parsing one record on its own. dif and dife hold the bytes as text, with "$"
// before each byte and a space after each DIFE. totdati is the data bytes in hex in the order
// received. In every case here dimension equals the low nibble of the DIF: 04 gives 4 and 0D gives
// 13.
struct FieldsCase {
    std::string name;
    std::string bytes;
    std::int64_t storage;
    std::uint32_t tariff;
    std::uint16_t subunit;
    std::uint16_t function;
    std::string functionText;
    std::string dif;
    std::string dife;
    std::uint8_t vif;
    std::string vife;
    std::string vifAscii;
    std::string totdati;
    int nbyte;
    std::uint8_t dimension;
};

// Lets gtest print a failing parameter by its case name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const FieldsCase& c) { return out << c.name; }

class RecordFields : public ::testing::TestWithParam<FieldsCase> {};

// Each record must end the parse cleanly as the only entry; the two ASSERTs stop the test before
// front() could touch an empty list. Storage, tariff and subunit collect bits across the DIF and
// its DIFEs. For "C4 CF 61", storage is 1 from DIF bit 6, plus F shifted left 1 and 1 shifted left
// 5 from the DIFEs: 1 + 30 + 32 = 63. Tariff is 0, then 2 shifted left 2, giving 8; subunit is 1 +
// 2 = 3.
TEST_P(RecordFields, CarryTheRecordBytes) {
    const FieldsCase& c = GetParam();
    RecordParser parser;
    std::vector<TVariable_MBus> list;
    const auto result = parser.parse(hexBytes(c.bytes), list);
    ASSERT_EQ(result.stop, RecordStop::EndOfData);
    ASSERT_EQ(list.size(), 1u);
    const TVariable_MBus& var = list.front();
    EXPECT_EQ(var.storage_number, c.storage);
    EXPECT_EQ(var.tarif, c.tariff);
    EXPECT_EQ(var.device, c.subunit);
    EXPECT_EQ(var.function_fild, c.function);
    EXPECT_EQ(var.FunctionFieldStr, c.functionText);
    EXPECT_EQ(var.DIF, c.dif);
    EXPECT_EQ(var.DIFE, c.dife);
    EXPECT_EQ(var.VIF, c.vif);
    EXPECT_EQ(var.VIFE, c.vife);
    EXPECT_EQ(var.VIF_ASCII, c.vifAscii);
    EXPECT_EQ(var.totdati, c.totdati);
    EXPECT_EQ(var.nbyte, c.nbyte);
    EXPECT_EQ(var.dimension, c.dimension);
}

// VIF 13 with the four bytes 15 CD 5B 07, least significant first, gives 0x075BCD15 = 123456789,
// which the other tests show as 123456.789. totdati keeps "15CD5B07" as received.
const std::string kVolume = " 13 15 CD 5B 07";

// Bits 5-4 of the DIF give the function: 14, 24 and 34 map to 1, 2 and 3. The plain-text unit is
// stored last character first, so bytes 6C 2F 68 read back as "h/l". After VIF FC the VIFEs F4 3B
// follow the unit text and come before the data.
const FieldsCase kFields[] = {
    {"Plain", "04" + kVolume, 0, 0, 0, 0, "Instantaneous value", "$04", "", 0x13, "", "", "15CD5B07", 4, 4},
    {"StorageFromDif", "44" + kVolume, 1, 0, 0, 0, "Instantaneous value", "$44", "", 0x13, "", "", "15CD5B07", 4, 4},
    {"OneDifeTariff", "84 10" + kVolume, 0, 1, 0, 0, "Instantaneous value", "$84", "$10 ", 0x13, "", "", "15CD5B07", 4,
     4},
    {"TwoDifes", "C4 CF 61" + kVolume, 63, 8, 3, 0, "Instantaneous value", "$C4", "$CF $61 ", 0x13, "", "", "15CD5B07",
     4, 4},
    // Ten DIFEs with every bit set: 40 storage bits, a 20-bit tariff, 10 subunit bits.
    {"TenDifes", "84 " + repeat("FF ", 9) + "7F" + kVolume, 2199023255550, 0xFFFFF, 1023, 0, "Instantaneous value",
     "$84", repeat("$FF ", 9) + "$7F ", 0x13, "", "", "15CD5B07", 4, 4},
    {"Maximum", "14" + kVolume, 0, 0, 0, 1, "Maximum value", "$14", "", 0x13, "", "", "15CD5B07", 4, 4},
    {"Minimum", "24" + kVolume, 0, 0, 0, 2, "Minimum value", "$24", "", 0x13, "", "", "15CD5B07", 4, 4},
    {"ErrorState", "34" + kVolume, 0, 0, 0, 3, "Value during error state", "$34", "", 0x13, "", "", "15CD5B07", 4, 4},
    {"VifeChain", "04 93 BB 3E 15 CD 5B 07", 0, 0, 0, 0, "Instantaneous value", "$04", "", 0x93, "$BB $3E ", "",
     "15CD5B07", 4, 4},
    {"PlainTextUnitReversed", "0D 7C 03 6C 2F 68 04 54 53 45 54", 0, 0, 0, 0, "Instantaneous value", "$0D", "", 0x7C, "",
     "h/l", "54534554", 4, 13},
    {"PlainTextThenVifes", "02 FC 03 48 52 25 F4 3B D4 11", 0, 0, 0, 0, "Instantaneous value", "$02", "", 0xFC,
     "$F4 $3B ", "%RH", "D411", 2, 2},
    {"PlainTextHighCharacter", "02 7C 02 43 B0 00 00", 0, 0, 0, 0, "Instantaneous value", "$02", "", 0x7C, "", "°C",
     "0000", 2, 2},
    {"EmptyPlainText", "01 7C 00 05", 0, 0, 0, 0, "Instantaneous value", "$01", "", 0x7C, "", "", "05", 1, 1},
    {"NoDataBytes", "00 13", 0, 0, 0, 0, "Instantaneous value", "$00", "", 0x13, "", "", "", 0, 0},
};
// The name generator turns each case name into the test name, so names must stay unique within the
// table and made only of letters and digits.
INSTANTIATE_TEST_SUITE_P(Fields, RecordFields, ::testing::ValuesIn(kFields),
                         [](const auto& info) { return info.param.name; });

// Where and why the parse of a whole byte string ends. records counts the entries added to the
// list. In these cases last is false only after a 1F. stopIndex is the offset of the byte or
// record at which the parse stopped.
struct StopCase {
    std::string name;
    std::string bytes;
    TMBusType type;
    std::size_t records;
    bool last;
    RecordStop stop;
    std::size_t stopIndex;
};

std::ostream& operator<<(std::ostream& out, const StopCase& c) { return out << c.name; }

class ParseEnd : public ::testing::TestWithParam<StopCase> {};

// The list starts empty, so its size after the parse is the number of entries this byte string
// produced.
TEST_P(ParseEnd, StopsWhereItShould) {
    const StopCase& c = GetParam();
    RecordParser parser(c.type);
    std::vector<TVariable_MBus> list;
    const auto result = parser.parse(hexBytes(c.bytes), list);
    EXPECT_EQ(list.size(), c.records);
    EXPECT_EQ(result.last, c.last);
    EXPECT_EQ(result.stop, c.stop);
    EXPECT_EQ(result.stopIndex, c.stopIndex);
}

// One complete 6-byte record.
const std::string R = "04 13 15 CD 5B 07 ";

// stopIndex marks the start of the record that could not be read, not the byte where the data ran
// out. In DataPastEnd the second record begins at 6 and needs 4 data bytes but has only 2. On
// wired telegrams 2F fillers add nothing; on wireless each becomes an entry, so "2F 2F R 2F" gives
// 4 entries and ends at 9, its length. DIFs 8F and FF are passed over with their DIFEs and VIFEs:
// "8F 00 13" ends at 3, R is read next, and the stop is 9. Ten DIFEs or VIFEs are accepted, 1 + 10
// + 1 + 4 = 16 bytes; an eleventh stops the parse.
const StopCase kEnds[] = {
    {"Empty", "", mtWired, 0, true, RecordStop::EndOfData, 0},
    {"OneRecord", R, mtWired, 1, true, RecordStop::EndOfData, 6},
    {"MoreTelegrams1F", R + "1F 01 02", mtWired, 1, false, RecordStop::MoreTelegrams, 6},
    {"Only1F", "1F", mtWired, 0, false, RecordStop::MoreTelegrams, 0},
    {"ManufacturerData0F", R + "0F 01 02", mtWired, 1, true, RecordStop::ManufacturerData, 6},
    {"FillersWired", "2F 2F " + R + "2F", mtWired, 1, true, RecordStop::EndOfData, 9},
    {"FillersWireless", "2F 2F " + R + "2F", mtWireless, 4, true, RecordStop::EndOfData, 9},
    {"Special3F", R + "3F 13 " + R, mtWired, 1, true, RecordStop::SpecialFunction, 6},
    {"Special7F", "7F 13 " + R, mtWireless, 0, true, RecordStop::SpecialFunction, 0},
    {"Skipped8F", "8F 00 13 " + R, mtWired, 1, true, RecordStop::EndOfData, 9},
    {"SkippedFF", "FF 00 93 3B " + R, mtWired, 1, true, RecordStop::EndOfData, 10},
    {"Selection", R + "08 13 " + R, mtWired, 1, true, RecordStop::Selection, 6},
    {"AnyVif7E", R + "04 7E 00 00 00 00", mtWired, 1, true, RecordStop::AnyVif, 6},
    {"AnyVifFE", R + "04 FE 00 00 00 00 00", mtWired, 1, true, RecordStop::AnyVif, 6},
    {"DataPastEnd", R + "04 13 15 CD", mtWired, 1, true, RecordStop::Truncated, 6},
    {"VifMissing", R + "04", mtWired, 1, true, RecordStop::Truncated, 6},
    {"DifeChainPastEnd", "84 80 80", mtWired, 0, true, RecordStop::Truncated, 0},
    {"VifeChainPastEnd", "04 93 BB", mtWired, 0, true, RecordStop::Truncated, 0},
    {"LvarMissing", "0D 13", mtWired, 0, true, RecordStop::Truncated, 0},
    {"LvarPastEnd", R + "0D 13 05 41 42", mtWired, 1, true, RecordStop::Truncated, 6},
    {"PlainTextLengthMissing", "04 7C", mtWired, 0, true, RecordStop::Truncated, 0},
    {"PlainTextPastEnd", "04 7C 05 41 42", mtWired, 0, true, RecordStop::Truncated, 0},
    {"VifesAfterPlainTextMissing", "04 FC 01 41", mtWired, 0, true, RecordStop::Truncated, 0},
    {"TenDifesAccepted", "84 " + repeat("80 ", 9) + "00 13 15 CD 5B 07", mtWired, 1, true, RecordStop::EndOfData, 16},
    {"ElevenDifes", R + "84 " + repeat("80 ", 10) + "00 13 15 CD 5B 07", mtWired, 1, true, RecordStop::TooManyDIFEs, 6},
    {"TenVifesAccepted", "04 93 " + repeat("BB ", 9) + "3B 15 CD 5B 07", mtWired, 1, true, RecordStop::EndOfData, 16},
    {"ElevenVifes", R + "04 93 " + repeat("BB ", 10) + "3B 15 CD 5B 07", mtWired, 1, true, RecordStop::TooManyVIFEs, 6},
    // LVAR F7..FF are reserved: their length is unknown, so nothing after them can be read.
    {"ReservedLvarFF", "0D 13 FF 41 41 41 41 12", mtWired, 0, true, RecordStop::ReservedLvar, 0},
    {"ReservedLvarF7", R + "0D 13 F7 " + R, mtWireless, 1, true, RecordStop::ReservedLvar, 6},
    {"BinaryLvarPastEnd", R + "0D 13 F4 " + repeat("00 ", 31), mtWired, 1, true, RecordStop::Truncated, 6},
};
// Named by case, as in the fields suite.
INSTANTIATE_TEST_SUITE_P(Ends, ParseEnd, ::testing::ValuesIn(kEnds), [](const auto& info) { return info.param.name; });

// An LVAR byte as hex text and the number of data bytes it announces.
struct LvarCase {
    const char* lvar;
    std::size_t length;
};

// The data length of each binary LVAR: the record takes exactly that many bytes, and the record
// after it is read from the next byte.
TEST(RecordParser, BinaryLvarLengths) {
    // E0..EF give LVAR - E0 bytes, so EF gives 15. F0..F4 give 4 * (LVAR - EC), so F1 gives 4 * 5
    // = 20 and F4 gives 32. F5 and F6 give 48 and 64.
    const LvarCase cases[] = {{"E0", 0},  {"E1", 1},  {"EF", 15}, {"F0", 16}, {"F1", 20},
                              {"F2", 24}, {"F3", 28}, {"F4", 32}, {"F5", 48}, {"F6", 64}};
    for (const LvarCase& c : cases) {
        RecordParser parser;
        std::vector<TVariable_MBus> list;
        // Each payload is the announced number of 5A bytes followed by R, so any miscount moves
        // the point where the second record starts.
        const auto bytes =
            hexBytes(std::string("0D 13 ") + c.lvar + " " + repeat("5A ", static_cast<int>(c.length)) + R);
        const auto result = parser.parse(bytes, list);
        EXPECT_EQ(result.stop, RecordStop::EndOfData) << c.lvar;
        ASSERT_EQ(list.size(), 2u) << c.lvar;
        EXPECT_EQ(list[0].nbyte, static_cast<int>(c.length)) << c.lvar;
        EXPECT_EQ(list[0].totdati, repeat("5A", static_cast<int>(c.length))) << c.lvar;
        EXPECT_EQ(list[0].DataFieldStr, "Variable Length - Binary Number with " + std::to_string(c.length) + " Bytes")
            << c.lvar;
        // R decodes to 123456.789 only if the parse resumed exactly at its DIF, which shows the
        // LVAR record took exactly its announced length.
        EXPECT_EQ(list[1].ValueStr, "123456.789") << c.lvar;
    }
}

// The bytes after DIF 0F or 1F are the manufacturer's; they are kept as they came.
TEST(RecordParser, KeepsManufacturerData) {
    RecordParser parser;
    std::vector<TVariable_MBus> list;
    // The three bytes after 0F are returned as they came, FF included.
    const auto manufacturer = parser.parse(hexBytes(R + "0F 01 02 FF"), list);
    EXPECT_EQ(manufacturer.stop, RecordStop::ManufacturerData);
    EXPECT_EQ(manufacturer.manufacturerData, (std::vector<std::uint8_t>{0x01, 0x02, 0xFF}));
    EXPECT_FALSE(manufacturer.partial());

    // The same parser is reused. After 1F the byte 2F is kept as manufacturer data, not read as a
    // filler, and last turns false.
    const auto more = parser.parse(hexBytes("1F 2F"), list);
    EXPECT_FALSE(more.last);
    EXPECT_EQ(more.manufacturerData, (std::vector<std::uint8_t>{0x2F}));

    // A parse with nothing after 1F, and one with no 0F or 1F at all, both return empty
    // manufacturer data, so nothing carries over from an earlier parse by this parser.
    EXPECT_TRUE(parser.parse(hexBytes("1F"), list).manufacturerData.empty());
    EXPECT_TRUE(parser.parse(hexBytes(R), list).manufacturerData.empty());
    // Only the two R records were added; 0F and 1F produce no entry in the list.
    EXPECT_EQ(list.size(), 2u);
}

// A parse is partial when it stopped at a record it could not read; the telegram's own ends are not.
TEST(RecordParser, PartialStops) {
    // The four stops that end a telegram normally are not partial.
    for (const RecordStop stop : {RecordStop::EndOfData, RecordStop::ManufacturerData, RecordStop::MoreTelegrams,
                                  RecordStop::ApplicationError}) {
        EXPECT_FALSE(isPartial(stop)) << static_cast<int>(stop);
    }
    // Every stop at a record that could not be read, and a stop at surplus bytes, counts as
    // partial.
    for (const RecordStop stop :
         {RecordStop::SpecialFunction, RecordStop::Selection, RecordStop::AnyVif, RecordStop::Truncated,
          RecordStop::TooManyDIFEs, RecordStop::TooManyVIFEs, RecordStop::ReservedLvar, RecordStop::SurplusBytes}) {
        EXPECT_TRUE(isPartial(stop)) << static_cast<int>(stop);
    }
}

// Values sent most significant byte first (CI 76) read the same as the least significant first;
// the data text keeps the order received.
TEST(RecordParser, MostSignificantByteFirst) {
    RecordParser parser;
    std::vector<TVariable_MBus> list;
    // The same values as in the other tests, sent most significant byte first. 07 5B CD 15 still
    // reads 123456.789 and F2 34 reads -234. The FC record's unit bytes 25 52 48 read "%RH" in the
    // order sent, and its data 11 D4 = 4564 is scaled by VIFE 74 to 45.64.
    const auto result = parser.parse(hexBytes("04 13 07 5B CD 15  02 6C 28 21  0A 16 F2 34  0C 78 12 34 56 78 "
                                              "0D FD 11 03 41 42 43  02 FC 03 25 52 48 74 11 D4  0A 16 12 3A"),
                                     list, ByteOrder::MsbFirst);
    EXPECT_EQ(result.stop, RecordStop::EndOfData);
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0].ValueStr, "123456.789");
    // totdati keeps the bytes in the order received; only the value is read the other way round.
    EXPECT_EQ(list[0].totdati, "075BCD15");
    EXPECT_EQ(list[1].ValueStr, "01/08/17");
    EXPECT_EQ(list[2].ValueStr, "-234");
    EXPECT_EQ(list[3].ValueStr, "12345678");
    EXPECT_EQ(list[4].ValueStr, "ABC");  // characters in reading order
    EXPECT_EQ(list[5].VIF_ASCII, "%RH");
    EXPECT_EQ(list[5].ValueStr, "45.64");
    EXPECT_EQ(list[6].ValueStr, "Invalid (123A)");  // the digits as received
    EXPECT_TRUE(list[6].Value_Invalid);
}

TEST(RecordParser, WirelessFillersLeavePlaceholders) {
    // With a wireless parser the fillers do not vanish. Each 2F, at the start and at the end,
    // becomes a placeholder entry of its own around the real record.
    RecordParser parser(mtWireless);
    std::vector<TVariable_MBus> list;
    parser.parse(hexBytes("2F " + R + "2F"), list);
    ASSERT_EQ(list.size(), 3u);
    for (const std::size_t i : {0u, 2u}) {
        EXPECT_FALSE(list[i].Real_Wireless_Var);
        EXPECT_EQ(list[i].DIF, "$2F");
        EXPECT_EQ(list[i].DataFieldStr, "Special Function");
        EXPECT_TRUE(list[i].Enable);
    }
    EXPECT_TRUE(list[1].Real_Wireless_Var);
    EXPECT_EQ(list[1].ValueStr, "123456.789");
}

// Each record knows where its bytes lie: DIF, DIFEs, VIF, plain-text unit, VIFEs and data.
TEST(RecordParser, RecordsKnowWhereTheyLie) {
    RecordParser parser(mtWireless);
    std::vector<TVariable_MBus> list;
    // filler | 32-bit volume | with a DIFE | with a VIFE | plain-text unit "%" | 2 bytes
    parser.parse(hexBytes("2F 04 13 15 CD 5B 07 84 01 13 01 00 00 00 02 FD 17 00 00 01 7C 01 25 07"), list);
    // Pairs of offset and length in the input. The filler at 0 takes 1 byte and R at 1 takes 6.
    // "84 01 13 01 00 00 00" at 7 takes 7 with its DIFE, and "02 FD 17 00 00" at 14 takes 5. "01
    // 7C 01 25 07" at 19 takes 5, counting the unit's length byte and its text.
    const std::vector<std::pair<std::size_t, std::size_t>> expected = {{0, 1}, {1, 6}, {7, 7}, {14, 5}, {19, 5}};
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].Record_Offset, expected[i].first) << i;
        EXPECT_EQ(list[i].Record_Length, expected[i].second) << i;
    }
}

TEST(RecordParser, AppendsToTheList) {
    // parse appends to the list: the second call adds at index 1 and leaves the first record in
    // place.
    RecordParser parser;
    std::vector<TVariable_MBus> list;
    parser.parse(hexBytes(R), list);
    parser.parse(hexBytes("02 6C 21 28"), list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].ValueStr, "123456.789");
    EXPECT_EQ(list[1].ValueStr, "01/08/17");
}

TEST(RecordParser, UsesTheCallersDecimalSeparator) {
    // The second constructor argument replaces the decimal point in the value text, so 123456789 *
    // 10^-3 reads "123456,789".
    RecordParser parser(mtWired, ",");
    std::vector<TVariable_MBus> list;
    parser.parse(hexBytes(R), list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].ValueStr, "123456,789");
}

// The VIFEs of one record must not carry over into the next: a phase VIFE at the end of a
// chain names no phase.
TEST(RecordParser, WorkingBuffersStartEmptyForEachRecord) {
    RecordParser parser;
    std::vector<TVariable_MBus> list;
    // The first record has VIF 93, phase VIFE FC, then 01 naming phase L1, with data 0A 00. In the
    // second the chain ends at 7C, so no byte follows to name a phase. A 01 left over from the
    // first record would make the second read "At Phase L1" as well.
    parser.parse(hexBytes("02 93 FC 01 0A 00 02 93 7C 0A 00"), list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Desc_Type_Data, "Volume m3 - At Phase L1");
    EXPECT_EQ(list[1].Desc_Type_Data, "Volume m3");
}

}  // namespace
}  // namespace cardenor::scan
