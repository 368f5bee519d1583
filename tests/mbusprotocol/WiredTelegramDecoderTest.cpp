// Wired long frames: the frame checks, the fixed header, and real meter frames whose records are
// worked out by hand from their bytes.
#include <gtest/gtest.h>

#include "mbusprotocol/WiredTelegramDecoder.h"
#include "scan/ScanTestSupport.h"

namespace cardenor::scan {
namespace {

using test::corpusFrame;
using test::hexBytes;
using test::longFrame;

const char* const kHeader = "78 56 34 12 24 40 01 07 55 00 00 00";

// The checksum over the bytes from the C field on, made right after a change.
void fixChecksum(std::vector<std::uint8_t>& frame) {
    std::uint8_t sum = 0;
    for (std::size_t i = 4; i + 2 < frame.size(); ++i) sum = static_cast<std::uint8_t>(sum + frame[i]);
    frame[frame.size() - 2] = sum;
}

struct CheckCase {
    const char* name;
    std::size_t index;  // byte to change; SIZE_MAX: none
    int delta;          // added to that byte
    std::size_t cut;    // bytes to drop at the end after the change
    bool checksum;      // make the checksum right again
    LongFrameCheck expected;
    const char* message;  // what checkMessage says
};

std::ostream& operator<<(std::ostream& out, const CheckCase& c) { return out << c.name; }

class LongFrameChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(LongFrameChecks, Classify) {
    const CheckCase& c = GetParam();
    auto frame = longFrame(kHeader, "04 13 15 CD 5B 07");  // 27 bytes, L = 15 hexadecimal
    if (c.index != SIZE_MAX) {
        const std::size_t at = c.index < frame.size() ? c.index : frame.size() - (c.index - 1000);
        frame[at] = static_cast<std::uint8_t>(frame[at] + c.delta);
    }
    frame.resize(frame.size() - c.cut);
    if (c.checksum) fixChecksum(frame);
    EXPECT_EQ(WiredTelegramDecoder::checkLongFrame(frame), c.expected);
    EXPECT_EQ(WiredTelegramDecoder::checkMessage(frame), c.message);
    std::vector<TSlave_MBus> slaves;
    WiredTelegramDecoder decoder;
    EXPECT_EQ(decoder.decode(frame, slaves).has_value(), c.expected == LongFrameCheck::Valid);
    EXPECT_EQ(slaves.size(), c.expected == LongFrameCheck::Valid ? 1u : 0u);
}

// Indices from 1000 on count from the end: 1001 is the last byte, 1002 the checksum.
INSTANTIATE_TEST_SUITE_P(
    Frames, LongFrameChecks,
    ::testing::Values(
        CheckCase{"Valid", SIZE_MAX, 0, 0, false, LongFrameCheck::Valid, "valid long frame"},
        CheckCase{"Start", 0, 1, 0, false, LongFrameCheck::BadStart,
                  "not a long frame (bytes 0 and 3 must be 68), found 69 and 68"},
        CheckCase{"SecondStart", 3, 1, 0, false, LongFrameCheck::BadStart,
                  "not a long frame (bytes 0 and 3 must be 68), found 68 and 69"},
        CheckCase{"LengthFields", 2, 1, 0, false, LongFrameCheck::BadLength, "the two length fields differ (15, 16)"},
        CheckCase{"Stop", 1001, 1, 0, false, LongFrameCheck::BadStop,
                  "the last byte is not the stop byte 16 (found 17)"},
        CheckCase{"Checksum", 1002, 1, 0, false, LongFrameCheck::BadChecksum,
                  "checksum mismatch (the frame says AC, its bytes sum to AB)"},
        CheckCase{"ChecksummedByte", 4, 1, 0, false, LongFrameCheck::BadChecksum,
                  "checksum mismatch (the frame says AB, its bytes sum to AC)"},
        // L must be the length - 6: a frame cut short, or one with bytes the L field does not
        // count, is refused like a wrong checksum.
        CheckCase{"CutShort", SIZE_MAX, 0, 6, false, LongFrameCheck::BadLField,
                  "the L field does not match the frame length: L is 21, the frame has 21 bytes, so L must be 15"},
        CheckCase{"TooShort", SIZE_MAX, 0, 19, false, LongFrameCheck::TooShort,
                  "too short for a long frame: 8 bytes, 9 at least"},
        CheckCase{"UnsupportedCi", 6, 0x51 - 0x72, 0, true, LongFrameCheck::UnsupportedCI,
                  "unsupported CI field 51: not a meter response this decoder reads (72, 76, 7A, 78, 73, 77 or 70, or "
                  "90 before 72, 76 or 7A)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WiredTelegramDecoder, LFieldMustMatchTheLength) {
    auto frame = longFrame(kHeader, "04 13 15 CD 5B 07");
    for (const std::uint8_t l : {0x14, 0x16, 0x40, 0xFF}) {
        frame[1] = frame[2] = l;
        EXPECT_EQ(WiredTelegramDecoder::checkLongFrame(frame), LongFrameCheck::BadLField) << int(l);
    }
    frame[1] = frame[2] = 0x15;
    EXPECT_EQ(WiredTelegramDecoder::checkLongFrame(frame), LongFrameCheck::Valid);

    // A line far longer than any long frame is refused at once, whatever its L says.
    std::vector<std::uint8_t> huge(1 << 20, 0x00);
    huge[0] = huge[3] = 0x68;
    huge[1] = huge[2] = 0xFF;
    huge.back() = 0x16;
    fixChecksum(huge);
    EXPECT_EQ(WiredTelegramDecoder::checkLongFrame(huge), LongFrameCheck::BadLField);
    EXPECT_EQ(WiredTelegramDecoder::checkMessage(huge),
              "the L field does not match the frame length: 1048576 bytes are more than a long frame holds (261 at "
              "most)");
    std::vector<TSlave_MBus> slaves;
    WiredTelegramDecoder decoder;
    EXPECT_FALSE(decoder.decode(huge, slaves));
    EXPECT_TRUE(slaves.empty());
}

TEST(WiredTelegramDecoder, LongestFrameIsValid) {
    // L = FF: 255 bytes from the C field up to the checksum, 261 in all.
    const auto frame = longFrame(kHeader, "04 13 15 CD 5B 07 0F " + std::string(2 * (255 - 3 - 12 - 7), '0'));
    ASSERT_EQ(frame.size(), 261u);
    EXPECT_EQ(WiredTelegramDecoder::checkLongFrame(frame), LongFrameCheck::Valid);
}

TEST(WiredTelegramDecoder, HeaderWithoutRecordsIsAMeter) {
    const auto frame = longFrame(kHeader, "");
    ASSERT_EQ(frame.size(), 21u);
    std::vector<TSlave_MBus> slaves;
    WiredTelegramDecoder decoder;
    const auto result = decoder.decode(frame, slaves);
    ASSERT_TRUE(result);
    EXPECT_EQ(slaves.front().Secondary_Addresss, "12345678");
    EXPECT_TRUE(slaves.front().List_Var.empty());
    EXPECT_EQ(result->records.stop, RecordStop::EndOfData);
}

TEST(WiredTelegramDecoder, ShortestLongFrameHasOneRecordByte) {
    const auto frame = longFrame(kHeader, "2F");
    ASSERT_EQ(frame.size(), 22u);
    std::vector<TSlave_MBus> slaves;
    WiredTelegramDecoder decoder;
    const auto result = decoder.decode(frame, slaves);
    ASSERT_TRUE(result);
    EXPECT_TRUE(slaves.front().List_Var.empty());
    EXPECT_TRUE(result->records.last);
}

struct IdCase {
    const char* bytes;
    const char* text;
};

TEST(WiredTelegramDecoder, SecondaryAddressIsTheIdentificationInHex) {
    const IdCase cases[] = {
        {"78 56 34 12", "12345678"}, {"67 45 23 01", "1234567"}, {"00 00 00 00", "00"},
        {"05 00 00 00", "05"},       {"AB CD EF 00", "EFCDAB"},  {"FF FF FF FF", "FFFFFFFF"},
    };
    for (const IdCase& c : cases) {
        const auto frame = longFrame(std::string(c.bytes) + " 24 40 01 07 55 00 00 00", "2F");
        EXPECT_EQ(WiredTelegramDecoder::readHeader(frame).Secondary_Addresss, c.text) << c.bytes;
    }
}

// Every telegram read is kept with the meter, its records marked where they lie in the frame.
TEST(WiredTelegramDecoder, KeepsEachTelegramWithItsRecords) {
    WiredTelegramDecoder decoder;
    std::vector<TSlave_MBus> slaves;
    const auto first = longFrame(kHeader, "04 13 15 CD 5B 07 1F");
    const auto second = longFrame(kHeader, "02 6C 21 28");
    const auto decoded = decoder.decode(first, slaves);
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(decoder.decode(second, slaves, decoded->position));
    ASSERT_EQ(slaves[0].Telegrams.size(), 2u);
    const ReceivedTelegram& kept = *slaves[0].Telegrams[0];
    EXPECT_EQ(kept.bytes, first);
    ASSERT_EQ(kept.records.size(), 1u);
    EXPECT_EQ(kept.records[0].offset, decoded->firstRecord);
    EXPECT_EQ(std::vector<std::uint8_t>(first.begin() + static_cast<std::ptrdiff_t>(kept.records[0].offset),
                                        first.begin() + static_cast<std::ptrdiff_t>(kept.records[0].offset + 6)),
              hexBytes("04 13 15 CD 5B 07"));
    EXPECT_NE(kept.records[0].label.find("123456.789"), std::string::npos) << kept.records[0].label;
    EXPECT_EQ(slaves[0].Telegrams[1]->bytes, second);
    EXPECT_EQ(slaves[0].Telegrams[1]->records.size(), 1u);
}

TEST(WiredTelegramDecoder, LaterTelegramsAddToTheSameMeter) {
    WiredTelegramDecoder decoder;
    std::vector<TSlave_MBus> slaves;
    const auto first = decoder.decode(longFrame(kHeader, "04 13 15 CD 5B 07 1F"), slaves);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->records.last);
    EXPECT_EQ(first->position, 0);
    const auto second = decoder.decode(longFrame(kHeader, "02 6C 21 28"), slaves, first->position);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->records.last);
    EXPECT_EQ(second->position, 0);
    ASSERT_EQ(slaves.size(), 1u);
    ASSERT_EQ(slaves[0].List_Var.size(), 2u);
    EXPECT_EQ(slaves[0].List_Var[1].ValueStr, "01/08/17");

    // A new meter, and a position outside the list, each start a meter of their own.
    EXPECT_EQ(decoder.decode(longFrame(kHeader, "02 6C 21 28"), slaves, -1)->position, 1);
    EXPECT_EQ(decoder.decode(longFrame(kHeader, "02 6C 21 28"), slaves, 7)->position, 2);
    EXPECT_EQ(slaves.size(), 3u);

    // A frame that fails the checks changes nothing.
    auto bad = longFrame(kHeader, "02 6C 21 28");
    bad.back() = 0x17;
    EXPECT_FALSE(decoder.decode(bad, slaves, 0));
    EXPECT_EQ(slaves[0].List_Var.size(), 2u);
}

// Expected text of one record: description, value, storage, tariff, subunit.
struct Expected {
    const char* description;
    const char* value;
    std::int64_t storage;
    std::uint32_t tariff;
    std::uint16_t subunit;
};

void expectRecords(const TSlave_MBus& slave, const std::vector<Expected>& expected) {
    ASSERT_EQ(slave.List_Var.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TVariable_MBus& var = slave.List_Var[i];
        EXPECT_EQ(var.Desc_Type_Data, expected[i].description) << "record " << i + 1;
        EXPECT_EQ(var.ValueStr, expected[i].value) << "record " << i + 1;
        EXPECT_EQ(var.storage_number, expected[i].storage) << "record " << i + 1;
        EXPECT_EQ(var.tarif, expected[i].tariff) << "record " << i + 1;
        EXPECT_EQ(var.device, expected[i].subunit) << "record " << i + 1;
    }
}

struct Decoded {
    TSlave_MBus slave;
    RecordParseResult records;
};

Decoded decodeCorpus(const char* name) {
    WiredTelegramDecoder decoder;
    std::vector<TSlave_MBus> slaves;
    const auto result = decoder.decode(corpusFrame("wired", name), slaves);
    if (!result) throw std::runtime_error(std::string(name) + " is not a valid long frame");
    return {slaves.front(), result->records};
}

void expectHeader(const TSlave_MBus& slave, int primary, const char* secondary, int manufacturer, const char* letters,
                  int version, int medium) {
    EXPECT_EQ(slave.Primary_Addresss, primary);
    EXPECT_EQ(slave.Secondary_Addresss, secondary);
    EXPECT_EQ(slave.Manufacture, manufacturer);
    EXPECT_EQ(slave.descManufacture, letters);
    EXPECT_EQ(slave.Version, version);
    EXPECT_EQ(slave.Medium, medium);
}

TEST(CorpusFrame, Tecson) {
    const Decoded d = decodeCorpus("tecson");
    expectHeader(d.slave, 0, "78563412", 0x50A3, "TEC", 0x10, 1);
    EXPECT_TRUE(d.records.last);
    expectRecords(d.slave, {
                               {"External Temperature °C", "9", 0, 0, 0},
                               {"Volume m3", "45.6", 0, 0, 0},
                               {"Volume m3", "50", 0, 1, 0},
                           });
    EXPECT_EQ(d.slave.List_Var[2].FunctionFieldStr, "Maximum value");
    EXPECT_EQ(d.slave.List_Var[2].DIFE, "$10 ");
    EXPECT_EQ(d.slave.List_Var[1].totdati, "6045");
}

TEST(CorpusFrame, Frame2) {
    const Decoded d = decodeCorpus("frame2");
    expectHeader(d.slave, 2, "12345678", 0x4024, "PAD", 1, 7);
    EXPECT_TRUE(d.records.last);
    expectRecords(d.slave, {
                               {"Volume m3", "12.565", 0, 0, 0},
                               {"Volume Flow m3/h", "0.113", 5, 0, 0},
                               {"Energy Wh", "218370", 0, 2, 1},
                           });
    EXPECT_EQ(d.slave.List_Var[1].FunctionFieldStr, "Maximum value");
    EXPECT_EQ(d.slave.List_Var[2].DataFieldStr, "6 Digit BCD");
}

TEST(CorpusFrame, OmsFrame2) {
    const Decoded d = decodeCorpus("oms_frame2");
    expectHeader(d.slave, 0xFD, "92752244", 0x2324, "HYD", 0x29, 7);
    EXPECT_TRUE(d.records.last);
    expectRecords(d.slave, {
                               {"Volume m3", "2850.427", 0, 0, 0},
                               {"Volume Flow m3/h", "0.127", 0, 0, 0},
                               {"Volume m3", "1445.419", 1, 0, 0},
                               {"Time Point Date (Type G)", "31/12/07", 1, 0, 0},
                               {"Error Flag (Binary)", "0", 0, 0, 0},
                           });
    EXPECT_EQ(d.slave.List_Var[4].Type_Data_Vife, 18);
}

TEST(CorpusFrame, FillersLeaveNoTrace) {
    const Decoded d = decodeCorpus("filler");
    expectHeader(d.slave, 0, "17677731", 0x2C2D, "KAM", 1, 2);
    expectRecords(d.slave, {
                               {"Energy Wh - Accumulation Only if Positive Contributions (Forward Flow Contribution)",
                                "5000", 0, 0, 0},
                           });
    EXPECT_EQ(d.slave.List_Var[0].Type_Data_Vife, 95);

    // The same records read as a wireless payload keep a placeholder per filler.
    const auto frame = corpusFrame("wired", "filler");
    RecordParser wireless(mtWireless);
    std::vector<TVariable_MBus> list;
    wireless.parse(std::span(frame).subspan(19, frame.size() - 21), list);
    ASSERT_EQ(list.size(), 10u);
    std::size_t real = 0;
    for (const auto& var : list) real += var.Real_Wireless_Var ? 1 : 0;
    EXPECT_EQ(real, 1u);
    EXPECT_TRUE(list[2].Real_Wireless_Var);
}

TEST(CorpusFrame, AbbDeltaTariffsSubunitsAndMoreTelegrams) {
    const Decoded d = decodeCorpus("abb_delta");
    expectHeader(d.slave, 1, "78563412", 1090, "ABB", 2, 2);
    EXPECT_FALSE(d.records.last);
    EXPECT_EQ(d.records.stop, RecordStop::MoreTelegrams);
    const char* energy = "Energy Wh - None";
    expectRecords(d.slave, {
                               {energy, "0", 0, 0, 0},
                               {energy, "0", 0, 1, 0},
                               {energy, "0", 0, 2, 0},
                               {energy, "0", 0, 3, 0},
                               {energy, "0", 0, 4, 0},
                               {energy, "0", 0, 0, 2},
                               {energy, "0", 0, 1, 2},
                               {energy, "0", 0, 2, 2},
                               {energy, "0", 0, 3, 2},
                               {energy, "0", 0, 4, 2},
                               {"Manufacturer Specific", "0", 0, 0, 0},
                               {"Manufacturer Specific", "1000000", 0, 0, 0},
                               {"Error Flag (Binary) - None", "0", 0, 0, 0},
                               {"Manufacturer Specific", "0", 0, 0, 0},
                           });
    EXPECT_EQ(d.slave.List_Var[0].Type_Data_Vife, 108);
    EXPECT_EQ(d.slave.List_Var[3].DIFE, "$B0 $00 ");
    EXPECT_EQ(d.slave.List_Var[10].type_data, 65535);
    EXPECT_EQ(d.slave.List_Var[10].VIFE, "$93 $00 ");
    EXPECT_EQ(d.slave.List_Var[10].Type_Data_Vife, 0);
    EXPECT_EQ(d.slave.List_Var[12].Type_Data_Vife, 18);
    EXPECT_EQ(d.slave.List_Var[12].DataFieldStr, "64 Bit Integer");
}

// The time point of record 2 (04 6D A1 15 E9 17) has its invalid bit set (A1: bit 7 of the
// minute byte); the manufacturer's bytes after DIF 0F are kept.
TEST(CorpusFrame, RelayPadpulsInvalidTimeAndManufacturerData) {
    const Decoded d = decodeCorpus("REL-Relay-Padpuls2");
    expectHeader(d.slave, 0x16, "11216301", 0x48AC, "REL", 0x41, 3);
    EXPECT_EQ(d.records.stop, RecordStop::ManufacturerData);
    ASSERT_EQ(d.slave.List_Var.size(), 5u);
    EXPECT_EQ(d.slave.List_Var[1].Desc_Type_Data, "Time Point Date and Time (Type F)");
    EXPECT_EQ(d.slave.List_Var[1].ValueStr, "Invalid (09/07/15 21:33)");
    EXPECT_TRUE(d.slave.List_Var[1].Value_Invalid);
    EXPECT_EQ(d.slave.List_Var[2].ValueStr, "31/12/14");
    EXPECT_FALSE(d.slave.List_Var[2].Value_Invalid);
    EXPECT_EQ(d.records.manufacturerData, (std::vector<std::uint8_t>{0xC0, 0x01, 0x01, 0x0C}));
    EXPECT_EQ(d.slave.Manufacturer_Data, d.records.manufacturerData);
}

// Records 5.. chain VIFE FF ("manufacturer-specific VIFEs follow") and a manufacturer's VIFE:
// 02 FD C9 FF 01 ED 00 is 237 V, with nothing read from the standard's tables after FF.
TEST(CorpusFrame, ElectricityMeterManufacturerVifes) {
    const Decoded d = decodeCorpus("electricity-meter-1");
    ASSERT_EQ(d.slave.List_Var.size(), 20u);
    const TVariable_MBus& volts = d.slave.List_Var[4];
    EXPECT_EQ(volts.VIFE, "$C9 $FF $01 ");
    EXPECT_EQ(volts.Desc_Type_Data,
              "Electric Units Volts - Next VIFEs and Data of This Block Are Manufacturer Specific");
    EXPECT_EQ(volts.ValueStr, "237");
    EXPECT_EQ(volts.Type_Data_Vife, 38);
    const TVariable_MBus& power = d.slave.List_Var[7];  // 82 40 AC FF 01 EE FF
    EXPECT_EQ(power.Desc_Type_Data, "Power W - Next VIFEs and Data of This Block Are Manufacturer Specific");
    EXPECT_EQ(power.ValueStr, "-180");
    EXPECT_EQ(power.Type_Data_Vife, 107);
}

TEST(WiredTelegramDecoder, ManufacturerDataOfEveryTelegramIsKept) {
    WiredTelegramDecoder decoder;
    std::vector<TSlave_MBus> slaves;
    const auto first = decoder.decode(longFrame(kHeader, "04 13 15 CD 5B 07 1F AA BB"), slaves);
    ASSERT_TRUE(first);
    const auto second = decoder.decode(longFrame(kHeader, "02 6C 21 28 0F CC"), slaves, first->position);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->records.manufacturerData, (std::vector<std::uint8_t>{0xCC}));
    EXPECT_EQ(slaves[0].Manufacturer_Data, (std::vector<std::uint8_t>{0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(slaves[0].List_Var.size(), 2u);
}

}  // namespace
}  // namespace cardenor::scan
