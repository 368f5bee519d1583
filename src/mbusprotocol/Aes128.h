#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace cardenor::scan {

// AES-128 (FIPS-197) through OpenSSL's libcrypto: CBC over whole 16-byte blocks (NIST SP 800-38A)
// and AES-CMAC (NIST SP 800-38B), as wireless M-Bus security modes 5 and 7 use them. Keys and data
// are never logged. Every function may be called from any thread.
class Aes128 {
public:
    using Key = std::array<std::uint8_t, 16>;
    using Block = std::array<std::uint8_t, 16>;

    // What a CBC call on a length that is not a multiple of 16 reports.
    static constexpr std::string_view kInvalidBufferSize = "Invalid buffer size for decryption";

    // Decrypts `data` in place. A length that is not a multiple of 16 changes nothing and
    // returns false (`kInvalidBufferSize`); an empty buffer is a success.
    static bool decryptCbc(const Key& key, const Block& iv, std::span<std::uint8_t> data);
    static bool encryptCbc(const Key& key, const Block& iv, std::span<std::uint8_t> data);

    // One block through the cipher, without chaining.
    static Block encryptBlock(const Key& key, const Block& block);

    // The full 16-byte AES-CMAC tag of `message` (any length, empty included).
    static Block cmac(const Key& key, std::span<const std::uint8_t> message);

    // Constant-time comparison of a received (possibly truncated) tag with the leading bytes of
    // a computed one; false when `received` is empty or longer than 16 bytes.
    static bool tagMatches(const Block& computed, std::span<const std::uint8_t> received);

    // Overwrites secret material so that it does not linger in memory.
    static void wipe(std::span<std::uint8_t> secret);
};

}  // namespace cardenor::scan
