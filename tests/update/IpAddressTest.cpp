/*
 * Checks Valid_IP, which splits text into four numbers each from 0 to 255, and ipText, which turns
 * four numbers back into dotted text. Each case gives the text and either the expected numbers or
 * nullopt for rejection. The parts array starts filled with 7 so the test can also see that a
 * rejected text leaves it unchanged.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "update/IpAddress.h"

using cardenor::Valid_IP;

TEST(ValidIp, AcceptsFourNumbersFrom0To255) {
    struct Case {
        const char* text;
        std::optional<std::array<int, 4>> parts;
    };
    const Case cases[] = {
        {"192.168.2.205", std::array{192, 168, 2, 205}},
        {"0.0.0.0", std::array{0, 0, 0, 0}},
        {"255.255.255.255", std::array{255, 255, 255, 255}},
        {"  10.0.0.1  ", std::array{10, 0, 0, 1}},
        {"10 . 0 .0 . 1", std::array{10, 0, 0, 1}},
        {"$FF.0x10.010.+1", std::array{255, 16, 10, 1}},
        {"192.168.2.300", std::nullopt},
        {"256.0.0.0", std::nullopt},
        {"-1.0.0.0", std::nullopt},
        {"192.168.2", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1..3.4", std::nullopt},
        {"1.2.3.", std::nullopt},
        {".1.2.3", std::nullopt},
        {"1.2.3.x", std::nullopt},
        {"1.2.3.4a", std::nullopt},
        {"192168002205", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"...", std::nullopt},
        {"99999999999.0.0.1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Seeding with 7s lets the failure branch prove that Valid_IP writes to parts only on
        // success.
        std::array<int, 4> parts{7, 7, 7, 7};
        EXPECT_EQ(Valid_IP(c.text, parts), c.parts.has_value());
        if (c.parts) {
            EXPECT_EQ(parts, *c.parts);
        } else {
            EXPECT_EQ(parts, (std::array{7, 7, 7, 7})) << "parts untouched on failure";
        }
    }
}

TEST(ValidIp, DottedDecimalText) {
    EXPECT_EQ(cardenor::ipText({192, 168, 2, 205}), "192.168.2.205");
    EXPECT_EQ(cardenor::ipText({0, 0, 0, 0}), "0.0.0.0");
}
