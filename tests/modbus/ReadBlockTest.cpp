#include "modbus/ReadBlock.h"

#include <gtest/gtest.h>

#include "ModbusTestSupport.h"

namespace cardenor::modbus {
namespace {

struct ValueCase {
    const char* name;
    BlockKind kind;
    std::vector<std::uint16_t> words;
    WordOrder order;
    std::string value;
};

class ValueCases : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueCases, ShowsTheRegistersAsTheValue) {
    ReadBlock block;
    block.kind = GetParam().kind;
    block.count = static_cast<int>(GetParam().words.size());
    EXPECT_EQ(valueText(block, GetParam().words, GetParam().order), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ValueCases,
    ::testing::Values(
        ValueCase{"Int16Positive", BlockKind::Integer, {0x1234}, WordOrder::LowFirst, "4660"},
        ValueCase{"Int16Negative", BlockKind::Integer, {0xFFFE}, WordOrder::HighFirst, "-2"},
        ValueCase{"Int32HighWordFirst", BlockKind::Integer, {0x0001, 0xE240}, WordOrder::HighFirst, "123456"},
        ValueCase{"Int32LowWordFirst", BlockKind::Integer, {0xE240, 0x0001}, WordOrder::LowFirst, "123456"},
        ValueCase{"Int32NegativeLowWordFirst", BlockKind::Integer, {0x1DC0, 0xFFFE}, WordOrder::LowFirst, "-123456"},
        ValueCase{"Int48Negative", BlockKind::Integer, {0xFFFF, 0xFFFF, 0xFFFF}, WordOrder::HighFirst, "-1"},
        ValueCase{"Int48Positive", BlockKind::Integer, {0x0000, 0x0001, 0x0000}, WordOrder::HighFirst, "65536"},
        ValueCase{"Int64LowWordFirst",
                  BlockKind::Integer,
                  {0x0000, 0x0000, 0x0000, 0x8000},
                  WordOrder::LowFirst,
                  "-9223372036854775808"},
        ValueCase{"FloatHighWordFirst", BlockKind::Float, {0x4049, 0x0FDB}, WordOrder::HighFirst, "3.1415927"},
        ValueCase{"FloatLowWordFirst", BlockKind::Float, {0x0000, 0xC2F7}, WordOrder::LowFirst, "-123.5"},
        ValueCase{
            "TimePoint", BlockKind::TimePoint, {2026, 12, 13, 8, 5, 9}, WordOrder::HighFirst, "2026-12-13 08:05:09"},
        ValueCase{"IdentNumberBcdDigits", BlockKind::IdentNumber, {0x1234, 0x5678}, WordOrder::HighFirst, "12345678"},
        ValueCase{"IdentNumberLowWordFirst", BlockKind::IdentNumber, {0x5678, 0x1234}, WordOrder::LowFirst, "12345678"},
        ValueCase{"NodeStateIsUnsigned", BlockKind::Unsigned, {0x00FF}, WordOrder::HighFirst, "255"},
        ValueCase{"ScaleIsSigned", BlockKind::Scale, {0xFFFD}, WordOrder::HighFirst, "-3"},
        ValueCase{"TextTwoCharactersARegister", BlockKind::Text, {0x6B57, 0x6800}, WordOrder::HighFirst, "kWh"},
        ValueCase{"TextControlCharactersEscaped", BlockKind::Text, {0x411B}, WordOrder::HighFirst, "A\\x1B"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadBlock, AnIdentificationConvertedFromBcdIsShownAsTheInteger) {
    ReadBlock block;
    block.kind = BlockKind::IdentNumber;
    block.identAsInteger = true;
    const std::vector<std::uint16_t> words{0x00BC, 0x614E};
    EXPECT_EQ(valueText(block, words, WordOrder::HighFirst), "12345678");
}

TEST(ReadBlock, TheScaleIsAPowerOfTenAppliedExactly) {
    ReadBlock block;
    const std::vector<std::uint16_t> words{0x3039};  // 12345
    for (const auto& [scale, text] : std::vector<std::pair<int, std::string>>{
             {0, "12345"}, {-2, "123.45"}, {-5, "0.12345"}, {-7, "0.0012345"}, {3, "12345000"}}) {
        EXPECT_EQ(valueText(block, words, WordOrder::HighFirst, &scale), text) << scale;
    }
    EXPECT_EQ(decimalText(-50, -2), "-0.5");
    EXPECT_EQ(decimalText(0, 4), "0");
    EXPECT_EQ(decimalText(1200, -2), "12");
}

TEST(ReadBlock, BlocksFollowTheRegisterMapWithTheirKinds) {
    auto node = test::modbusNode("Heat meter", 5);
    node.Node_State = 1;
    node.Ident_Num = 2;
    auto energy = test::modbusVariable("Energy", 0, 2, 20);
    energy.Modbus_Scale = 22;
    auto flow = test::modbusVariable("Flow", 8, 1, 10);
    flow.Conv_Float = true;
    auto date = test::modbusVariable("Date", 20, 2, 30);
    date.TP_Mod_Regs = true;
    date.TP_Mod_Year = 40;
    node.Var_List = {energy, flow, date};
    const auto blocks = readBlocks({node}, 7);
    ASSERT_EQ(blocks.size(), 7u);
    EXPECT_EQ(blocks[0].kind, BlockKind::Unsigned);  // node state at 1
    EXPECT_EQ(blocks[1].kind, BlockKind::IdentNumber);
    EXPECT_EQ(blocks[1].count, 2);
    EXPECT_EQ(blocks[2].kind, BlockKind::Float);  // flow at 10, two registers
    EXPECT_EQ(blocks[2].count, 2);
    EXPECT_EQ(blocks[3].kind, BlockKind::Integer);  // energy at 20
    EXPECT_EQ(blocks[3].scaleRegister, 22);
    EXPECT_EQ(blocks[3].unit, "Wh");
    EXPECT_EQ(blocks[3].node, "1 Heat meter");
    EXPECT_EQ(blocks[3].variable, "1 Energy");
    EXPECT_EQ(blocks[4].kind, BlockKind::Scale);
    EXPECT_EQ(blocks[5].first, 30);  // the date's own register: published at its time-point block
    EXPECT_FALSE(blocks[5].published);
    EXPECT_EQ(blocks[6].kind, BlockKind::TimePoint);
    EXPECT_EQ(blocks[6].first, 40);
    EXPECT_EQ(blocks[6].count, 6);
}

TEST(ReadBlock, RawWordsAreHexadecimal) {
    const std::vector<std::uint16_t> words{0x0001, 0xE240, 0x000A};
    EXPECT_EQ(rawText(words), "0001 E240 000A");
}

}  // namespace
}  // namespace cardenor::modbus
