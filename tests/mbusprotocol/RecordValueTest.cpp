// Single data records through the record parser and value decoder: description, value text,
// codes and data field text, each worked out by hand from the record bytes.
#include <gtest/gtest.h>

#include "mbusprotocol/RecordParser.h"
#include "scan/ScanTestSupport.h"

namespace cardenor::scan {
namespace {

// One record's bytes and what the decoder must make of them. typeData and typeDataVife are the
// codes the decoder assigns, compared as plain integers. dataFieldText is the text for the DIF's
// data field or the LVAR.
struct ValueCase {
    const char* name;
    const char* bytes;
    const char* description;
    const char* value;
    int typeData;
    int typeDataVife;
    const char* dataFieldText;
    bool bcd;
};

// Prints the case name in gtest failure output.
std::ostream& operator<<(std::ostream& out, const ValueCase& c) { return out << c.name; }

class RecordValue : public ::testing::TestWithParam<ValueCase> {};

// Shared name generator for every table run on this fixture; each name must be unique within its
// table.
std::string caseName(const ::testing::TestParamInfo<ValueCase>& info) { return info.param.name; }

// Each case must be one whole record that ends the data. Every record read this way has Enable and
// Real_Wireless_Var set, Value_Invalid clear and Fixed_Unit -1, unlike the counters of a fixed
// data structure, which carry their unit code.
TEST_P(RecordValue, DecodesAsWorkedOut) {
    const ValueCase& c = GetParam();
    RecordParser parser;
    std::vector<TVariable_MBus> list;
    const auto result = parser.parse(test::hexBytes(c.bytes), list);
    ASSERT_EQ(result.stop, RecordStop::EndOfData);
    ASSERT_EQ(list.size(), 1u);
    const TVariable_MBus& var = list.front();
    EXPECT_EQ(var.Desc_Type_Data, c.description);
    EXPECT_EQ(var.ValueStr, c.value);
    EXPECT_EQ(var.type_data, static_cast<std::uint16_t>(c.typeData));
    EXPECT_EQ(var.Type_Data_Vife, c.typeDataVife);
    EXPECT_EQ(var.DataFieldStr, c.dataFieldText);
    EXPECT_EQ(var.Is_BCD, c.bcd);
    EXPECT_TRUE(var.Enable);
    EXPECT_TRUE(var.Real_Wireless_Var);
    EXPECT_FALSE(var.Value_Invalid);
    EXPECT_EQ(var.Fixed_Unit, -1);
}

// Integers are signed: 80 is -128 and FE FF FF is -2. Six FF bytes are -1, which VIF 13 scales to
// -0.001, and the smallest 64-bit value prints with 15 significant digits. 7FFFFFFF = 2147483647
// under VIF 07 gives 21474836470000, a factor of 10^4. 00 00 C0 3F is the float 1.5. Values below
// 0.00001 print in scientific form: 0F = 15 under VIF 40 gives 1.5E-6, while 64 = 100 gives
// 0.00001 in fixed form. VIFs 6F and 7B with no extension give no description but still give the
// raw value.
const ValueCase kNumbers[] = {
    {"Int32Volume", "04 13 15 CD 5B 07", "Volume m3", "123456.789", 2, 0, "32 Bit Integer", false},
    {"Int32Zero", "04 13 00 00 00 00", "Volume m3", "0", 2, 0, "32 Bit Integer", false},
    {"Int8Negative", "01 16 80", "Volume m3", "-128", 2, 0, "8 Bit Integer", false},
    {"Int24Negative", "03 16 FE FF FF", "Volume m3", "-2", 2, 0, "24 Bit Integer", false},
    {"Int48Negative", "06 13 FF FF FF FF FF FF", "Volume m3", "-0.001", 2, 0, "48 Bit Integer", false},
    {"Int64Smallest", "07 16 00 00 00 00 00 00 00 80", "Volume m3", "-9.22337203685478E18", 2, 0, "64 Bit Integer",
     false},
    {"EnergyTimesTen", "04 07 FF FF FF 7F", "Energy Wh", "21474836470000", 0, 0, "32 Bit Integer", false},
    {"Real", "05 2B 00 00 C0 3F", "Power W", "1.5", 6, 0, "32 Bit Real", false},
    {"NoData", "00 13", "Volume m3", "0", 2, 0, "", false},
    {"FlowBelowTenMicro", "01 48 05", "Volume Flow ext. m3/s", "5E-9", 10, 0, "8 Bit Integer", false},
    {"FlowScientificFraction", "01 40 0F", "Volume Flow ext. m3/min", "1.5E-6", 9, 0, "8 Bit Integer", false},
    {"FlowTenMicroIsFixed", "01 40 64", "Volume Flow ext. m3/min", "0.00001", 9, 0, "8 Bit Integer", false},
    {"DurationByKey", "01 72 05", "Averaging Duration Hours", "5", 17, 0, "8 Bit Integer", false},
    {"ManufacturerSpecificVif", "01 7F 05", "Manufacturer Specific", "5", 65535, 0, "8 Bit Integer", false},
    {"Vif6FHasNoText", "01 6F 05", "", "5", 65535, 0, "8 Bit Integer", false},
    {"Vif7BWithoutExtension", "01 7B 05", "", "5", 19, 0, "8 Bit Integer", false},
};
INSTANTIATE_TEST_SUITE_P(Numbers, RecordValue, ::testing::ValuesIn(kNumbers), caseName);

// BCD bytes come least significant first, so 78 56 34 12 reads 12345678. An F in the high nibble
// of the last byte is a minus sign: 34 F2 reads -234 and F5 alone reads -5. Under VIF 5A, 34 02
// reads 234, shown as 23.4. LVARs C2 and D2 announce 4 digits of positive and negative BCD. They
// leave Is_BCD false, unlike BCD coded in the DIF.
const ValueCase kBcd[] = {
    {"FabricationNumber", "0C 78 78 56 34 12", "Fabrication No", "12345678", 23, 0, "8 Digit BCD", true},
    {"MinusNibble4", "0A 16 34 F2", "Volume m3", "-234", 2, 0, "4 Digit BCD", true},
    {"MinusNibble8", "0C 16 78 56 34 F1", "Volume m3", "-1345678", 2, 0, "8 Digit BCD", true},
    {"MinusNibbleAlone", "09 16 F5", "Volume m3", "-5", 2, 0, "2 Digit BCD", true},
    {"TwelveDigits", "0E 16 56 34 12 90 78 56", "Volume m3", "567890123456", 2, 0, "12 Digit BCD", true},
    {"FlowTemperature", "0A 5A 34 02", "Flow Temperature °C", "23.4", 12, 0, "4 Digit BCD", true},
    {"LvarPositiveBcd", "0D 16 C2 34 12", "Volume m3", "1234", 2, 0,
     "Variable Length - Positive BCD Number with 4 digits", false},
    {"LvarNegativeBcd", "0D 16 D2 34 12", "Volume m3", "-1234", 2, 0,
     "Variable Length - Negative BCD Number with 4 digits", false},
};
INSTANTIATE_TEST_SUITE_P(Bcd, RecordValue, ::testing::ValuesIn(kBcd), caseName);

// LVAR E0..EF: a binary number of LVAR - E0 bytes; F0..F4 of 4 * (LVAR - EC), F5 of 48 and F6 of 64
// bytes. Up to 8 bytes it is an unsigned number (scaled by the VIF), beyond that its bytes in
// hexadecimal, most significant first.
const ValueCase kBinaryLvar[] = {
    {"TwoBytes", "0D 16 E2 34 12", "Volume m3", "4660", 2, 0, "Variable Length - Binary Number with 2 Bytes", false},
    {"ThreeBytesScaled", "0D 13 E3 15 CD 5B", "Volume m3", "6016.277", 2, 0,
     "Variable Length - Binary Number with 3 Bytes", false},
    {"NoBytes", "0D 16 E0", "Volume m3", "0", 2, 0, "Variable Length - Binary Number with 0 Bytes", false},
    {"EightBytesUnsigned", "0D 16 E8 FF FF FF FF FF FF FF FF", "Volume m3", "1.84467440737096E19", 2, 0,
     "Variable Length - Binary Number with 8 Bytes", false},
    {"NineBytesInHex", "0D 16 E9 01 02 03 04 05 06 07 08 09", "Volume m3", "090807060504030201", 2, 0,
     "Variable Length - Binary Number with 9 Bytes", false},
    {"F0IsSixteenBytes", "0D 7C 02 50 57 F0 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F", "Vif in following String",
     "0F0E0D0C0B0A09080706050403020100", 21, 0, "Variable Length - Binary Number with 16 Bytes", false},
};
// In the table above, 34 12 reads 0x1234 = 4660. 15 CD 5B reads 6016277, which VIF 13 scales to
// 6016.277. Eight FF bytes read unsigned as 18446744073709551615, printed to 15 significant
// digits. Nine or more bytes are shown in hex from the last byte back.
INSTANTIATE_TEST_SUITE_P(BinaryLvar, RecordValue, ::testing::ValuesIn(kBinaryLvar), caseName);

const ValueCase kTimePoints[] = {
    {"TypeG", "02 6C 21 28", "Time Point Date (Type G)", "01/08/17", 20, 0, "16 Bit Integer", false},
    {"TypeF", "04 6D 1E 0C AF 23", "Time Point Date and Time (Type F)", "15/03/21 12:30", 20, 0, "32 Bit Integer",
     false},
    {"TypeJ", "03 6D 05 1E 0C", "Time Point Extended Time Point (Type J)", "12:30:05", 20, 0, "24 Bit Integer", false},
    {"TypeI", "06 6D 05 1E 6C AF 23 00", "Time Point Extended Date and Time Point (Type I)",
     "Wednesday 15/03/21 12:30:05", 20, 0, "48 Bit Integer", false},
    {"TimePointOtherField", "01 6D 05", "", "5", 20, 0, "8 Bit Integer", false},
    {"DateVifeTypeG", "02 93 42 21 28", "Volume m3 - Date(/Time) of Begin of First Lower Limit Exceed", "01/08/17", 2,
     99, "16 Bit Integer", false},
    {"DateVifeTypeF", "04 93 6F 1E 0C AF 23", "Volume m3 - Date(/Time) of End of Last", "15/03/21 12:30", 2, 102,
     "32 Bit Integer", false},
    {"DateVifeOtherFieldIsNumber", "01 93 42 07", "Volume m3 - Date(/Time) of Begin of First Lower Limit Exceed",
     "0.007", 2, 99, "8 Bit Integer", false},
};
INSTANTIATE_TEST_SUITE_P(TimePoints, RecordValue, ::testing::ValuesIn(kTimePoints), caseName);

// After VIF FD the VIFE picks the quantity. Data FD 08 = 0x08FD = 2301 gives 230.1 under 48, and
// D2 04 = 1234 gives 1.234 under 59 and 123.4 under 02. In ExtensionCodeWins, VIFE 97 sets code
// 18, the same as FD 17, and the 00 after it adds only the text "None". After FB, VIFE 00 scales
// 1234 to 123.4 MWh. The reserved FB code 86 leaves the value unscaled, and the code comes from
// the VIFE 3B that follows.
const ValueCase kExtensions[] = {
    {"Volts", "02 FD 48 FD 08", "Electric Units Volts", "230.1", 19, 38, "16 Bit Integer", false},
    {"Amperes", "02 FD 59 D2 04", "Electric Units A", "1.234", 19, 39, "16 Bit Integer", false},
    {"CreditScaled", "02 FD 02 D2 04", "Credit of (currency units)", "123.4", 19, 1, "16 Bit Integer", false},
    {"SecurityKey", "01 FD 19 05", "Security Key", "5", 19, 126, "8 Bit Integer", false},
    {"FdReserved23", "01 FD 23 05", "Reserved", "5", 19, 0, "8 Bit Integer", false},
    {"ExtensionCodeWins", "01 FD 97 00 05", "Error Flag (Binary) - None", "5", 19, 18, "8 Bit Integer", false},
    {"FbEnergyMWh", "02 FB 00 D2 04", "Energy MWh", "123.4", 19, 51, "16 Bit Integer", false},
    {"FbReservedLetsVifeCode", "02 FB 86 3B D2 04",
     "Reserved - Accumulation Only if Positive Contributions (Forward Flow Contribution)", "1234", 19, 95,
     "16 Bit Integer", false},
};
INSTANTIATE_TEST_SUITE_P(Extensions, RecordValue, ::testing::ValuesIn(kExtensions), caseName);

// VIFEs after the first add to the description. 73 divides by 10^3 again, so 123456789 becomes
// 123.456789, and 7D multiplies 5 by 10^3. When two VIFEs both carry a code, the first one's code
// is kept: 3B then 3E keep 95. After VIF FF, 3B is not read as a standard VIFE; after FD, 17 is
// the extension's own code. Phase VIFE FC takes the next byte as the phase: 01 gives L1 and 10
// gives absolute count. An unknown 88 names nothing, and the 3B after it is still read. 7C at the
// end of the chain names no phase, and 0A 00 = 10 gives 0.01.
const ValueCase kOrthogonal[] = {
    {"ForwardFlow", "04 93 3B 15 CD 5B 07",
     "Volume m3 - Accumulation Only if Positive Contributions (Forward Flow Contribution)", "123456.789", 2, 95,
     "32 Bit Integer", false},
    {"ReservedVife", "04 84 0A 10 27 00 00", "Energy Wh - Reserved", "100000", 0, 0, "32 Bit Integer", false},
    {"CorrectionFactor", "04 93 73 15 CD 5B 07", "Volume m3 - Multiplicative Correction Factor: 10^(-3)", "123.456789",
     2, 103, "32 Bit Integer", false},
    {"TimesThousand", "01 96 7D 05", "Volume m3 - Multiplicative Correction Factor: 10^(3)", "5000", 2, 105,
     "8 Bit Integer", false},
    {"FirstCodeWins", "04 93 BB 3E 15 CD 5B 07",
     "Volume m3 - Accumulation Only if Positive Contributions (Forward Flow Contribution) - Value at Base Conditions",
     "123456.789", 2, 95, "32 Bit Integer", false},
    {"NoneAfterFF", "01 FF 3B 05", "Manufacturer Specific", "5", 65535, 0, "8 Bit Integer", false},
    {"NotAfterFdWithoutBit7", "01 FD 17 05", "Error Flag (Binary)", "5", 19, 18, "8 Bit Integer", false},
    {"PhaseL1", "02 FD C8 FC 01 FD 08", "Electric Units Volts - At Phase L1", "230.1", 19, 38, "16 Bit Integer", false},
    {"PhaseAbsoluteCount", "02 FD C8 FC 10 FD 08",
     "Electric Units Volts - Accumulation of abs. Value for Both Positive and Negative Contribution (Absolute Count)",
     "230.1", 19, 38, "16 Bit Integer", false},
    {"PhaseUnknownThenMore", "02 FD C8 FC 88 3B FD 08",
     "Electric Units Volts - Accumulation Only if Positive Contributions (Forward Flow Contribution)", "230.1", 19, 38,
     "16 Bit Integer", false},
    {"PhaseAtChainEnd", "02 93 7C 0A 00", "Volume m3", "0.01", 2, 0, "16 Bit Integer", false},
};
INSTANTIATE_TEST_SUITE_P(Orthogonal, RecordValue, ::testing::ValuesIn(kOrthogonal), caseName);

// After VIFE 7F/FF ("the following VIFEs are manufacturer specific") the rest of the chain is the
// manufacturer's: no standard text, code or factor comes from it.
const ValueCase kManufacturerVifes[] = {
    {"ExtensionThenFF", "02 FD C9 FF 01 ED 00",
     "Electric Units Volts - Next VIFEs and Data of This Block Are Manufacturer Specific", "237", 19, 38,
     "16 Bit Integer", false},
    {"PrimaryThenFF", "02 AC FF 01 4F 00", "Power W - Next VIFEs and Data of This Block Are Manufacturer Specific",
     "790", 6, 107, "16 Bit Integer", false},
    {"LongerChain", "01 93 FF 81 BB 70 05", "Volume m3 - Next VIFEs and Data of This Block Are Manufacturer Specific",
     "0.005", 2, 107, "8 Bit Integer", false},
    {"Last7F", "01 93 7F 05", "Volume m3 - Next VIFEs and Data of This Block Are Manufacturer Specific", "0.005", 2,
     107, "8 Bit Integer", false},
};
// In the table above, 0.005 is 5 scaled only by VIF 93; the 70 after FF plays no part. 4F 00 = 79
// reads 790 under VIF AC, and ED 00 reads 237 after FD C9 FF.
INSTANTIATE_TEST_SUITE_P(ManufacturerVifes, RecordValue, ::testing::ValuesIn(kManufacturerVifes), caseName);

// Character strings are sent last character first; they read in the right order. A plain-text
// unit changes the unit, not the coding of the data.
const ValueCase kTexts[] = {
    {"PlainTextUnitWithString", "0D 7C 03 6C 2F 68 04 54 53 45 54", "Vif in following String", "TEST", 21, 0,
     "Variable Length - ASCII String with 4characters", false},
    {"PlainTextUnitWithNumber", "02 FC 03 48 52 25 74 D4 11",
     "Vif in following String - Multiplicative Correction Factor: 10^(-2)", "45.64", 21, 103, "16 Bit Integer", false},
    {"StringWithOtherVif", "0D FD 0B 06 35 33 32 44 56 52", "Parameter Set Identification", "RVD235", 19, 6,
     "Variable Length - ASCII String with 6characters", false},
    {"StringHighCharacters", "0D FD 11 02 43 B0", "Customer", "°C", 19, 12,
     "Variable Length - ASCII String with 2characters", false},
    {"EmptyString", "0D FD 11 00", "Customer", "", 19, 12, "Variable Length - ASCII String with 0characters", false},
};
// Strings read from the last byte to the first: 35 33 32 44 56 52 reads "RVD235" and 43 B0 reads
// "°C". With a plain-text unit over a 16-bit field, D4 11 = 4564 is scaled by VIFE 74 to 45.64.
INSTANTIATE_TEST_SUITE_P(Texts, RecordValue, ::testing::ValuesIn(kTexts), caseName);

// value is the text expected in ValueStr. For an invalid value it wraps the received digits or the
// decoded time; invalid is the expected Value_Invalid.
struct InvalidCase {
    const char* name;
    const char* bytes;
    const char* description;
    const char* value;
    bool invalid;
};

std::ostream& operator<<(std::ostream& out, const InvalidCase& c) { return out << c.name; }

class ValueValidity : public ::testing::TestWithParam<InvalidCase> {};

// Each case must still end at EndOfData: an invalid value flags its record but does not stop the
// parse.
TEST_P(ValueValidity, ShowsWhatCameAndFlagsIt) {
    const InvalidCase& c = GetParam();
    RecordParser parser;
    std::vector<TVariable_MBus> list;
    ASSERT_EQ(parser.parse(test::hexBytes(c.bytes), list).stop, RecordStop::EndOfData);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Desc_Type_Data, c.description);
    EXPECT_EQ(list[0].ValueStr, c.value);
    EXPECT_EQ(list[0].Value_Invalid, c.invalid);
}

// BCD digits A..E, and F anywhere but as the leading minus sign, are error states; a type F time
// point with its IV bit (bit 7 of the minute byte) set is invalid. Type G has no such bit.
const InvalidCase kValidity[] = {
    {"BcdDigitA", "09 16 1A", "Volume m3", "Invalid (1A)", true},
    {"BcdErrorDigits", "0C 78 EE EE EE EE", "Fabrication No", "Invalid (EEEEEEEE)", true},
    {"BcdSignThenBadDigit", "0A 16 34 FA", "Volume m3", "Invalid (FA34)", true},
    {"BcdFNotLeading", "0A 16 F4 12", "Volume m3", "Invalid (12F4)", true},
    {"BcdFLowNibbleOfLastByte", "0A 16 34 1F", "Volume m3", "Invalid (1F34)", true},
    {"LvarBcdBadDigit", "0D 16 C2 3A 12", "Volume m3", "Invalid (123A)", true},
    {"BcdLeadingMinusIsValid", "0A 16 34 F2", "Volume m3", "-234", false},
    {"TypeFInvalidBit", "04 6D 9E 0C AF 23", "Time Point Date and Time (Type F)", "Invalid (15/03/21 12:30)", true},
    {"TypeFValid", "04 6D 1E 0C AF 23", "Time Point Date and Time (Type F)", "15/03/21 12:30", false},
    {"DateVifeTypeFInvalidBit", "04 93 6F 9E 0C AF 23", "Volume m3 - Date(/Time) of End of Last",
     "Invalid (15/03/21 12:30)", true},
    {"TypeGHasNoInvalidBit", "02 6C FF FF", "Time Point Date (Type G)", "31/15/127", false},
};
// Digits inside "Invalid (...)" read most significant byte first: 34 FA shows as FA34, and 3A 12
// in an LVAR as 123A. An F in the low nibble of the last byte (1F) is invalid, and so is F4 in the
// first byte. In type F the minute byte 9E has bit 7 set over minute 30, so the time still shows
// but is wrapped as invalid. Type G FF FF reads day 31, month 15, year 127 with no flag.
INSTANTIATE_TEST_SUITE_P(Values, ValueValidity, ::testing::ValuesIn(kValidity),
                         [](const ::testing::TestParamInfo<InvalidCase>& info) {
                             // name is a const char*, so it is turned into std::string for the
                             // test name.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace cardenor::scan
