#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/MessageTable.h"
#include "network/CheckMessage.h"

namespace cardenor::scanui {

// A number the user typed, once checked: its value, or the message index that refuses it.
struct CheckedNumber {
    int value = 0;
    int error = 0;  // message index; 0 when the entry is accepted
};

// The application-reset byte: -1 when the option is off or the edit is empty, else a number
// 0..255 (message 443 otherwise).
CheckedNumber appResetByte(bool ticked, std::string_view text);
// The UDP port of wireless reception: 0..65535 (message 438).
CheckedNumber wirelessPort(std::string_view text);
// The first register of an appended network: 1..65535 (message 506).
CheckedNumber startRegister(std::string_view text);

// Line speed from the baud list's text (2400 when not a number); Cut After (3 when not a number).
int baudFromText(std::string_view text);
int cutAfterFromText(std::string_view text);
// Radio mode code of a position in the mode list "S", "T", "N1", "N2", "C" (1, 5, 15, 17, 11).
int wMBusModeCode(int position);
// A per-node start register as the generation takes it: the cell's number, 1 when not a number.
int nodeStartValue(std::string_view text);

// The per-node start registers, row by row from the first: an empty cell gives 708 + row + 709,
// a value outside 1..59999 gives 708 + row + 710 (rows count from 1). Only the first error.
std::optional<CheckMessage> checkNodeStartCells(const std::vector<std::string>& cells, const MessageTable& messages);

// A meter key typed as 32 hexadecimal characters: 604 for another length, 603 for a character
// other than 0..9 and A..F. 0 when the key is accepted.
int wirelessKeyError(std::string_view text);
// The 16 key bytes of an accepted key text, pairs of characters from the left.
std::array<std::uint8_t, 16> wirelessKeyBytes(std::string_view text);
// A meter's key as the dialog shows it: its first 16 bytes as 32 upper-case hexadecimal characters.
std::string wirelessKeyText(std::span<const std::uint8_t> key);

}  // namespace cardenor::scanui
