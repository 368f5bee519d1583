#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "converter-sim/BankImage.h"
#include "converter-sim/SimLine.h"

namespace cardenor::sim {

// The Modbus registers a converter configured with `image` publishes after it has polled the
// meters of `line`: each node's meter is found by its address, its telegrams are decoded with the
// engine's decoder, each variable's record is found (by position, or by type, function, storage
// number, tariff, subunit and VIFE) and its value is written into the variable's registers. A
// wireless meter's telegram is built as the meter sends it (encrypted in modes 5 and 7 with the
// meter's own key) and decoded with the key the image's key table holds for it: without a key in
// use, or with a wrong one, the meter gives no values, as a meter that does not answer.
//
// The simulator's encoding (a real converter's manual decides for the real one):
// - Multi-register values take the register order of the parameter block ("bank1.bin"; low word
//   first without it), integers and floats alike.
// - An integer with a scale register: the value's digits as the meter sent them (BCD converted),
//   times the post operation's power of ten (a division truncates), as a signed integer of the
//   variable's registers; the scale register holds the power of ten that makes it the reading
//   (signed 16-bit): 12345 and -2 for a reading of 123.45.
// - An integer without a scale register: the reading (after the post operation) rounded to an
//   integer.
// - "Convert in Float", and 32-bit real values: the reading as an IEEE-754 single.
// - Time points in registers: year (2000 + the meter's two digits), month, day, hour, minute,
//   second, one register each.
// - Variable-length values: their text, two characters a register, the first in the high byte.
// - The identification number: its eight BCD digits in two registers (0x1234, 0x5678 for
//   12345678), or the integer when the node converts BCD to integer.
// - The node state: 0 when the meter answered (a wireless meter: its telegram could be read), else
//   the parameter's value for a node that does not answer (255 by default); the node's values are
//   then 0. Access number: the last telegram's. RSSI: the radio module's signal byte.
// - Values too large for their registers are clamped to the largest (or smallest) number they hold.
struct PublishedRegisters {
    std::map<int, std::uint16_t> words;
    std::vector<std::string> notes;  // what could not be published, one line each
};

PublishedRegisters converterRegisters(const BankImage& image, const SimLine& line);

}  // namespace cardenor::sim
