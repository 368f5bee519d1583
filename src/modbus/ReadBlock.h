#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "network/RegisterMap.h"
#include "network/TNodo.h"

namespace cardenor::modbus {

// The order of the registers of a value that takes more than one.
enum class WordOrder {
    LowFirst,   // the least significant register first
    HighFirst,  // the most significant register first
};

// How the registers of a block are read as a value.
enum class BlockKind {
    Integer,      // signed, 16 bits a register (one to four registers)
    Float,        // IEEE-754 single precision in two registers
    Text,         // two characters a register, the first in the high byte
    TimePoint,    // six registers: year, month, day, hour, minute, second
    IdentNumber,  // two registers: BCD digits, or an integer when the node converts it
    Unsigned,     // node state, access number, RSSI: one unsigned register
    Scale,        // a signed power of ten
};

// One block of the register map as the converter publishes it: the registers of one claim and
// how to show them.
struct ReadBlock {
    RegisterClaim claim;
    BlockKind kind = BlockKind::Integer;
    int first = 0;  // the registers published: first .. first + count - 1
    int count = 1;
    // False for the register of a value that the converter publishes in its time-point block
    // instead: nothing is asked there.
    bool published = true;
    int scaleRegister = 0;        // the value's scale register; 0: none
    bool identAsInteger = false;  // the node publishes its identification converted from BCD
    std::string node;             // "1 Heat meter"
    std::string variable;         // "3 Energy", empty for a register of the node
    std::string what;             // the register's use ("Node State", ...) or the variable's type
    std::string unit;             // the unit of the type, e.g. "Wh"; empty when it has none
};

// The blocks of every claim of the network, in register order (then document order).
std::vector<ReadBlock> readBlocks(const std::vector<TNodo>& nodes, int deviceType);

// The registers as hexadecimal words, e.g. "0001 E240".
std::string rawText(std::span<const std::uint16_t> words);

// The value of a block's registers, e.g. "123.45", "2026-12-13 08:30:00", "12345678".
// `scale` is the power of ten read from the value's scale register, when it has one.
std::string valueText(const ReadBlock& block, std::span<const std::uint16_t> words, WordOrder order,
                      const int* scale = nullptr);

// The integer of 1 to 4 registers in that order, sign-extended from their width.
std::int64_t signedValue(std::span<const std::uint16_t> words, WordOrder order);
// `mantissa` × 10^exponent written out exactly, e.g. (12345, -2) "123.45", (7, 3) "7000".
std::string decimalText(std::int64_t mantissa, int exponent);

}  // namespace cardenor::modbus
