// The one-line label of a record tells it from its neighbours; meter text in it is escaped.
#include <gtest/gtest.h>

#include "mbusprotocol/MediumName.h"
#include "mbusprotocol/RecordLabel.h"
#include "mbusprotocol/RecordParser.h"
#include "scan/ScanTestSupport.h"

namespace cardenor::scan {
namespace {

struct LabelCase {
    const char* name;
    const char* record;  // one data record as hex
    const char* label;
};

class RecordLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(RecordLabels, ShowWhatSetsTheRecordApart) {
    RecordParser parser;
    std::vector<TVariable_MBus> list;
    parser.parse(test::hexBytes(GetParam().record), list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(RecordLabel::text(list[0]), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(
    Records, RecordLabels,
    ::testing::Values(
        // Instantaneous, storage 0, tariff 0, subunit 0: nothing to add.
        LabelCase{"Plain", "04 13 15 CD 5B 07", "Volume m3 = 123456.789"},
        // DIF 14: maximum; DIF 24: minimum; DIF 34: value during error.
        LabelCase{"Maximum", "14 13 15 CD 5B 07", "Volume m3 = 123456.789 (maximum)"},
        LabelCase{"Minimum", "24 13 15 CD 5B 07", "Volume m3 = 123456.789 (minimum)"},
        LabelCase{"DuringError", "34 13 15 CD 5B 07", "Volume m3 = 123456.789 (during error)"},
        // DIF 44: storage 1; DIFE 10: tariff 1; DIFE 40: subunit 1; DIFE 02: storage 2*2 = 4.
        LabelCase{"Storage", "44 13 15 CD 5B 07", "Volume m3 = 123456.789 (storage 1)"},
        LabelCase{"Tariff", "84 10 13 15 CD 5B 07", "Volume m3 = 123456.789 (tariff 1)"},
        LabelCase{"SubunitAndStorage", "C4 42 13 15 CD 5B 07", "Volume m3 = 123456.789 (storage 5, subunit 1)"},
        LabelCase{"AllOfThem", "D4 50 13 15 CD 5B 07",
                  "Volume m3 = 123456.789 (maximum, storage 1, tariff 1, subunit 1)"},
        // An Elvaco humidity: VIF FC, unit "%RH" (sent last character first), VIFE 74 (10^-2),
        // 16-bit 4572.
        LabelCase{"PlainTextUnit", "02 FC 03 48 52 25 74 DC 11",
                  "\"%RH\" - Multiplicative Correction Factor: 10^(-2) = 45.72 %RH"},
        // A string record holding ESC [ 2 J and BEL (sent last character first).
        LabelCase{"ControlCharactersEscaped", "0D FD 11 05 07 4A 32 5B 1B", "Customer = \\x1B[2J\\x07"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordLabel, ReservedFixedStructureUnitIsFlagged) {
    TVariable_MBus var;
    var.Desc_Type_Data = "Reserved";
    var.ValueStr = "12345678";
    var.Fixed_Unit = 0x3B;
    var.Unit_Reserved = true;
    EXPECT_EQ(RecordLabel::text(var), "Reserved = 12345678 (raw count, reserved unit code 3B)");
}

struct MediumCase {
    const char* name;
    int code;
    const char* text;
};

class MediumNames : public ::testing::TestWithParam<MediumCase> {};

TEST_P(MediumNames, StandBesideTheNumber) { EXPECT_EQ(mediumText(GetParam().code), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Codes, MediumNames,
                         ::testing::Values(MediumCase{"Other", 0, "0 (other)"},
                                           MediumCase{"Electricity", 2, "2 (electricity)"},
                                           MediumCase{"Gas", 3, "3 (gas)"}, MediumCase{"Heat", 4, "4 (heat)"},
                                           MediumCase{"Water", 7, "7 (water)"},
                                           MediumCase{"HeatCostAllocator", 8, "8 (heat cost allocator)"},
                                           MediumCase{"ColdWater", 0x16, "22 (cold water)"},
                                           MediumCase{"RadioConverter", 0x37, "55 (radio converter, meter side)"},
                                           MediumCase{"Reserved", 0x10, "16 (reserved)"},
                                           MediumCase{"LastReserved", 0xFF, "255 (reserved)"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cardenor::scan
