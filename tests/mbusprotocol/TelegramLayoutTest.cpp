// The CI field decides what follows it in a wired long frame: a long header with records least or
// most significant byte first, a short header or none before the records, the fixed data
// structure, or an application error. Expected values are worked out from the frame bytes by hand.
#include <gtest/gtest.h>

#include <cstdio>

#include "mbusprotocol/ApplicationError.h"
#include "mbusprotocol/WiredTelegramDecoder.h"
#include "scan/ScanTestSupport.h"

namespace cardenor::scan {
namespace {

using test::corpusFrame;
using test::longFrameWithCi;

struct Decoded {
    TSlave_MBus slave;
    WiredTelegramDecoder::Result result;
};

Decoded decodeFrame(const std::vector<std::uint8_t>& frame) {
    WiredTelegramDecoder decoder;
    std::vector<TSlave_MBus> slaves;
    const auto result = decoder.decode(frame, slaves);
    if (!result) throw std::runtime_error(WiredTelegramDecoder::checkMessage(frame));
    return {slaves.front(), *result};
}

// Identification 12345678, manufacturer PAD (4024), version 1, medium 7, access 55, status 0,
// signature 0; then 32-bit volume 123456789 * 10^-3 m3 and a type G date 01/08/17.
TEST(TelegramLayout, Ci76ReadsMostSignificantByteFirst) {
    const Decoded lsb =
        decodeFrame(longFrameWithCi(0x72, "78 56 34 12 24 40 01 07 55 00 00 00  04 13 15 CD 5B 07  02 6C 21 28", 3));
    const Decoded msb =
        decodeFrame(longFrameWithCi(0x76, "12 34 56 78 40 24 01 07 55 00 00 00  04 13 07 5B CD 15  02 6C 28 21", 3));
    for (const Decoded* d : {&lsb, &msb}) {
        EXPECT_EQ(d->slave.Primary_Addresss, 3);
        EXPECT_EQ(d->slave.Secondary_Addresss, "12345678");
        EXPECT_EQ(d->slave.Manufacture, 0x4024);
        EXPECT_EQ(d->slave.descManufacture, "PAD");
        EXPECT_EQ(d->slave.Version, 1);
        EXPECT_EQ(d->slave.Medium, 7);
        ASSERT_EQ(d->slave.List_Var.size(), 2u);
        EXPECT_EQ(d->slave.List_Var[0].ValueStr, "123456.789");
        EXPECT_EQ(d->slave.List_Var[1].ValueStr, "01/08/17");
        EXPECT_EQ(d->result.firstRecord, 19u);
    }
    EXPECT_EQ(msb.result.ci, 0x76);
    EXPECT_EQ(msb.slave.List_Var[0].totdati, "075BCD15");  // as received
}

void expectCounter(const TVariable_MBus& var, const char* description, const char* value, int typeData,
                   std::int64_t storage, int unit, const char* totdati, bool bcd) {
    EXPECT_EQ(var.Desc_Type_Data, description);
    EXPECT_EQ(var.ValueStr, value);
    EXPECT_EQ(var.type_data, static_cast<std::uint16_t>(typeData));
    EXPECT_EQ(var.storage_number, storage);
    EXPECT_EQ(var.Fixed_Unit, unit);
    EXPECT_EQ(var.totdati, totdati);
    EXPECT_EQ(var.nbyte, 4);
    EXPECT_EQ(var.Is_BCD, bcd);
    EXPECT_EQ(var.dimension, bcd ? 12 : 4);
    EXPECT_EQ(var.DataFieldStr, bcd ? "8 Digit BCD" : "32 Bit Integer");
    EXPECT_EQ(var.DIF, std::string(storage ? "$4" : "$0") + (bcd ? "C" : "4"));
    EXPECT_EQ(var.FunctionFieldStr, "Instantaneous value");
    EXPECT_FALSE(var.Value_Invalid);
}

// A heat meter's fixed data structure: identification 90919293, access 10, status 0 (BCD
// counters, actual values), medium/unit 05 69: unit 1 = 05 (kWh), unit 2 = 29 (l), medium bits
// 00 and 01 = 4 (heat); counters 6531 kWh and 69 l.
TEST(TelegramLayout, Ci73FixedDataStructureOfARealMeter) {
    const auto frame = corpusFrame("wired", "sen_pollusonic_2");
    const Decoded d = decodeFrame(frame);
    EXPECT_EQ(d.result.ci, 0x73);
    EXPECT_EQ(d.slave.Primary_Addresss, 1);
    EXPECT_EQ(d.slave.Secondary_Addresss, "90919293");
    EXPECT_EQ(d.slave.Medium, 4);
    EXPECT_EQ(d.slave.Manufacture, 0);
    EXPECT_EQ(d.result.records.stop, RecordStop::EndOfData);
    EXPECT_TRUE(d.result.records.last);
    EXPECT_EQ(d.result.stopOffset(), frame.size() - 2);
    ASSERT_EQ(d.slave.List_Var.size(), 2u);
    expectCounter(d.slave.List_Var[0], "Energy Wh", "6531000", 0, 0, 0x05, "31650000", true);
    expectCounter(d.slave.List_Var[1], "Volume m3", "0.069", 2, 0, 0x29, "69000000", true);
}

// Water meter, identification 12345678, access 0A, status 0, medium/unit E9 7E: unit 1 = 29 (l),
// unit 2 = 3E (counter 2 is a stored value in the unit of counter 1), medium 11 + 01 = 7 (water).
TEST(TelegramLayout, Ci73SameUnitButHistoric) {
    const Decoded d = decodeFrame(longFrameWithCi(0x73, "78 56 34 12 0A 00 E9 7E 01 00 00 00 35 01 00 00", 5));
    EXPECT_EQ(d.slave.Secondary_Addresss, "12345678");
    EXPECT_EQ(d.slave.Medium, 7);
    ASSERT_EQ(d.slave.List_Var.size(), 2u);
    expectCounter(d.slave.List_Var[0], "Volume m3", "0.001", 2, 0, 0x29, "01000000", true);
    expectCounter(d.slave.List_Var[1], "Volume m3", "0.135", 2, 1, 0x3E, "35010000", true);
}

// Status 03: the counters are unsigned binary (bit 0) and were stored at a fixed date (bit 1).
// Units 05 05: kWh and kWh; counter 1 = FFFFFFFF = 4294967295 kWh (a counter has no sign),
// counter 2 = 10000 kWh.
TEST(TelegramLayout, Ci73BinaryStoredCounters) {
    const Decoded d = decodeFrame(longFrameWithCi(0x73, "78 56 34 12 0A 03 05 05 FF FF FF FF 10 27 00 00"));
    ASSERT_EQ(d.slave.List_Var.size(), 2u);
    expectCounter(d.slave.List_Var[0], "Energy Wh", "4294967295000", 0, 1, 0x05, "FFFFFFFF", false);
    expectCounter(d.slave.List_Var[1], "Energy Wh", "10000000", 0, 1, 0x05, "10270000", false);
}

// Binary counters across the sign bit: 80000000 and FFFFFFFE, unit 3F (without units).
TEST(TelegramLayout, Ci73BinaryCountersAreUnsigned) {
    const Decoded d = decodeFrame(longFrameWithCi(0x73, "78 56 34 12 0A 01 3F 3F 00 00 00 80 FE FF FF FF"));
    ASSERT_EQ(d.slave.List_Var.size(), 2u);
    expectCounter(d.slave.List_Var[0], "Without Units", "2147483648", -1, 0, 0x3F, "00000080", false);
    expectCounter(d.slave.List_Var[1], "Without Units", "4294967294", -1, 0, 0x3F, "FEFFFFFF", false);
}

// The unit codes from volume flow on: nine decade steps of volume flow (2F ml/h .. 37 100 m3/h),
// 38 temperature in 10^-3 °C, 39 heat cost allocator units, 3A..3D reserved, 3E "same as
// counter 1, historic" (reserved on counter 1), 3F without units. Counter 1 holds the BCD count
// 12345678, counter 2 a count of 1 in unit 3F.
struct UnitCase {
    const char* name;
    std::uint8_t unit;
    const char* description;
    const char* value;
    int typeData;
    bool reserved;
};

class FixedStructureUnits : public ::testing::TestWithParam<UnitCase> {};

TEST_P(FixedStructureUnits, CounterOneReadsInItsUnit) {
    const UnitCase& c = GetParam();
    char units[8];
    std::snprintf(units, sizeof units, "%02X 3F", c.unit);
    const Decoded d =
        decodeFrame(longFrameWithCi(0x73, "78 56 34 12 0A 00 " + std::string(units) + " 78 56 34 12 01 00 00 00"));
    ASSERT_EQ(d.slave.List_Var.size(), 2u);
    const TVariable_MBus& var = d.slave.List_Var[0];
    EXPECT_EQ(var.Desc_Type_Data, c.description);
    EXPECT_EQ(var.ValueStr, c.value);
    EXPECT_EQ(var.type_data, static_cast<std::uint16_t>(c.typeData));
    EXPECT_EQ(var.Fixed_Unit, c.unit);
    EXPECT_EQ(var.Unit_Reserved, c.reserved);
    EXPECT_FALSE(d.slave.List_Var[1].Unit_Reserved);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, FixedStructureUnits,
    ::testing::Values(UnitCase{"VolumeFlowMillilitresPerHour", 0x2F, "Volume Flow m3/h", "12.345678", 8, false},
                      UnitCase{"VolumeFlowCubicMetresPerHour", 0x35, "Volume Flow m3/h", "12345678", 8, false},
                      UnitCase{"VolumeFlowTenCubicMetresPerHour", 0x36, "Volume Flow m3/h", "123456780", 8, false},
                      UnitCase{"VolumeFlowHundredCubicMetresPerHour", 0x37, "Volume Flow m3/h", "1234567800", 8, false},
                      UnitCase{"TemperatureMilliDegrees", 0x38, "Temperature °C", "12345.678", -1, false},
                      UnitCase{"HeatCostAllocatorUnits", 0x39, "Units for H.C.A.", "12345678", 22, false},
                      UnitCase{"FirstReserved", 0x3A, "Reserved", "12345678", -1, true},
                      UnitCase{"LastReserved", 0x3D, "Reserved", "12345678", -1, true},
                      UnitCase{"HistoricOnCounterOne", 0x3E, "Reserved", "12345678", -1, true},
                      UnitCase{"WithoutUnits", 0x3F, "Without Units", "12345678", -1, false},
                      UnitCase{"TenMegawattHours", 0x09, "Energy Wh", "123456780000000", 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TelegramLayout, Ci77FixedDataStructureMostSignificantByteFirst) {
    const Decoded d = decodeFrame(longFrameWithCi(0x77, "12 34 56 78 0A 00 7E E9 00 00 00 01 00 00 01 35"));
    EXPECT_EQ(d.result.ci, 0x77);
    EXPECT_EQ(d.slave.Secondary_Addresss, "12345678");
    EXPECT_EQ(d.slave.Medium, 7);
    ASSERT_EQ(d.slave.List_Var.size(), 2u);
    expectCounter(d.slave.List_Var[0], "Volume m3", "0.001", 2, 0, 0x29, "00000001", true);
    expectCounter(d.slave.List_Var[1], "Volume m3", "0.135", 2, 1, 0x3E, "00000135", true);
}

TEST(TelegramLayout, BytesAfterTheFixedStructureAreReported) {
    const auto frame = longFrameWithCi(0x73, "78 56 34 12 0A 00 E9 7E 01 00 00 00 35 01 00 00 AA");
    const Decoded d = decodeFrame(frame);
    EXPECT_EQ(d.slave.List_Var.size(), 2u);
    EXPECT_EQ(d.result.records.stop, RecordStop::SurplusBytes);
    EXPECT_TRUE(d.result.records.partial());
    EXPECT_EQ(d.result.stopOffset(), 23u);  // the AA byte
}

// CI 7A: access number, status and two signature bytes, then the records; CI 78: records at once.
TEST(TelegramLayout, ShortHeaderAndNoHeader) {
    const Decoded shortHeader = decodeFrame(longFrameWithCi(0x7A, "55 00 00 00 04 13 15 CD 5B 07", 5));
    const Decoded noHeader = decodeFrame(longFrameWithCi(0x78, "04 13 15 CD 5B 07 0F 01", 6));
    EXPECT_EQ(shortHeader.result.firstRecord, 11u);
    EXPECT_EQ(noHeader.result.firstRecord, 7u);
    EXPECT_EQ(shortHeader.slave.Primary_Addresss, 5);
    EXPECT_EQ(noHeader.slave.Primary_Addresss, 6);
    for (const Decoded* d : {&shortHeader, &noHeader}) {
        EXPECT_EQ(d->slave.Secondary_Addresss, "");
        EXPECT_EQ(d->slave.Manufacture, 0);
        ASSERT_EQ(d->slave.List_Var.size(), 1u);
        EXPECT_EQ(d->slave.List_Var[0].Desc_Type_Data, "Volume m3");
        EXPECT_EQ(d->slave.List_Var[0].ValueStr, "123456.789");
    }
    EXPECT_EQ(shortHeader.result.records.stop, RecordStop::EndOfData);
    EXPECT_EQ(noHeader.result.records.stop, RecordStop::ManufacturerData);
    EXPECT_EQ(noHeader.slave.Manufacturer_Data, (std::vector<std::uint8_t>{0x01}));
}

struct HeaderCase {
    std::uint8_t ci;
    const char* data;
    const char* message;
};

TEST(TelegramLayout, IncompleteHeadersAreRefused) {
    const HeaderCase cases[] = {
        {0x72, "78 56 34 12 24 40 01 07 55 00 00",
         "the header its CI field announces is incomplete: CI 72 (variable data, long header) needs 12 bytes after "
         "the CI field, the frame has 11"},
        {0x7A, "55 00 00",
         "the header its CI field announces is incomplete: CI 7A (variable data, short header) needs 4 bytes after "
         "the CI field, the frame has 3"},
        {0x73, "93 92 91 90 10 00 05 69 31 65 00 00 69 00 00",
         "the header its CI field announces is incomplete: CI 73 (fixed data structure) needs 16 bytes after the CI "
         "field, the frame has 15"},
    };
    for (const HeaderCase& c : cases) {
        const auto frame = longFrameWithCi(c.ci, c.data);
        EXPECT_EQ(WiredTelegramDecoder::checkLongFrame(frame), LongFrameCheck::ShortHeader) << c.message;
        EXPECT_EQ(WiredTelegramDecoder::checkMessage(frame), c.message);
        std::vector<TSlave_MBus> slaves;
        WiredTelegramDecoder decoder;
        EXPECT_FALSE(decoder.decode(frame, slaves));
        EXPECT_TRUE(slaves.empty());
    }
    // The corpus frame with one counter byte missing.
    EXPECT_EQ(WiredTelegramDecoder::checkLongFrame(corpusFrame("wired-malformed", "unsupported-invalid_length2")),
              LongFrameCheck::ShortHeader);
}

struct ErrorCase {
    const char* data;
    std::uint8_t code;
    const char* text;
};

// CI 70: the meter reports an application error (EN 13757-3) and sends no records.
TEST(TelegramLayout, Ci70ApplicationError) {
    const ErrorCase cases[] = {
        {"", 0, "Unspecified error"},  // no error byte
        {"00", 0, "Unspecified error"},
        {"01", 1, "Unimplemented CI-Field"},
        {"02", 2, "Buffer too long, truncated"},
        {"03", 3, "Too many records"},
        {"04", 4, "Premature end of record"},
        {"05", 5, "More than 10 DIFEs"},
        {"06", 6, "More than 10 VIFEs"},
        {"07", 7, "Reserved"},
        {"08", 8, "Application too busy for handling readout request"},
        {"09", 9, "Too many readouts"},
        {"0A", 10, "Reserved"},
        {"FF", 255, "Reserved"},
    };
    for (const ErrorCase& c : cases) {
        const Decoded d = decodeFrame(longFrameWithCi(0x70, c.data, 9));
        ASSERT_TRUE(d.result.applicationError) << c.data;
        EXPECT_EQ(*d.result.applicationError, c.code);
        EXPECT_EQ(d.slave.Application_Error, c.code);
        EXPECT_EQ(applicationErrorText(c.code), c.text);
        EXPECT_EQ(d.slave.Primary_Addresss, 9);
        EXPECT_EQ(d.slave.Secondary_Addresss, "");
        EXPECT_TRUE(d.slave.List_Var.empty());
        EXPECT_EQ(d.result.records.stop, RecordStop::ApplicationError);
        EXPECT_TRUE(d.result.records.last);
        EXPECT_FALSE(d.result.records.partial());
    }
    // The corpus frame of a busy meter.
    EXPECT_EQ(decodeFrame(corpusFrame("wired-malformed", "error-application_busy")).slave.Application_Error, 8);
}

TEST(TelegramLayout, ApplicationErrorOfAKnownMeter) {
    WiredTelegramDecoder decoder;
    std::vector<TSlave_MBus> slaves;
    const auto first =
        decoder.decode(longFrameWithCi(0x72, "78 56 34 12 24 40 01 07 55 00 00 00 04 13 15 CD 5B 07 1F"), slaves);
    ASSERT_TRUE(first);
    EXPECT_EQ(slaves[0].Application_Error, -1);
    const auto second = decoder.decode(longFrameWithCi(0x70, "08"), slaves, first->position);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->position, 0);
    ASSERT_EQ(slaves.size(), 1u);
    EXPECT_EQ(slaves[0].Application_Error, 8);
    EXPECT_EQ(slaves[0].Secondary_Addresss, "12345678");
    EXPECT_EQ(slaves[0].List_Var.size(), 1u);
}

// A master's request (51 data send, 50 application reset, 52 selection), a wireless or reserved CI:
// refused, naming the CI.
TEST(TelegramLayout, OtherCiFieldsAreRefused) {
    for (const std::uint8_t ci : {0x51, 0x50, 0x52, 0x55, 0x71, 0x74, 0x79, 0x7B, 0x7F, 0x8A, 0x00, 0xFF}) {
        const auto frame = longFrameWithCi(ci, "78 56 34 12 24 40 01 07 55 00 00 00 04 13 15 CD 5B 07");
        EXPECT_EQ(WiredTelegramDecoder::checkLongFrame(frame), LongFrameCheck::UnsupportedCI) << int(ci);
        const std::string hex = {"0123456789ABCDEF"[ci >> 4], "0123456789ABCDEF"[ci & 0x0F]};
        EXPECT_EQ(WiredTelegramDecoder::checkMessage(frame).rfind("unsupported CI field " + hex + ":", 0), 0u)
            << WiredTelegramDecoder::checkMessage(frame);
        std::vector<TSlave_MBus> slaves;
        WiredTelegramDecoder decoder;
        EXPECT_FALSE(decoder.decode(frame, slaves));
        EXPECT_TRUE(slaves.empty());
    }
    EXPECT_EQ(WiredTelegramDecoder::checkLongFrame(corpusFrame("wired-malformed", "unsupported-manual_frame4")),
              LongFrameCheck::UnsupportedCI);
}

}  // namespace
}  // namespace cardenor::scan
