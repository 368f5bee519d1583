// The value-information tables: entries at the edges of every range, and properties every entry
// must have so that the codes fit the network document's "Type of Data" and "VIFE" lists.
#include <gtest/gtest.h>

#include <string>

#include "mbusprotocol/VifTables.h"

namespace cardenor::scan {
namespace {

enum class Table { Primary, FD, FB, Orthogonal };

struct EntryCase {
    const char* name;
    Table table;
    std::uint8_t key;
    const char* text;
    int code;
    bool scaled;
    int exponent;
};

const VifEntry& lookup(Table table, std::uint8_t key) {
    switch (table) {
        case Table::Primary:
            return VifTables::primary(key);
        case Table::FD:
            return VifTables::extensionFD(key);
        case Table::FB:
            return VifTables::extensionFB(key);
        case Table::Orthogonal:
            return VifTables::orthogonal(key);
    }
    return VifTables::primary(key);
}

class VifEntryAt : public ::testing::TestWithParam<EntryCase> {};

TEST_P(VifEntryAt, HasTextCodeAndFactor) {
    const EntryCase& c = GetParam();
    const VifEntry& entry = lookup(c.table, c.key);
    EXPECT_EQ(entry.text, c.text);
    EXPECT_EQ(entry.code, c.code);
    EXPECT_EQ(entry.scaled, c.scaled);
    if (c.scaled) {
        EXPECT_EQ(entry.exponent, c.exponent);
    }
    // Bit 7 is not part of the key.
    EXPECT_EQ(&lookup(c.table, static_cast<std::uint8_t>(c.key | 0x80)), &entry);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, VifEntryAt,
    ::testing::Values(
        EntryCase{"EnergyWhLow", Table::Primary, 0x00, "Energy Wh", 0, true, -3},
        EntryCase{"EnergyWhHigh", Table::Primary, 0x07, "Energy Wh", 0, true, 4},
        EntryCase{"EnergyJ", Table::Primary, 0x0F, "Energy J", 1, true, 7},
        EntryCase{"VolumeLow", Table::Primary, 0x10, "Volume m3", 2, true, -6},
        EntryCase{"MassHigh", Table::Primary, 0x1F, "Mass kg", 3, true, 4},
        EntryCase{"OnTimeSeconds", Table::Primary, 0x20, "On Time Seconds", 4, false, 0},
        EntryCase{"OnTimeDays", Table::Primary, 0x23, "On Time Days", 4, false, 0},
        EntryCase{"OperatingTimeMinutes", Table::Primary, 0x25, "Operating Time Minutes", 5, false, 0},
        EntryCase{"PowerW", Table::Primary, 0x2B, "Power W", 6, true, 0},
        EntryCase{"PowerJh", Table::Primary, 0x37, "Power J/h", 7, true, 7},
        EntryCase{"VolumeFlow", Table::Primary, 0x38, "Volume Flow m3/h", 8, true, -6},
        EntryCase{"VolumeFlowMin", Table::Primary, 0x40, "Volume Flow ext. m3/min", 9, true, -7},
        EntryCase{"VolumeFlowSec", Table::Primary, 0x4F, "Volume Flow ext. m3/s", 10, true, -2},
        EntryCase{"MassFlow", Table::Primary, 0x57, "Mass Flow kg/h", 11, true, 4},
        EntryCase{"FlowTemperature", Table::Primary, 0x58, "Flow Temperature °C", 12, true, -3},
        EntryCase{"ReturnTemperature", Table::Primary, 0x5F, "Return Temperature °C", 13, true, 0},
        EntryCase{"TemperatureDifference", Table::Primary, 0x61, "Temperature Difference K", 14, true, -2},
        EntryCase{"ExternalTemperature", Table::Primary, 0x66, "External Temperature °C", 15, true, -1},
        EntryCase{"Pressure", Table::Primary, 0x6B, "Pressure bar", 16, true, 0},
        EntryCase{"TimePoint", Table::Primary, 0x6D, "", 20, false, 0},
        EntryCase{"Hca", Table::Primary, 0x6E, "Units for H.C.A.", 22, false, 0},
        EntryCase{"Empty6F", Table::Primary, 0x6F, "", -1, false, 0},
        EntryCase{"Averaging", Table::Primary, 0x70, "Averaging Duration Seconds", 17, false, 0},
        EntryCase{"Actuality", Table::Primary, 0x77, "Actuality Duration Days", 18, false, 0},
        EntryCase{"Fabrication", Table::Primary, 0x78, "Fabrication No", 23, false, 0},
        EntryCase{"Identification", Table::Primary, 0x79, "Identification", 24, false, 0},
        EntryCase{"BusAddress", Table::Primary, 0x7A, "Bus Address", 25, false, 0},
        EntryCase{"ExtensionFB", Table::Primary, 0x7B, "", 19, false, 0},
        EntryCase{"PlainText", Table::Primary, 0x7C, "Vif in following String", 21, false, 0},
        EntryCase{"ExtensionFD", Table::Primary, 0x7D, "", 19, false, 0},
        EntryCase{"AnyVif", Table::Primary, 0x7E, "Any VIF", -1, false, 0},
        EntryCase{"Manufacturer", Table::Primary, 0x7F, "Manufacturer Specific", -1, false, 0},
        EntryCase{"Credit", Table::FD, 0x00, "Credit of (currency units)", 1, true, -3},
        EntryCase{"Debit", Table::FD, 0x07, "Debit of (currency units)", 2, true, 0},
        EntryCase{"AccessNumber", Table::FD, 0x08, "Unique message Identification", 3, false, 0},
        EntryCase{"CustomerLocation", Table::FD, 0x10, "Customer Location", 11, false, 0},
        EntryCase{"SecurityKey", Table::FD, 0x19, "Security Key", 126, false, 0},
        EntryCase{"ResponseDelay", Table::FD, 0x1D, "Response Delay Time [Bit-Times]", 23, false, 0},
        EntryCase{"RemoteControl", Table::FD, 0x1F, "Remote Control (Device Specific e.g. Gas Value)", 127, false, 0},
        EntryCase{"Reserved23", Table::FD, 0x23, "Reserved", 0, false, 0},
        EntryCase{"StorageIntervalDays", Table::FD, 0x27, "Storage Interval Day(s)", 28, false, 0},
        EntryCase{"StorageIntervalYears", Table::FD, 0x29, "Storage Interval Year(s)", 30, false, 0},
        EntryCase{"TimePointSecond", Table::FD, 0x2B, "Time Point Second (0 to 59)", 129, false, 0},
        EntryCase{"TariffDurationMinutes", Table::FD, 0x31, "Duration of Tariff Minute(s)", 33, false, 0},
        EntryCase{"TariffDurationDays", Table::FD, 0x33, "Duration of Tariff Day(s)", 33, false, 0},
        EntryCase{"Dimensionless", Table::FD, 0x3A, "Dimensionless / No VIF", 37, false, 0},
        EntryCase{"NominalPeriodDays", Table::FD, 0x3F, "Period of Nominal Data Transmissions Day(s)", 131, false, 0},
        EntryCase{"VoltsLow", Table::FD, 0x40, "Electric Units Volts", 38, true, -9},
        EntryCase{"VoltsHigh", Table::FD, 0x4F, "Electric Units Volts", 38, true, 6},
        EntryCase{"AmperesLow", Table::FD, 0x50, "Electric Units A", 39, true, -12},
        EntryCase{"AmperesHigh", Table::FD, 0x5F, "Electric Units A", 39, true, 3},
        EntryCase{"ResetCounter", Table::FD, 0x60, "Reset Counter", 40, false, 0},
        EntryCase{"CumulationYears", Table::FD, 0x6B, "Duration Since Last Cumulation Year(s)", 48, false, 0},
        EntryCase{"BatteryHours", Table::FD, 0x6C, "Operating Time Battery Hour(s)", 49, false, 0},
        EntryCase{"StoppedTimes", Table::FD, 0x75, "Number Times the Meter Was Stopped", 136, false, 0},
        EntryCase{"Reserved76", Table::FD, 0x76, "Reserved", 0, false, 0},
        EntryCase{"Reserved7F", Table::FD, 0x7F, "Reserved", 0, false, 0},
        EntryCase{"EnergyMWh", Table::FB, 0x01, "Energy MWh", 51, true, 0},
        EntryCase{"ReactiveEnergy", Table::FB, 0x03, "Reactive Energy kVARh", 137, true, 1},
        EntryCase{"FbReserved06", Table::FB, 0x06, "Reserved", 0, false, 0},
        EntryCase{"EnergyMCal", Table::FB, 0x0F, "Energy MCal", 139, true, 2},
        EntryCase{"VolumeFb", Table::FB, 0x11, "Volume m3", 53, true, 3},
        EntryCase{"Humidity", Table::FB, 0x1A, "Relative Humidity %", 141, true, -1},
        EntryCase{"Feet3", Table::FB, 0x20, "Volume Feet 3", 142, false, 0},
        EntryCase{"GallonPerHour", Table::FB, 0x26, "Volume Flow 1 American Gallon/h", 60, false, 0},
        EntryCase{"FbReserved27", Table::FB, 0x27, "Reserved", 0, false, 0},
        EntryCase{"Frequency", Table::FB, 0x2E, "Frequency Hz", 145, true, -1},
        EntryCase{"ApparentPower", Table::FB, 0x37, "Apparent Power kVA", 146, true, 0},
        EntryCase{"FbReserved38", Table::FB, 0x38, "Reserved", 0, false, 0},
        EntryCase{"FlowFahrenheit", Table::FB, 0x58, "Flow Temperature °F", 63, true, -3},
        EntryCase{"LimitCelsius", Table::FB, 0x77, "Cold / Warm Temperature Limit °C", 68, true, 0},
        EntryCase{"CumMaxPower", Table::FB, 0x7F, "Cum. Max. of Active Power W", 69, true, 4},
        EntryCase{"None", Table::Orthogonal, 0x00, " - None", 108, false, 0},
        EntryCase{"OrthReserved08", Table::Orthogonal, 0x08, " - Reserved", 0, false, 0},
        EntryCase{"PerSecond", Table::Orthogonal, 0x20, " - Per Second", 70, false, 0},
        EntryCase{"PerRevolution", Table::Orthogonal, 0x27, " - Per Revolution / Measurement", 77, false, 0},
        EntryCase{"InputChannel1", Table::Orthogonal, 0x29, " - Increment per Input Pulse on Input Channel 1", 78,
                  false, 0},
        EntryCase{"PerLiter", Table::Orthogonal, 0x2C, " - Per Liter", 80, false, 0},
        EntryCase{"SecondsPerAmpere", Table::Orthogonal, 0x38, " - Multiplied by s / A", 92, false, 0},
        EntryCase{"BaseConditions", Table::Orthogonal, 0x3E, " - Value at Base Conditions", 148, false, 0},
        EntryCase{"OrthReserved3F", Table::Orthogonal, 0x3F, " - Reserved", 0, false, 0},
        EntryCase{"OrthReserved44", Table::Orthogonal, 0x44, " - Reserved", 0, false, 0},
        EntryCase{"LastUpperExceedDuration", Table::Orthogonal, 0x5F, " - Duration 03 of Last Upper Limit Exceed", 100,
                  false, 0},
        EntryCase{"DurationFirst", Table::Orthogonal, 0x61, " - Duration 01 of First", 101, false, 0},
        EntryCase{"Leakage", Table::Orthogonal, 0x69, " - Leakage Values", 150, false, 0},
        EntryCase{"CorrectionLow", Table::Orthogonal, 0x70, " - Multiplicative Correction Factor: 10^(-6)", 103, true,
                  -6},
        EntryCase{"CorrectionHigh", Table::Orthogonal, 0x77, " - Multiplicative Correction Factor: 10^(1)", 103, true,
                  1},
        EntryCase{"Additive", Table::Orthogonal, 0x7A, " - Additive Correction Constant: 10^(-1) * Unit of VIF", 104,
                  true, -1},
        EntryCase{"Thousand", Table::Orthogonal, 0x7D, " - Multiplicative Correction Factor: 10^(3)", 105, true, 3},
        EntryCase{"Future", Table::Orthogonal, 0x7E, " - Future Value", 106, false, 0},
        EntryCase{"ManufacturerVifes", Table::Orthogonal, 0x7F,
                  " - Next VIFEs and Data of This Block Are Manufacturer Specific", 107, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VifTables, PrimaryCodesAreTypeOfDataEntries) {
    for (int key = 0; key < 128; ++key) {
        const int code = VifTables::primary(static_cast<std::uint8_t>(key)).code;
        EXPECT_TRUE(code >= -1 && code <= 25) << "key " << key;
    }
}

TEST(VifTables, ExtensionAndOrthogonalCodesAreVifeEntries) {
    for (int key = 0; key < 128; ++key) {
        const auto k = static_cast<std::uint8_t>(key);
        for (const VifEntry* entry : {&VifTables::extensionFD(k), &VifTables::extensionFB(k)}) {
            EXPECT_TRUE((entry->code >= 1 && entry->code <= 151) || entry->text == "Reserved") << "key " << key;
            EXPECT_EQ(entry->code == 0, entry->text == "Reserved") << "key " << key;
        }
        const VifEntry& orthogonal = VifTables::orthogonal(k);
        EXPECT_TRUE(orthogonal.code >= 0 && orthogonal.code <= 151) << "key " << key;
        EXPECT_EQ(orthogonal.code == 0, orthogonal.text == " - Reserved" || key == 0x7C) << "key " << key;
    }
}

TEST(VifTables, OrthogonalTextsAreAppendedWithADash) {
    for (int key = 0; key < 128; ++key) {
        if (key == 0x7C) continue;  // the phase VIFE has no text of its own
        const std::string_view text = VifTables::orthogonal(static_cast<std::uint8_t>(key)).text;
        EXPECT_EQ(text.substr(0, 3), " - ") << "key " << key;
    }
}

TEST(VifTables, DateVifes) {
    for (int key = 0; key < 128; ++key) {
        const bool date = VifTables::orthogonal(static_cast<std::uint8_t>(key)).kind == VifKind::DateText;
        const bool expected = (key >= 0x42 && key <= 0x4F && key != 0x44 && key != 0x45 && key != 0x48 && key != 0x49 &&
                               key != 0x4C && key != 0x4D) ||
                              key == 0x6A || key == 0x6B || key == 0x6E || key == 0x6F;
        EXPECT_EQ(date, expected) << "key " << key;
    }
}

struct PhaseCase {
    std::uint8_t key;
    const char* text;
};

TEST(VifTables, Phases) {
    const PhaseCase cases[] = {
        {0x01, " - At Phase L1"},
        {0x03, " - At Phase L3"},
        {0x04, " - At Neutral (N)"},
        {0x07, " - Between Phase L3 and L1"},
        {0x10, " - Accumulation of abs. Value for Both Positive and Negative Contribution (Absolute Count)"},
        {0x90, " - Accumulation of abs. Value for Both Positive and Negative Contribution (Absolute Count)"},
        {0x00, ""},
        {0x08, ""},
        {0x11, ""},
    };
    for (const PhaseCase& c : cases) EXPECT_EQ(VifTables::phase(c.key), c.text) << int(c.key);
}

TEST(VifTables, TimePointDescriptions) {
    EXPECT_EQ(VifTables::timePointDescription(2), "Time Point Date (Type G)");
    EXPECT_EQ(VifTables::timePointDescription(3), "Time Point Extended Time Point (Type J)");
    EXPECT_EQ(VifTables::timePointDescription(4), "Time Point Date and Time (Type F)");
    EXPECT_EQ(VifTables::timePointDescription(6), "Time Point Extended Date and Time Point (Type I)");
    for (const std::uint8_t field : {0, 1, 5, 7, 8, 9, 13, 15}) EXPECT_EQ(VifTables::timePointDescription(field), "");
}

}  // namespace
}  // namespace cardenor::scan
