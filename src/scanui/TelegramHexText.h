#pragma once

#include <string>

#include "mbusprotocol/ReceivedTelegram.h"

namespace cardenor::scanui {

// A received telegram as text to read and to pass on: first every byte in hexadecimal on one
// line, then the telegram again from its first byte, one line per record with the record's bytes
// in brackets and its label after them, and the bytes outside any record (the header, data the
// parse did not reach) in lines of 16. Each of these lines starts with the offset of its first
// byte (4 hexadecimal digits).
//
//   2C 44 2D 2C ...
//   0000  2C 44 2D 2C 78 56 34 12 1B 16 7A 01 00 00 00
//   000F  [0C 13 78 56 34 12]  Volume m3 = 123.456
std::string telegramHexText(const scan::ReceivedTelegram& telegram);

}  // namespace cardenor::scanui
