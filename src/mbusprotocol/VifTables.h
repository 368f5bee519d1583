#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace cardenor::scan {

// What a table entry does beyond giving a text, a code and a factor.
enum class VifKind : std::uint8_t {
    Plain,      // text, code and factor only
    TimePoint,  // VIF 6C/6D: the value becomes a date/time text chosen by the data field
    DateText,   // orthogonal VIFE: the value becomes a type G or F date when the data allow
    Phase,      // orthogonal VIFE 7C: the next VIFE names a phase
};

// One entry of a VIF or VIFE table, for one 7-bit key.
struct VifEntry {
    std::string_view text;
    std::int16_t code = 0;     // primary: -1 when none; extension and orthogonal: 0 when none
    bool scaled = false;       // the value is multiplied by 10^exponent
    std::int8_t exponent = 0;  // power of ten for a scaled entry
    VifKind kind = VifKind::Plain;
};

// The four value-information tables of EN 13757-3 as this tool describes them. Each lookup takes
// the byte with bit 7 masked off.
class VifTables {
public:
    // Primary VIF: description, the "Type of Data" code and the factor.
    static const VifEntry& primary(std::uint8_t vif);
    // Extension table reached through VIF FD, keyed on the first VIFE; code of the VIFE list.
    static const VifEntry& extensionFD(std::uint8_t vife);
    // Extension table reached through VIF FB, keyed on the first VIFE; code of the VIFE list.
    static const VifEntry& extensionFB(std::uint8_t vife);
    // Orthogonal (combinable) VIFEs: text appended to the description, optional code and factor.
    static const VifEntry& orthogonal(std::uint8_t vife);
    // The phase named by the VIFE after an orthogonal 7C; empty when it names none.
    static std::string_view phase(std::uint8_t vife);
    // Description of a time point (VIF 6C/6D) by data field; empty for data fields without one.
    static std::string_view timePointDescription(std::uint8_t dataField);
};

}  // namespace cardenor::scan
