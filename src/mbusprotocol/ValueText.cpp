#include "mbusprotocol/ValueText.h"

#include <charconv>
#include <cmath>

namespace cardenor::scan {

namespace {

constexpr int kDigits = 15;

void appendInteger(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Writes the number whose significant digits (no trailing zeros, at most 15) are `digits` and
// whose first digit has the decimal exponent `exponent`.
void appendDigits(std::string& out, bool negative, std::string_view digits, int exponent,
                  std::string_view decimalSeparator) {
    if (negative) out += '-';
    if (exponent >= kDigits || exponent < -5) {
        out += digits[0];
        if (digits.size() > 1) {
            out += decimalSeparator;
            out.append(digits.substr(1));
        }
        out += 'E';
        appendInteger(out, exponent);
    } else if (exponent >= 0) {
        const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out += digits;
            out.append(whole - digits.size(), '0');
        } else {
            out.append(digits.substr(0, whole));
            out += decimalSeparator;
            out.append(digits.substr(whole));
        }
    } else {
        out += '0';
        out += decimalSeparator;
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    }
}

}  // namespace

std::string formatValueText(long double value, std::string_view decimalSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";

    std::string out;
    // Whole numbers of up to 15 digits are exact as they stand.
    if (std::fabs(value) < 1e15L && value == std::trunc(value)) {
        appendInteger(out, static_cast<std::int64_t>(value));
        return out;
    }

    // Round to 15 significant digits: "d.dddddddddddddde[+-]x". A value that a double holds
    // exactly has the same digits as a double, which converts much faster.
    char buffer[64];
    const long double magnitude = std::fabs(value);
    const auto asDouble = static_cast<double>(magnitude);
    const auto result =
        static_cast<long double>(asDouble) == magnitude
            ? std::to_chars(buffer, buffer + sizeof buffer, asDouble, std::chars_format::scientific, kDigits - 1)
            : std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, kDigits - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    std::string digits;
    digits += text[0];
    digits.append(text.substr(2, e - 2));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string_view exponentText = text.substr(e + 1);
    if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    appendDigits(out, value < 0, digits, exponent, decimalSeparator);
    return out;
}

bool formatDecimalText(std::uint64_t magnitude, bool negative, int exponent, std::string_view decimalSeparator,
                       std::string& out) {
    if (magnitude == 0) {
        out = "0";
        return true;
    }
    while (magnitude % 10 == 0) {
        magnitude /= 10;
        ++exponent;
    }
    char digits[20];
    char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    const auto count = static_cast<int>(end - digits);
    if (count > kDigits) return false;
    exponent += count - 1;  // of the first digit
    const std::string_view significant(digits, static_cast<std::size_t>(count));

    // Fixed notation of a number of up to 15 digits that fits the notation's range, with a
    // one-byte separator, goes straight into a buffer: the common case.
    if (exponent < kDigits && exponent >= -5 && decimalSeparator.size() == 1) {
        char text[32];
        std::size_t size = 0;
        if (negative) text[size++] = '-';
        if (exponent < 0) {
            text[size++] = '0';
            text[size++] = decimalSeparator[0];
            for (int i = -1; i > exponent; --i) text[size++] = '0';
            for (const char c : significant) text[size++] = c;
        } else {
            const auto whole = static_cast<std::size_t>(exponent) + 1;
            for (std::size_t i = 0; i < whole; ++i) text[size++] = i < significant.size() ? significant[i] : '0';
            if (significant.size() > whole) {
                text[size++] = decimalSeparator[0];
                for (std::size_t i = whole; i < significant.size(); ++i) text[size++] = significant[i];
            }
        }
        out.assign(text, size);
        return true;
    }
    out.clear();
    appendDigits(out, negative, significant, exponent, decimalSeparator);
    return true;
}

}  // namespace cardenor::scan
