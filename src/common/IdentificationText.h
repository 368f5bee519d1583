#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cardenor {

// The identification number of a wireless meter. The 4 bytes of its address, read little-endian,
// hold the 8 BCD digits printed on the meter's label, so the number in hexadecimal is the printed
// identification: 0x87654321 is the meter "87654321".

// The identification as printed: exactly 8 upper-case hexadecimal digits ("87654321").
std::string identificationText(std::uint32_t id);

// How M_Bus.xml keeps a wireless address (attribute wMBus_Add): a decimal number up to
// 7FFFFFFF and "0x" with the 8 digits above, so that no address is held as a negative number;
// the image compiler reads both forms to the same 4 bytes.
std::string identificationDocumentText(std::uint32_t id);

// The address a number text of M_Bus.xml stands for: a decimal number from -2147483648 to
// 4294967295 (a negative one as its 32 bits) or a hexadecimal one of up to 8 digits; nothing
// for any other text.
std::optional<std::uint32_t> identificationFromNumberText(std::string_view text);

// What the user typed for a wireless address: the identification as printed (exactly 8
// hexadecimal digits, blanks around them ignored) or, with its prefix, a hexadecimal number
// text ("0x12345678", "$12345678"). Nothing for any other text.
std::optional<std::uint32_t> identificationFromTyped(std::string_view text);

}  // namespace cardenor
