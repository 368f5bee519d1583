#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "mbusprotocol/TVariable_MBus.h"

namespace cardenor::scan {

// Turns the data bytes of one record into its value and description: numeric conversion by
// data field, scaling and description from the VIF tables, time points and plain texts.
class ValueDecoder {
public:
    using DataBuffer = std::array<std::uint8_t, 256>;  // data bytes, zero-filled beyond the data
    using VifeBuffer = std::array<std::uint8_t, 10>;   // VIFE bytes, zero-filled beyond the chain

    explicit ValueDecoder(std::string decimalSeparator = ".");

    // Fills `type_data`, `Type_Data_Vife`, `Desc_Type_Data`, `ValueStr` and `Value_Invalid` of
    // `var`. The data bytes are least significant byte first.
    void decode(std::uint8_t vif, std::uint8_t firstVife, TVariable_MBus& var, int length, std::uint8_t lvar,
                std::uint8_t dataField, const DataBuffer& data, const VifeBuffer& vifes) const;

    // Fills `ValueStr` and `Value_Invalid` with the number of a fixed-length data field (integer
    // or BCD, least significant byte first) times 10^exponent.
    void decodeNumber(std::uint8_t dataField, const std::uint8_t* data, int exponent, TVariable_MBus& var) const;

    // Fills `ValueStr` with an unsigned count times 10^exponent (the binary counters of a fixed
    // data structure).
    void decodeUnsigned(std::uint64_t count, int exponent, TVariable_MBus& var) const;

    // True when every digit of the BCD number is 0..9, the sign nibble F of the last byte apart.
    static bool bcdDigitsValid(const std::uint8_t* bytes, int count);

private:
    std::string m_decimalSeparator;
};

}  // namespace cardenor::scan
