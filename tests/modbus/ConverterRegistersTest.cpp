// What the simulated converter publishes: its encoding of values on registers, and the line file
// it reads.
#include "converter-sim/ConverterRegisters.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "converter-sim/SimLineFile.h"
#include "mbusprotocol/RecordParser.h"
#include "scan/ScanTestSupport.h"

namespace cardenor::sim {
namespace {

// A meter at primary 4 (identification 12345678) with three records: a volume 12345 × 10^-3 m³
// (04 13), a flow temperature -7 × 10^-1 °C (02 5A, 16 bits) and a date 13/12/26 (02 6C).
SimLine oneMeter(MeterAnswers answers = MeterAnswers::All) {
    const auto frame = scan::test::longFrameWithCi(
        0x72, "78 56 34 12 A3 50 01 07 2A 00 00 00 04 13 39 30 00 00 02 5A F9 FF 02 6C 4D 3C", 0x04);
    SimLine line;
    line.meters.push_back(makeSimMeter("meter", 4, "", {frame}));
    line.meters.back().answers = answers;
    return line;
}

ImageVariable variable(std::uint16_t reg, int registers, std::uint16_t position) {
    ImageVariable v;
    v.reg = reg;
    v.registers = registers;
    v.position = position;
    return v;
}

BankImage image(std::vector<ImageVariable> variables, bool highFirst = true) {
    ImageNode node;
    node.address = {0, 0, 0, 4};
    node.varType = 1;  // by position
    node.nodeState = 1;
    node.identNumber = 2;
    node.accessNumber = 4;
    node.variables = std::move(variables);
    BankImage out;
    out.nodes = {node};
    out.floatHighWordFirst = highFirst;
    out.nodeStateValue = 0xEE;
    return out;
}

std::vector<std::uint16_t> words(const PublishedRegisters& p, int first, int count) {
    std::vector<std::uint16_t> out;
    for (int r = first; r < first + count; ++r) out.push_back(p.words.count(r) ? p.words.at(r) : 0xDEAD);
    return out;
}

using Words = std::vector<std::uint16_t>;

TEST(ConverterRegisters, NodeRegistersOfAMeterThatAnswers) {
    const auto p = converterRegisters(image({}), oneMeter());
    EXPECT_TRUE(p.notes.empty());
    EXPECT_EQ(words(p, 1, 1), Words{0});
    EXPECT_EQ(words(p, 2, 2), (Words{0x1234, 0x5678}));
    EXPECT_EQ(words(p, 4, 1), Words{0x2A});  // the telegram's access number
}

TEST(ConverterRegisters, ANodeWhoseMeterIsSilentShowsTheNodeStateValue) {
    auto img = image({variable(10, 2, 1)});
    const auto p = converterRegisters(img, oneMeter(MeterAnswers::None));
    EXPECT_EQ(words(p, 1, 1), Words{0xEE});
    EXPECT_EQ(words(p, 10, 2), (Words{0, 0}));
    ASSERT_EQ(p.notes.size(), 1u);
    EXPECT_NE(p.notes[0].find("does not answer"), std::string::npos) << p.notes[0];
    const auto missing = converterRegisters(img, {});
    EXPECT_NE(missing.notes.at(0).find("no such meter"), std::string::npos);
}

TEST(ConverterRegisters, ScaleRegisterCarriesThePowerOfTen) {
    auto volume = variable(10, 2, 1);
    volume.scale = 12;
    auto temperature = variable(20, 1, 2);
    temperature.scale = 21;
    const auto p = converterRegisters(image({volume, temperature}, false), oneMeter());
    EXPECT_EQ(words(p, 10, 2), (Words{12345, 0}));  // low word first
    EXPECT_EQ(words(p, 12, 1), Words{0xFFFD});      // -3: 12.345 m³
    EXPECT_EQ(words(p, 20, 1), Words{0xFFF9});      // -7
    EXPECT_EQ(words(p, 21, 1), Words{0xFFFF});      // -1: -0.7 °C
}

TEST(ConverterRegisters, PostOperationsAndRoundingWithoutAScale) {
    auto rounded = variable(10, 2, 1);        // 12.345 rounded: 12
    auto timesThousand = variable(12, 2, 1);  // " * 1000": 12345
    timesThousand.postOperation = 9;
    auto scaledDivided = variable(14, 2, 1);  // ": 10" with a scale: 1234 and -2
    scaledDivided.postOperation = 1;
    scaledDivided.scale = 16;
    const auto p = converterRegisters(image({rounded, timesThousand, scaledDivided}), oneMeter());
    EXPECT_EQ(words(p, 10, 2), (Words{0, 12}));
    EXPECT_EQ(words(p, 12, 2), (Words{0, 12345}));
    EXPECT_EQ(words(p, 14, 2), (Words{0, 1234}));
    EXPECT_EQ(words(p, 16, 1), Words{0xFFFE});
}

TEST(ConverterRegisters, FloatsTimePointsAndClamping) {
    auto flow = variable(10, 2, 1);
    flow.options = 1;  // Convert in Float: 12.345
    auto date = variable(20, 6, 3);
    date.timePoint = true;
    auto narrow = variable(30, 1, 1);  // 12345 × 10^-3 rounded is 12; fits
    auto tooLarge = variable(31, 1, 1);
    tooLarge.postOperation = 12;  // " * 1000000": 12345000, clamped to 32767
    const auto p = converterRegisters(image({flow, date, narrow, tooLarge}), oneMeter());
    EXPECT_EQ(words(p, 10, 2), (Words{0x4145, 0x851F}));  // 12.345f, high word first
    EXPECT_EQ(words(p, 20, 6), (Words{2026, 12, 13, 0, 0, 0}));
    EXPECT_EQ(words(p, 30, 1), Words{12});
    EXPECT_EQ(words(p, 31, 1), Words{0x7FFF});
}

TEST(ConverterRegisters, ByTypeFindsTheRecordOfTheSameKind) {
    auto node = image({});
    node.nodes[0].varType = 0;
    ImageVariable temperature = variable(10, 1, 1);  // position 1, but found by its type
    temperature.type = 12;                           // flow temperature
    node.nodes[0].variables = {temperature};
    const auto p = converterRegisters(node, oneMeter());
    EXPECT_TRUE(p.notes.empty()) << p.notes.front();
    EXPECT_EQ(words(p, 10, 1), Words{0xFFFF});  // -0.7 rounded: -1
    ImageVariable absent = variable(11, 1, 1);
    absent.type = 16;  // pressure: the meter sends none
    node.nodes[0].variables = {absent};
    const auto q = converterRegisters(node, oneMeter());
    ASSERT_EQ(q.notes.size(), 1u);
    EXPECT_NE(q.notes[0].find("no such record"), std::string::npos);
}

// A wireless meter (identification 12345678) sending a volume 12345 × 10^-3 m³ (04 13) and a flow
// temperature -7 × 10^-1 °C (02 5A), and a converter with a wireless node for it (state register 1,
// the volume at 10 with scale 12, the temperature at 20) whose key table holds `keys`.
const scan::Aes128::Key kMeterKey = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                     0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
const scan::WirelessAddress kRadioAddress{0x2C2D, 0x12345678, 0x01, 0x07};

SimLine radioLine(RadioSecurity security) {
    SimRadioMeter meter;
    meter.name = "water";
    meter.address = kRadioAddress;
    meter.security = security;
    meter.key = kMeterKey;
    meter.records = {0x04, 0x13, 0x39, 0x30, 0x00, 0x00, 0x02, 0x5A, 0xF9, 0xFF};
    SimLine line;
    line.radioMeters.push_back(meter);
    return line;
}

// The variables are found by type, as the scan saves them: an encrypted telegram's records follow
// two idle fillers, which take positions.
ImageVariable recordVariable(const scan::TVariable_MBus& record, std::uint16_t reg, int registers) {
    auto v = variable(reg, registers, 1);
    v.type = static_cast<std::uint8_t>(record.type_data);
    v.function = static_cast<std::uint8_t>(record.function_fild);
    v.storage = static_cast<std::uint32_t>(record.storage_number);
    v.tariff = static_cast<std::uint32_t>(record.tarif);
    v.unit = static_cast<std::uint8_t>(record.device);
    v.vife = static_cast<std::uint8_t>(record.Type_Data_Vife);
    return v;
}

BankImage radioImage(std::vector<ImageKey> keys) {
    std::vector<scan::TVariable_MBus> records;
    scan::RecordParser(scan::mtWireless).parse(radioLine(RadioSecurity::Plain).radioMeters[0].records, records);
    EXPECT_EQ(records.size(), 2u);
    auto volume = recordVariable(records.at(0), 10, 2);
    volume.scale = 12;
    auto out = image({volume, recordVariable(records.at(1), 20, 1)});
    out.nodes[0].varType = 0;
    out.nodes[0].wireless = true;
    out.nodes[0].address = {0x12, 0x34, 0x56, 0x78};
    out.nodes[0].identNumber = 0;
    out.keys = std::move(keys);
    return out;
}

ImageKey keyEntry(scan::Aes128::Key key, bool enabled = true, scan::WirelessAddress meter = kRadioAddress) {
    return {meter, key, enabled};
}

struct RadioKeyCase {
    const char* name;
    RadioSecurity security;
    std::vector<ImageKey> keys;
    const char* reason;  // nullptr: the values are published
};

scan::Aes128::Key otherKey() {
    auto key = kMeterKey;
    key[15] ^= 0x01;
    return key;
}

scan::WirelessAddress otherVersion() {
    auto address = kRadioAddress;
    address.version = 2;
    return address;
}

class RadioKeys : public ::testing::TestWithParam<RadioKeyCase> {};

TEST_P(RadioKeys, OnlyTheRightKeyInTheKeyTablePublishesTheMetersValues) {
    const auto& c = GetParam();
    const auto p = converterRegisters(radioImage(c.keys), radioLine(c.security));
    // What the meter's plain records give, through the same encoding.
    const auto plain = converterRegisters(radioImage({}), radioLine(RadioSecurity::Plain));
    ASSERT_TRUE(plain.notes.empty()) << plain.notes.front();
    EXPECT_EQ(words(plain, 10, 3), (Words{0, 12345, 0xFFFD}));  // 12.345 m³
    EXPECT_EQ(words(plain, 20, 1), Words{0xFFFF});              // -0.7 °C rounded
    if (!c.reason) {
        EXPECT_TRUE(p.notes.empty()) << p.notes.front();
        EXPECT_EQ(p.words, plain.words);
        EXPECT_EQ(words(p, 1, 1), Words{0});
        return;
    }
    EXPECT_EQ(words(p, 1, 1), Words{0xEE});  // the state of a node not read
    EXPECT_EQ(words(p, 10, 3), (Words{0, 0, 0}));
    EXPECT_EQ(words(p, 20, 1), Words{0});
    ASSERT_EQ(p.notes.size(), 1u);
    EXPECT_NE(p.notes[0].find("wireless 12345678"), std::string::npos) << p.notes[0];
    EXPECT_NE(p.notes[0].find(std::string("(") + c.reason + ")"), std::string::npos) << p.notes[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RadioKeys,
    ::testing::Values(RadioKeyCase{"PlainNeedsNoKey", RadioSecurity::Plain, {}, nullptr},
                      RadioKeyCase{"Mode5RightKey", RadioSecurity::Mode5, {keyEntry(kMeterKey)}, nullptr},
                      RadioKeyCase{"Mode7RightKey", RadioSecurity::Mode7, {keyEntry(kMeterKey)}, nullptr},
                      RadioKeyCase{"Mode5RightKeyAfterAnotherMeters",
                                   RadioSecurity::Mode5,
                                   {keyEntry(otherKey(), true, otherVersion()), keyEntry(kMeterKey)},
                                   nullptr},
                      RadioKeyCase{"Mode5NoKey", RadioSecurity::Mode5, {}, "no key"},
                      RadioKeyCase{"Mode7NoKey", RadioSecurity::Mode7, {}, "no key"},
                      RadioKeyCase{"Mode5KeyNotInUse", RadioSecurity::Mode5, {keyEntry(kMeterKey, false)}, "no key"},
                      RadioKeyCase{"Mode5KeyOfAnotherVersion",
                                   RadioSecurity::Mode5,
                                   {keyEntry(kMeterKey, true, otherVersion())},
                                   "no key"},
                      RadioKeyCase{"Mode5WrongKey", RadioSecurity::Mode5, {keyEntry(otherKey())}, "wrong key"},
                      RadioKeyCase{"Mode7WrongKey", RadioSecurity::Mode7, {keyEntry(otherKey())}, "wrong key"}),
    [](const auto& info) { return std::string(info.param.name); });

class LineFileBound : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        m_dir = std::filesystem::temp_directory_path() / ("cardenor-line-" + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path m_dir;
};

TEST_F(LineFileBound, AFifoIsRefusedWithoutWaitingForAWriter) {
    const auto fifo = m_dir / "line.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto parse = loadSimLine(fifo);
    EXPECT_FALSE(parse.line);
    EXPECT_NE(parse.error.find("not a regular file"), std::string::npos) << parse.error;
}

TEST_F(LineFileBound, AFileLargerThanTheBoundIsRefusedUnread) {
    const auto file = m_dir / "line.json";
    const std::string empty = "{\"meters\": []}";
    std::ofstream(file) << empty;
    std::filesystem::resize_file(file, kMaxLineFileBytes + 1);
    const auto parse = loadSimLine(file);
    EXPECT_FALSE(parse.line);
    EXPECT_NE(parse.error.find("more than a line file may hold"), std::string::npos) << parse.error;
    std::filesystem::resize_file(file, empty.size());
    EXPECT_TRUE(loadSimLine(file).line) << loadSimLine(file).error;
}

TEST_F(LineFileBound, AFolderOrNothingIsRefused) {
    EXPECT_NE(loadSimLine(m_dir).error.find("not a regular file"), std::string::npos);
    EXPECT_NE(loadSimLine(m_dir / "none.json").error.find("no such file"), std::string::npos);
}

}  // namespace
}  // namespace cardenor::sim
