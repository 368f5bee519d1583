#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/HexText.h"

namespace cardenor::scan::test {

// "04 13 15CD" -> bytes; blanks are ignored.
inline std::vector<std::uint8_t> hexBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    int high = -1;
    for (const char c : text) {
        int value;
        if (c >= '0' && c <= '9') {
            value = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            value = c - 'A' + 10;
        } else if (c >= 'a' && c <= 'f') {
            value = c - 'a' + 10;
        } else {
            continue;
        }
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | value));
            high = -1;
        }
    }
    if (high >= 0) throw std::invalid_argument("odd number of hex digits");
    return bytes;
}

inline std::filesystem::path corpusDir(std::string_view kind) {
    return std::filesystem::path(CARDENOR_TEST_DATA_DIR) / "corpus" / std::string(kind);
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A frame of the corpus by folder and name, e.g. corpusFrame("wired", "tecson").
inline std::vector<std::uint8_t> corpusFrame(std::string_view kind, std::string_view name) {
    return hexBytes(readText(corpusDir(kind) / (std::string(name) + ".hex")));
}

// The bytes in hexadecimal, two digits each ("0A1B"), as hexBytes and the command line read them.
using cardenor::hexText;

// A long frame with the given CI field around the given data: 68 L L 68 08 A CI, the data,
// checksum and 16.
inline std::vector<std::uint8_t> longFrameWithCi(std::uint8_t ci, std::string_view data, std::uint8_t address = 1) {
    std::vector<std::uint8_t> body{0x08, address, ci};
    for (const auto b : hexBytes(data)) body.push_back(b);
    std::vector<std::uint8_t> frame{0x68, static_cast<std::uint8_t>(body.size()),
                                    static_cast<std::uint8_t>(body.size()), 0x68};
    std::uint8_t sum = 0;
    for (const auto b : body) {
        frame.push_back(b);
        sum = static_cast<std::uint8_t>(sum + b);
    }
    frame.push_back(sum);
    frame.push_back(0x16);
    return frame;
}

// A long frame around the given records: 68 L L 68 08 A 72, the 12-byte fixed header given,
// the records, checksum and 16.
inline std::vector<std::uint8_t> longFrame(std::string_view header12, std::string_view records,
                                           std::uint8_t address = 1) {
    return longFrameWithCi(0x72, std::string(header12) + " " + std::string(records), address);
}

}  // namespace cardenor::scan::test
