// Primary VIF table: what each VIF (bit 7 masked off) measures, its "Type of Data" code and its
// power of ten.
#include "mbusprotocol/VifTableBuilder.h"
#include "mbusprotocol/VifTables.h"

namespace cardenor::scan {

namespace {

using vif_detail::Scale;
using vif_detail::VifRow;

constexpr VifRow kPrimaryRows[] = {
    {0x00, 0x07, {"Energy Wh"}, 0, Scale::N, -3},
    {0x08, 0x0F, {"Energy J"}, 1, Scale::N, 0},
    {0x10, 0x17, {"Volume m3"}, 2, Scale::N, -6},
    {0x18, 0x1F, {"Mass kg"}, 3, Scale::N, -3},
    {0x20, 0x23, {"On Time Seconds", "On Time Minutes", "On Time Hours", "On Time Days"}, 4},
    {0x24,
     0x27,
     {"Operating Time Seconds", "Operating Time Minutes", "Operating Time Hours", "Operating Time Days"},
     5},
    {0x28, 0x2F, {"Power W"}, 6, Scale::N, -3},
    {0x30, 0x37, {"Power J/h"}, 7, Scale::N, 0},
    {0x38, 0x3F, {"Volume Flow m3/h"}, 8, Scale::N, -6},
    {0x40, 0x47, {"Volume Flow ext. m3/min"}, 9, Scale::N, -7},
    {0x48, 0x4F, {"Volume Flow ext. m3/s"}, 10, Scale::N, -9},
    {0x50, 0x57, {"Mass Flow kg/h"}, 11, Scale::N, -3},
    {0x58, 0x5B, {"Flow Temperature °C"}, 12, Scale::M, -3},
    {0x5C, 0x5F, {"Return Temperature °C"}, 13, Scale::M, -3},
    {0x60, 0x63, {"Temperature Difference K"}, 14, Scale::M, -3},
    {0x64, 0x67, {"External Temperature °C"}, 15, Scale::M, -3},
    {0x68, 0x6B, {"Pressure bar"}, 16, Scale::M, -3},
    {0x6C, 0x6D, {""}, 20, Scale::None, 0, VifKind::TimePoint},
    {0x6E, 0x6E, {"Units for H.C.A."}, 22},
    {0x6F, 0x6F, {""}, -1},
    {0x70,
     0x73,
     {"Averaging Duration Seconds", "Averaging Duration Minutes", "Averaging Duration Hours",
      "Averaging Duration Days"},
     17},
    {0x74,
     0x77,
     {"Actuality Duration Seconds", "Actuality Duration Minutes", "Actuality Duration Hours",
      "Actuality Duration Days"},
     18},
    {0x78, 0x78, {"Fabrication No"}, 23},
    {0x79, 0x79, {"Identification"}, 24},
    {0x7A, 0x7A, {"Bus Address"}, 25},
    {0x7B, 0x7B, {""}, 19},                         // the FB extension table follows
    {0x7C, 0x7C, {"Vif in following String"}, 21},  // the unit is plain text
    {0x7D, 0x7D, {""}, 19},                         // the FD extension table follows
    {0x7E, 0x7E, {"Any VIF"}, -1},
    {0x7F, 0x7F, {"Manufacturer Specific"}, -1},
};

constexpr vif_detail::VifTable kPrimary = vif_detail::buildVifTable(kPrimaryRows, VifEntry{"", -1});

// Time points by data field: 2 type G, 3 type J, 4 type F, 6 type I.
constexpr std::array<std::string_view, 16> kTimePointTexts{
    "",
    "",
    "Time Point Date (Type G)",
    "Time Point Extended Time Point (Type J)",
    "Time Point Date and Time (Type F)",
    "",
    "Time Point Extended Date and Time Point (Type I)",
};

}  // namespace

const VifEntry& VifTables::primary(std::uint8_t vif) { return kPrimary[vif & 0x7F]; }

std::string_view VifTables::timePointDescription(std::uint8_t dataField) { return kTimePointTexts[dataField & 0x0F]; }

}  // namespace cardenor::scan
