// Orthogonal (combinable) VIFEs: each appends its text to the description and may give a code,
// a factor or a date text.
#include "mbusprotocol/VifTableBuilder.h"
#include "mbusprotocol/VifTables.h"

namespace cardenor::scan {

namespace {

using vif_detail::Scale;
using vif_detail::VifRow;

constexpr VifKind kDate = VifKind::DateText;

constexpr VifRow kOrthogonalRows[] = {
    {0x00, 0x00, {" - None"}, 108},
    {0x01, 0x01, {" - Too Many DIFEs"}, 109},
    {0x02, 0x02, {" - Storage Number not Implemented"}, 110},
    {0x03, 0x03, {" - Unit Number not Implemented"}, 111},
    {0x04, 0x04, {" - Tariff Number not Implemented"}, 112},
    {0x05, 0x05, {" - Function not Implemented"}, 113},
    {0x06, 0x06, {" - Data Class not Implemented"}, 114},
    {0x07, 0x07, {" - Data Size not Implemented"}, 115},
    {0x0B, 0x0B, {" - Too Many VIFEs"}, 116},
    {0x0C, 0x0C, {" - Illegal VIF-Group"}, 117},
    {0x0D, 0x0D, {" - Illegal VIF-Exponent"}, 118},
    {0x0E, 0x0E, {" - VIF / DIF Mismatch"}, 119},
    {0x0F, 0x0F, {" - Unimplemented Action"}, 120},
    {0x15, 0x15, {" - No Data Available (Undefined Value)"}, 121},
    {0x16, 0x16, {" - Data Overflow"}, 122},
    {0x17, 0x17, {" - Data Underflow"}, 123},
    {0x18, 0x18, {" - Data Error"}, 124},
    {0x1C, 0x1C, {" - Premature End of Record"}, 125},
    {0x20, 0x20, {" - Per Second"}, 70},
    {0x21, 0x21, {" - Per Minute"}, 71},
    {0x22, 0x22, {" - Per Hour"}, 72},
    {0x23, 0x23, {" - Per Day"}, 73},
    {0x24, 0x24, {" - Per Week"}, 74},
    {0x25, 0x25, {" - Per Month"}, 75},
    {0x26, 0x26, {" - Per Year"}, 76},
    {0x27, 0x27, {" - Per Revolution / Measurement"}, 77},
    {0x28,
     0x29,
     {" - Increment per Input Pulse on Input Channel 0", " - Increment per Input Pulse on Input Channel 1"},
     78},
    {0x2A,
     0x2B,
     {" - Increment per Output Pulse on Output Channel 0", " - Increment per Output Pulse on Output Channel 1"},
     79},
    {0x2C, 0x2C, {" - Per Liter"}, 80},
    {0x2D, 0x2D, {" - Per m3"}, 81},
    {0x2E, 0x2E, {" - Per kg"}, 82},
    {0x2F, 0x2F, {" - Per K (Kelvin)"}, 83},
    {0x30, 0x30, {" - Per kWh"}, 84},
    {0x31, 0x31, {" - Per GJ"}, 85},
    {0x32, 0x32, {" - Per kW"}, 86},
    {0x33, 0x33, {" - Per (K*l)(Kelvin * Litre)"}, 87},
    {0x34, 0x34, {" - Per V (Volt)"}, 88},
    {0x35, 0x35, {" - Per (A) (Ampere)"}, 89},
    {0x36, 0x36, {" - Multiplied by s"}, 90},
    {0x37, 0x37, {" - Multiplied by s / V"}, 91},
    {0x38, 0x38, {" - Multiplied by s / A"}, 92},
    {0x39, 0x39, {" - Start Date (/Time) of"}, 93},
    {0x3A, 0x3A, {" - VIF Contains Uncorrected Unit or Value at Metering Conditions Instead of Converted Unit"}, 94},
    {0x3B, 0x3B, {" - Accumulation Only if Positive Contributions (Forward Flow Contribution)"}, 95},
    {0x3C, 0x3C, {" - Accumulation of abs Value Only if Negative Contributions (Backward Flow)"}, 96},
    {0x3D, 0x3D, {" - Reserved for Alternate non-metric Unit System (according to Annex C)"}, 147},
    {0x3E, 0x3E, {" - Value at Base Conditions"}, 148},
    {0x40, 0x40, {" - Lower Limit Value"}, 97},
    {0x41, 0x41, {" - # of Exceeds of Lower Limit"}, 98},
    {0x42, 0x42, {" - Date(/Time) of Begin of First Lower Limit Exceed"}, 99, Scale::None, 0, kDate},
    {0x43, 0x43, {" - Date(/Time) of End of First Lower Limit Exceed"}, 99, Scale::None, 0, kDate},
    {0x46, 0x46, {" - Date(/Time) of Begin of Last Lower Limit Exceed"}, 99, Scale::None, 0, kDate},
    {0x47, 0x47, {" - Date(/Time) of End of Last Lower Limit Exceed"}, 99, Scale::None, 0, kDate},
    {0x48, 0x48, {" - Upper Limit Value"}, 97},
    {0x49, 0x49, {" - # of Exceeds of Upper Limit"}, 98},
    {0x4A, 0x4A, {" - Date(/Time) of Begin of First Upper Limit Exceed"}, 99, Scale::None, 0, kDate},
    {0x4B, 0x4B, {" - Date(/Time) of End of First Upper Limit Exceed"}, 99, Scale::None, 0, kDate},
    {0x4E, 0x4E, {" - Date(/Time) of Begin of Last Upper Limit Exceed"}, 99, Scale::None, 0, kDate},
    {0x4F, 0x4F, {" - Date(/Time) of End of Last Upper Limit Exceed"}, 99, Scale::None, 0, kDate},
    {0x50,
     0x53,
     {" - Duration 00 of First Lower Limit Exceed", " - Duration 01 of First Lower Limit Exceed",
      " - Duration 02 of First Lower Limit Exceed", " - Duration 03 of First Lower Limit Exceed"},
     100},
    {0x54,
     0x57,
     {" - Duration 00 of Last Lower Limit Exceed", " - Duration 01 of Last Lower Limit Exceed",
      " - Duration 02 of Last Lower Limit Exceed", " - Duration 03 of Last Lower Limit Exceed"},
     100},
    {0x58,
     0x5B,
     {" - Duration 00 of First Upper Limit Exceed", " - Duration 01 of First Upper Limit Exceed",
      " - Duration 02 of First Upper Limit Exceed", " - Duration 03 of First Upper Limit Exceed"},
     100},
    {0x5C,
     0x5F,
     {" - Duration 00 of Last Upper Limit Exceed", " - Duration 01 of Last Upper Limit Exceed",
      " - Duration 02 of Last Upper Limit Exceed", " - Duration 03 of Last Upper Limit Exceed"},
     100},
    {0x60,
     0x63,
     {" - Duration 00 of First", " - Duration 01 of First", " - Duration 02 of First", " - Duration 03 of First"},
     101},
    {0x64,
     0x67,
     {" - Duration 00 of Last", " - Duration 01 of Last", " - Duration 02 of Last", " - Duration 03 of Last"},
     101},
    {0x68, 0x68, {" - Value During Lower Limit Exceed"}, 149},
    {0x69, 0x69, {" - Leakage Values"}, 150},
    {0x6A, 0x6A, {" - Date(/Time) of Begin of First"}, 102, Scale::None, 0, kDate},
    {0x6B, 0x6B, {" - Date(/Time) of End of First"}, 102, Scale::None, 0, kDate},
    {0x6C, 0x6C, {" - Value During Upper Limit Exceed"}, 149},
    {0x6D, 0x6D, {" - Overflow Values"}, 151},
    {0x6E, 0x6E, {" - Date(/Time) of Begin of Last"}, 102, Scale::None, 0, kDate},
    {0x6F, 0x6F, {" - Date(/Time) of End of Last"}, 102, Scale::None, 0, kDate},
    {0x70,
     0x77,
     {" - Multiplicative Correction Factor: 10^(-6)", " - Multiplicative Correction Factor: 10^(-5)",
      " - Multiplicative Correction Factor: 10^(-4)", " - Multiplicative Correction Factor: 10^(-3)",
      " - Multiplicative Correction Factor: 10^(-2)", " - Multiplicative Correction Factor: 10^(-1)",
      " - Multiplicative Correction Factor: 10^(0)", " - Multiplicative Correction Factor: 10^(1)"},
     103,
     Scale::N,
     -6},
    {0x78,
     0x7B,
     {" - Additive Correction Constant: 10^(-3) * Unit of VIF",
      " - Additive Correction Constant: 10^(-2) * Unit of VIF",
      " - Additive Correction Constant: 10^(-1) * Unit of VIF",
      " - Additive Correction Constant: 10^(0) * Unit of VIF"},
     104,
     Scale::M,
     -3},
    {0x7C, 0x7C, {""}, 0, Scale::None, 0, VifKind::Phase},
    {0x7D, 0x7D, {" - Multiplicative Correction Factor: 10^(3)"}, 105, Scale::Fixed, 3},
    {0x7E, 0x7E, {" - Future Value"}, 106},
    {0x7F, 0x7F, {" - Next VIFEs and Data of This Block Are Manufacturer Specific"}, 107},
};

constexpr vif_detail::VifTable kOrthogonal = vif_detail::buildVifTable(kOrthogonalRows, VifEntry{" - Reserved", 0});

// The VIFE after an orthogonal 7C names a phase.
struct PhaseText {
    std::uint8_t key;
    std::string_view text;
};
constexpr PhaseText kPhases[] = {
    {0x01, " - At Phase L1"},
    {0x02, " - At Phase L2"},
    {0x03, " - At Phase L3"},
    {0x04, " - At Neutral (N)"},
    {0x05, " - Between Phase L1 and L2"},
    {0x06, " - Between Phase L2 and L3"},
    {0x07, " - Between Phase L3 and L1"},
    {0x10, " - Accumulation of abs. Value for Both Positive and Negative Contribution (Absolute Count)"},
};

}  // namespace

const VifEntry& VifTables::orthogonal(std::uint8_t vife) { return kOrthogonal[vife & 0x7F]; }

std::string_view VifTables::phase(std::uint8_t vife) {
    const std::uint8_t key = vife & 0x7F;
    for (const PhaseText& phase : kPhases) {
        if (phase.key == key) return phase.text;
    }
    return {};
}

}  // namespace cardenor::scan
