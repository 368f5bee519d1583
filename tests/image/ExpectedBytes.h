#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace cardenor::image::test {

// Expected bank bytes written by hand from the byte tables: a size, and values placed at
// offsets; every byte not placed is 0. Built in code (at(o).u32(v)...) or read from a
// ".expect" file:
//
//   size 3072            total length
//   @40 c0 a8 00 0a      bytes in hexadecimal from offset 40 (decimal)
//   @52 u16:10000        little-endian 16/32-bit values; be32: big-endian; u8: one byte
//   "kWh"                the characters of the text, one byte each
//   # comment            to the end of the line
//
// Values after an @offset follow one another.
class ExpectedBytes {
public:
    explicit ExpectedBytes(std::size_t size = 0) : m_bytes(size, 0) {}

    static ExpectedBytes fromFile(const std::filesystem::path& file);

    ExpectedBytes& at(std::size_t offset) {
        m_pos = offset;
        return *this;
    }
    ExpectedBytes& u8(std::uint32_t v);
    ExpectedBytes& u16(std::uint32_t v);
    ExpectedBytes& u32(std::uint32_t v);
    ExpectedBytes& be32(std::uint32_t v);
    ExpectedBytes& bytes(std::initializer_list<std::uint8_t> list);
    ExpectedBytes& text(std::string_view chars);

    std::size_t size() const { return m_bytes.size(); }
    const std::vector<std::uint8_t>& data() const { return m_bytes; }

private:
    void put(std::uint8_t b);

    std::vector<std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

// Compares actual bytes with the expectation; a failure names the first differing offset.
::testing::AssertionResult sameBytes(const ExpectedBytes& expected, std::string_view actual);

}  // namespace cardenor::image::test
