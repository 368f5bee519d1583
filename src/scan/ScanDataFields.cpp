#include "scan/ScanDataFields.h"

#include <array>

namespace cardenor::scan {

namespace {

// By data field code (EN 13757-3 DIF bits 0..3). The BCD fields take the registers of the binary
// field of the same byte count. A field without a width of its own (0 no data, 8 selection for
// readout, 15 special) is compiled by the image compiler as one 16-bit register, so it takes
// that one register here too and never shares a register with the next value.
constexpr std::array<ScanDataFieldLayout, 16> kLayouts{{
    {kDimUnknown, 1},         // 0 no data
    {0, 1},                   // 1 8-bit integer
    {1, 1},                   // 2 16-bit integer
    {4, 2},                   // 3 24-bit integer
    {2, 2},                   // 4 32-bit integer
    {6, 2},                   // 5 32-bit real
    {5, 3},                   // 6 48-bit integer
    {3, 4},                   // 7 64-bit integer
    {kDimUnknown, 1},         // 8 selection for readout
    {0, 1},                   // 9 2-digit BCD
    {1, 1},                   // 10 4-digit BCD
    {4, 2},                   // 11 6-digit BCD
    {2, 2},                   // 12 8-digit BCD
    {kDimVariableLength, 0},  // 13 variable length: by the byte count
    {5, 3},                   // 14 12-digit BCD
    {kDimUnknown, 1},         // 15 special functions
}};

}  // namespace

int variableLengthRegisters(int nbyte) {
    if (nbyte <= 0) return 0;
    if (nbyte % 2 == 1) return (nbyte + 1) / 2;
    // (2k + 1) / 2 = k + 0.5: the even one of k and k + 1.
    const int k = nbyte / 2;
    return k % 2 == 0 ? k : k + 1;
}

ScanDataFieldLayout scanDataFieldLayout(std::uint8_t dataField, int nbyte) {
    if (dataField >= kLayouts.size()) return {kDimUnknown, 1};
    if (dataField == kDataFieldVariableLength) return {kDimVariableLength, variableLengthRegisters(nbyte)};
    return kLayouts[dataField];
}

}  // namespace cardenor::scan
