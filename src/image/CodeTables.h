#pragma once

#include <cstdint>

namespace cardenor::image {

// Codes the converter expects for the choices stored in ParGen.xml (their index in the
// editor's list).
std::uint32_t meterBaudRate(std::int32_t index);   // "300" .. "38400"; any other index 2400
std::uint32_t modbusBaudRate(std::int32_t index);  // "1200" .. "115200"; any other index 115200
std::uint8_t parityCode(std::int32_t index);       // NONE 0, EVEN 2, ODD 1 (1 and 2 exchanged)
std::uint8_t radioModeCode(std::int32_t index);    // S 1, T 5, N1 15, N2 17, C 11; any other 1
// Protocol code of the serial image; -1 for an index that has no code.
int protocolCode(std::int32_t index);  // RTU 0, ASCII 1, JBUS 0, Binary 0, ASCII 1

// Function field of EN 13757-3 from the editor's index: 1 and 2 exchanged.
std::int32_t functionFieldCode(std::int32_t index);

}  // namespace cardenor::image
