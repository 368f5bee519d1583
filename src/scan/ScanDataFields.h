#pragma once

#include <cstdint>

namespace cardenor::scan {

// How a record of a scan is published in the network: the network's data type code ("Dim")
// and the Modbus registers the value takes, by the record's data field.
struct ScanDataFieldLayout {
    int Dim = 255;
    int registers = 0;
};

// Dim code written for a data field without a width of its own (no data, selection, special).
inline constexpr int kDimUnknown = 255;
// Dim code of a variable-length record.
inline constexpr int kDimVariableLength = 7;
// Data field code of a variable-length record.
inline constexpr std::uint8_t kDataFieldVariableLength = 13;

// The layout of a record with data field `dataField` (0..15) and `nbyte` data bytes.
ScanDataFieldLayout scanDataFieldLayout(std::uint8_t dataField, int nbyte);

// Registers of a variable-length value: (nbyte + 1) / 2 rounded to the nearest integer, a half
// to the even neighbour (0 bytes take 0 registers, 2 take 2, 4 take 2, 6 take 4).
int variableLengthRegisters(int nbyte);

}  // namespace cardenor::scan
