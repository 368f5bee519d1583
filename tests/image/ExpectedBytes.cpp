#include "ExpectedBytes.h"

#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>

namespace cardenor::image::test {

void ExpectedBytes::put(std::uint8_t b) {
    if (m_pos >= m_bytes.size())
        throw std::out_of_range("expected byte at " + std::to_string(m_pos) + " beyond the size " +
                                std::to_string(m_bytes.size()));
    m_bytes[m_pos++] = b;
}

ExpectedBytes& ExpectedBytes::u8(std::uint32_t v) {
    put(static_cast<std::uint8_t>(v));
    return *this;
}

ExpectedBytes& ExpectedBytes::u16(std::uint32_t v) {
    put(static_cast<std::uint8_t>(v));
    put(static_cast<std::uint8_t>(v >> 8));
    return *this;
}

ExpectedBytes& ExpectedBytes::u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) put(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
}

ExpectedBytes& ExpectedBytes::be32(std::uint32_t v) {
    for (int i = 3; i >= 0; --i) put(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
}

ExpectedBytes& ExpectedBytes::bytes(std::initializer_list<std::uint8_t> list) {
    for (const auto b : list) put(b);
    return *this;
}

ExpectedBytes& ExpectedBytes::text(std::string_view chars) {
    for (const char c : chars) put(static_cast<std::uint8_t>(c));
    return *this;
}

ExpectedBytes ExpectedBytes::fromFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot open " + file.string());
    ExpectedBytes expected;
    std::string line;
    int lineNumber = 0;
    auto number = [&](const std::string& text) -> std::uint32_t {
        std::size_t used = 0;
        const auto value = std::stoull(text, &used, 0);
        if (used != text.size()) throw std::runtime_error("bad number");
        return static_cast<std::uint32_t>(value);
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        try {
            if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
            std::istringstream words(line);
            std::string word;
            while (words >> word) {
                if (word == "size") {
                    std::string n;
                    words >> n;
                    expected.m_bytes.assign(number(n), 0);
                } else if (word[0] == '@') {
                    expected.at(number(word.substr(1)));
                } else if (word[0] == '"') {
                    std::string text = word.substr(1);
                    while (text.empty() || text.back() != '"') {
                        std::string more;
                        if (!(words >> more)) throw std::runtime_error("unterminated text");
                        text += " " + more;
                    }
                    text.pop_back();
                    expected.text(text);
                } else if (word.rfind("u8:", 0) == 0) {
                    expected.u8(number(word.substr(3)));
                } else if (word.rfind("u16:", 0) == 0) {
                    expected.u16(number(word.substr(4)));
                } else if (word.rfind("u32:", 0) == 0) {
                    expected.u32(number(word.substr(4)));
                } else if (word.rfind("be32:", 0) == 0) {
                    expected.be32(number(word.substr(5)));
                } else if (word.size() == 2) {
                    expected.u8(number("0x" + word));
                } else {
                    throw std::runtime_error("unknown word '" + word + "'");
                }
            }
        } catch (const std::exception& e) {
            throw std::runtime_error(file.string() + ":" + std::to_string(lineNumber) + ": " + e.what());
        }
    }
    return expected;
}

::testing::AssertionResult sameBytes(const ExpectedBytes& expected, std::string_view actual) {
    const auto& want = expected.data();
    const std::size_t common = std::min(want.size(), actual.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto got = static_cast<std::uint8_t>(actual[i]);
        if (got != want[i]) {
            std::ostringstream why;
            why << "first difference at offset " << i << ": expected 0x" << std::hex << std::setw(2)
                << std::setfill('0') << int(want[i]) << ", got 0x" << std::setw(2) << int(got) << std::dec
                << " (sizes: expected " << want.size() << ", got " << actual.size() << ")";
            return ::testing::AssertionFailure() << why.str();
        }
    }
    if (want.size() != actual.size())
        return ::testing::AssertionFailure() << "sizes differ: expected " << want.size() << " bytes, got "
                                             << actual.size() << " (equal up to offset " << common << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace cardenor::image::test
