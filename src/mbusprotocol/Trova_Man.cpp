#include "mbusprotocol/Trova_Man.h"

#include <string_view>

namespace cardenor::scan {

namespace {

constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Smallest a >= 64 with (a - 64) * unit >= value.
int firstNotBelow(int value, int unit) {
    if (value <= 0) return 64;
    return 64 + value / unit + (value % unit != 0 ? 1 : 0);
}

char letter(int value) {
    if (value < 'A' || value > 'Z') return '?';
    return kLetters[value - 'A'];
}

}  // namespace

// The letters come from a ceiling division per 5-bit group, the way the converter's tools have
// always shown them: for a code whose letter groups are 1..26 this is the EN 13757-3 text; a
// group of 0 shifts the letter before it down by one and shows "?".
std::string Trova_Man(int code) {
    const int a = firstNotBelow(code, 1024);
    const int r = code - (a - 65) * 1024;
    const int b = firstNotBelow(r, 32);
    const int third = r - (b - 67) * 32;
    return {letter(a - 1), letter(b - 1), letter(third)};
}

}  // namespace cardenor::scan
