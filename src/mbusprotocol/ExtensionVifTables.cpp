// The two extension tables reached through VIF FD and VIF FB. The first VIFE (bit 7 masked off)
// is the key; the entry replaces the description and gives the code of the VIFE list.
#include "mbusprotocol/VifTableBuilder.h"
#include "mbusprotocol/VifTables.h"

namespace cardenor::scan {

namespace {

using vif_detail::Scale;
using vif_detail::VifRow;

constexpr VifRow kFDRows[] = {
    {0x00, 0x03, {"Credit of (currency units)"}, 1, Scale::M, -3},
    {0x04, 0x07, {"Debit of (currency units)"}, 2, Scale::M, -3},
    {0x08, 0x08, {"Unique message Identification"}, 3},
    {0x09, 0x09, {"Device Type"}, 4},
    {0x0A, 0x0A, {"Manufacturer"}, 5},
    {0x0B, 0x0B, {"Parameter Set Identification"}, 6},
    {0x0C, 0x0C, {"Model Version"}, 7},
    {0x0D, 0x0D, {"Hardware Version Number"}, 8},
    {0x0E, 0x0E, {"Metrology (Firmware) Version Number"}, 9},
    {0x0F, 0x0F, {"Other Software Version Number"}, 10},
    {0x10, 0x10, {"Customer Location"}, 11},
    {0x11, 0x11, {"Customer"}, 12},
    {0x12, 0x12, {"Access Code User"}, 13},
    {0x13, 0x13, {"Access Code Operator"}, 14},
    {0x14, 0x14, {"Access Code System Operator"}, 15},
    {0x15, 0x15, {"Access Code Developer"}, 16},
    {0x16, 0x16, {"Password"}, 17},
    {0x17, 0x17, {"Error Flag (Binary)"}, 18},
    {0x18, 0x18, {"Error Mask"}, 19},
    {0x19, 0x19, {"Security Key"}, 126},
    {0x1A, 0x1A, {"Digital Output (Binary)"}, 20},
    {0x1B, 0x1B, {"Digital Input (Binary)"}, 21},
    {0x1C, 0x1C, {"Baudrate [Baud]"}, 22},
    {0x1D, 0x1D, {"Response Delay Time [Bit-Times]"}, 23},
    {0x1E, 0x1E, {"Retry"}, 24},
    {0x1F, 0x1F, {"Remote Control (Device Specific e.g. Gas Value)"}, 127},
    {0x20, 0x20, {"First Storage Number for Cyclic Storage"}, 25},
    {0x21, 0x21, {"Last Storage Number for Cyclic Storage"}, 26},
    {0x22, 0x22, {"Size of Storage Block"}, 27},
    {0x24,
     0x27,
     {"Storage Interval Second(s)", "Storage Interval Minute(s)", "Storage Interval Hour(s)",
      "Storage Interval Day(s)"},
     28},
    {0x28, 0x28, {"Storage Interval Month(s)"}, 29},
    {0x29, 0x29, {"Storage Interval Year(s)"}, 30},
    {0x2A, 0x2A, {"Operator Specific Data"}, 128},
    {0x2B, 0x2B, {"Time Point Second (0 to 59)"}, 129},
    {0x2C,
     0x2F,
     {"Duration Since Last Readout Second(s)", "Duration Since Last Readout Minute(s)",
      "Duration Since Last Readout Hour(s)", "Duration Since Last Readout Day(s)"},
     31},
    {0x30, 0x30, {"Start (Date/Time) of Tariff"}, 32},
    {0x31, 0x33, {"Duration of Tariff Minute(s)", "Duration of Tariff Hour(s)", "Duration of Tariff Day(s)"}, 33},
    {0x34,
     0x37,
     {"Period of Tariff Second(s)", "Period of Tariff Minute(s)", "Period of Tariff Hour(s)",
      "Period of Tariff Day(s)"},
     34},
    {0x38, 0x38, {"Period of Tariff Month(s)"}, 35},
    {0x39, 0x39, {"Period of Tariff Year(s)"}, 36},
    {0x3A, 0x3A, {"Dimensionless / No VIF"}, 37},
    {0x3B, 0x3B, {"Data Container for Wireless M-Bus Protocol"}, 130},
    {0x3C,
     0x3F,
     {"Period of Nominal Data Transmissions Second(s)", "Period of Nominal Data Transmissions Minute(s)",
      "Period of Nominal Data Transmissions Hour(s)", "Period of Nominal Data Transmissions Day(s)"},
     131},
    {0x40, 0x4F, {"Electric Units Volts"}, 38, Scale::Low4, -9},
    {0x50, 0x5F, {"Electric Units A"}, 39, Scale::Low4, -12},
    {0x60, 0x60, {"Reset Counter"}, 40},
    {0x61, 0x61, {"Cumulation Counter"}, 41},
    {0x62, 0x62, {"Control Signal"}, 42},
    {0x63, 0x63, {"Day of Week"}, 43},
    {0x64, 0x64, {"Week Number"}, 44},
    {0x65, 0x65, {"Time Point of Day Change"}, 45},
    {0x66, 0x66, {"State of Parameter Activation"}, 46},
    {0x67, 0x67, {"Special Supplier Information"}, 47},
    {0x68,
     0x6B,
     {"Duration Since Last Cumulation Hour(s)", "Duration Since Last Cumulation Day(s)",
      "Duration Since Last Cumulation Month(s)", "Duration Since Last Cumulation Year(s)"},
     48},
    {0x6C,
     0x6F,
     {"Operating Time Battery Hour(s)", "Operating Time Battery Day(s)", "Operating Time Battery Month(s)",
      "Operating Time Battery Year(s)"},
     49},
    {0x70, 0x70, {"Date and Time of Battery Change"}, 50},
    {0x71, 0x71, {"RF Level Units: dBm"}, 132},
    {0x72, 0x72, {"Daylight Savings (Beginning, Ending, Deviation) Data Type K"}, 133},
    {0x73, 0x73, {"Listening Window Management Data Type L"}, 134},
    {0x74, 0x74, {"Remaining Battery Life Time (Days)"}, 135},
    {0x75, 0x75, {"Number Times the Meter Was Stopped"}, 136},
    // 23 and 76..7F are reserved
};

constexpr VifRow kFBRows[] = {
    {0x00, 0x01, {"Energy MWh"}, 51, Scale::Bit0, -1},
    {0x02, 0x03, {"Reactive Energy kVARh"}, 137, Scale::Bit0, 0},
    {0x04, 0x05, {"Apparent Energy kVAh"}, 138, Scale::Bit0, 0},
    {0x08, 0x09, {"Energy GJ"}, 52, Scale::Bit0, -1},
    {0x0C, 0x0F, {"Energy MCal"}, 139, Scale::M, -1},
    {0x10, 0x11, {"Volume m3"}, 53, Scale::Bit0, 2},
    {0x14, 0x17, {"Reactive Power kVAR"}, 140, Scale::M, -3},
    {0x18, 0x19, {"Volume t"}, 54, Scale::Bit0, 2},
    {0x1A, 0x1B, {"Relative Humidity %"}, 141, Scale::Bit0, -1},
    {0x20, 0x20, {"Volume Feet 3"}, 142},
    {0x21, 0x21, {"Volume 0,1 Feet 3"}, 55},
    {0x22, 0x22, {"Volume 0,1 American Gallon"}, 56},
    {0x23, 0x23, {"Volume 1 American Gallon"}, 57},
    {0x24, 0x24, {"Volume Flow 0,001 American Gallon/min"}, 58},
    {0x25, 0x25, {"Volume Flow 1 American Gallon/min"}, 59},
    {0x26, 0x26, {"Volume Flow 1 American Gallon/h"}, 60},
    {0x28, 0x29, {"Power MW"}, 61, Scale::Bit0, -1},
    {0x2A, 0x2A, {"Phase U-U (Volt. to Volt.)"}, 143},
    {0x2B, 0x2B, {"Phase U-I (Volt. to Current)"}, 144},
    {0x2C, 0x2F, {"Frequency Hz"}, 145, Scale::M, -3},
    {0x30, 0x31, {"Power GJ/h"}, 62, Scale::Bit0, -1},
    {0x34, 0x37, {"Apparent Power kVA"}, 146, Scale::M, -3},
    {0x58, 0x5B, {"Flow Temperature °F"}, 63, Scale::M, -3},
    {0x5C, 0x5F, {"Return Temperature °F"}, 64, Scale::M, -3},
    {0x60, 0x63, {"Temperature Difference °F"}, 65, Scale::M, -3},
    {0x64, 0x67, {"External Temperature °F"}, 66, Scale::M, -3},
    {0x70, 0x73, {"Cold / Warm Temperature Limit °F"}, 67, Scale::M, -3},
    {0x74, 0x77, {"Cold / Warm Temperature Limit °C"}, 68, Scale::M, -3},
    {0x78, 0x7F, {"Cum. Max. of Active Power W"}, 69, Scale::N, -3},
};

constexpr VifEntry kReserved{"Reserved", 0};
constexpr vif_detail::VifTable kFD = vif_detail::buildVifTable(kFDRows, kReserved);
constexpr vif_detail::VifTable kFB = vif_detail::buildVifTable(kFBRows, kReserved);

}  // namespace

const VifEntry& VifTables::extensionFD(std::uint8_t vife) { return kFD[vife & 0x7F]; }

const VifEntry& VifTables::extensionFB(std::uint8_t vife) { return kFB[vife & 0x7F]; }

}  // namespace cardenor::scan
