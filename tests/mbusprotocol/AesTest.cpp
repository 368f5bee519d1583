// AES-128, AES-128-CBC and AES-CMAC against the published vectors:
//   FIPS-197, Appendix C.1 (AES-128 cipher example);
//   NIST SP 800-38A, F.2.1 CBC-AES128.Encrypt and F.2.2 CBC-AES128.Decrypt;
//   NIST SP 800-38B, Appendix D.1 (AES-128 CMAC examples 1 to 4, also RFC 4493 section 4);
// and the wireless M-Bus key material against the worked examples of OMS Vol. 2 Annex N.2.1 and
// CEN/TR 17167:2018 F.3.
#include <gtest/gtest.h>

#include <algorithm>

#include "mbusprotocol/Aes128.h"
#include "mbusprotocol/WirelessSecurity.h"
#include "scan/ScanTestSupport.h"

namespace {

using cardenor::scan::Aes128;
using cardenor::scan::WirelessAddress;
using cardenor::scan::WirelessSecurity;
using cardenor::scan::test::hexBytes;

template <std::size_t N>
std::array<std::uint8_t, N> fixed(std::string_view hex) {
    const auto bytes = hexBytes(hex);
    EXPECT_EQ(bytes.size(), N);
    std::array<std::uint8_t, N> out{};
    std::copy_n(bytes.begin(), std::min(N, bytes.size()), out.begin());
    return out;
}

const Aes128::Key kSp800Key = fixed<16>("2b7e151628aed2a6abf7158809cf4f3c");
const char* const kSp800Plain =
    "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710";
const char* const kSp800CbcCipher =
    "7649abac8119b246cee98e9b12e9197d 5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e22229516 3ff1caa1681fac09120eca307586e1a7";
const Aes128::Block kSp800Iv = fixed<16>("000102030405060708090a0b0c0d0e0f");

TEST(Aes128, Fips197AppendixC1) {
    EXPECT_EQ(Aes128::encryptBlock(fixed<16>("000102030405060708090a0b0c0d0e0f"),
                                   fixed<16>("00112233445566778899aabbccddeeff")),
              fixed<16>("69c4e0d86a7b0430d8cdb78070b4c55a"));
}

TEST(Aes128, Sp800_38A_F21_CbcEncrypt) {
    auto data = hexBytes(kSp800Plain);
    ASSERT_TRUE(Aes128::encryptCbc(kSp800Key, kSp800Iv, data));
    EXPECT_EQ(data, hexBytes(kSp800CbcCipher));
}

TEST(Aes128, Sp800_38A_F22_CbcDecrypt) {
    auto data = hexBytes(kSp800CbcCipher);
    ASSERT_TRUE(Aes128::decryptCbc(kSp800Key, kSp800Iv, data));
    EXPECT_EQ(data, hexBytes(kSp800Plain));
}

TEST(Aes128, CbcChainsBlocks) {
    // The second block alone, decrypted with the first cipher block as IV, gives the second
    // plaintext block: the chaining is CBC, not ECB.
    auto second = hexBytes("5086cb9b507219ee95db113a917678b2");
    ASSERT_TRUE(Aes128::decryptCbc(kSp800Key, fixed<16>("7649abac8119b246cee98e9b12e9197d"), second));
    EXPECT_EQ(second, hexBytes("ae2d8a571e03ac9c9eb76fac45af8e51"));
}

TEST(Aes128, CbcRefusesPartialBlocksAndLeavesThemAlone) {
    EXPECT_EQ(Aes128::kInvalidBufferSize, "Invalid buffer size for decryption");
    for (const std::size_t size : {1u, 15u, 17u, 31u}) {
        std::vector<std::uint8_t> data(size, 0xA5);
        const auto before = data;
        EXPECT_FALSE(Aes128::decryptCbc(kSp800Key, kSp800Iv, data)) << size;
        EXPECT_FALSE(Aes128::encryptCbc(kSp800Key, kSp800Iv, data)) << size;
        EXPECT_EQ(data, before) << size;
    }
    std::vector<std::uint8_t> empty;
    EXPECT_TRUE(Aes128::decryptCbc(kSp800Key, kSp800Iv, empty));
}

struct CmacCase {
    const char* name;
    std::size_t messageBytes;
    const char* tag;
};

class Sp800_38B_D1 : public ::testing::TestWithParam<CmacCase> {};

TEST_P(Sp800_38B_D1, Aes128Cmac) {
    const auto message = hexBytes(kSp800Plain);
    const auto part = std::span(message).first(GetParam().messageBytes);
    EXPECT_EQ(Aes128::cmac(kSp800Key, part), fixed<16>(GetParam().tag));
}

INSTANTIATE_TEST_SUITE_P(Examples, Sp800_38B_D1,
                         ::testing::Values(CmacCase{"Example1_Empty", 0, "bb1d6929e95937287fa37d129b756746"},
                                           CmacCase{"Example2_16Bytes", 16, "070a16b46b4d4144f79bdd9dd04a287c"},
                                           CmacCase{"Example3_40Bytes", 40, "dfa66747de9ae63030ca32611497c827"},
                                           CmacCase{"Example4_64Bytes", 64, "51f0bebf7e3b9d92fc49741779363cfe"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Aes128, TruncatedTagsCompareOnTheirLeadingBytes) {
    const Aes128::Block tag = fixed<16>("070a16b46b4d4144f79bdd9dd04a287c");
    EXPECT_TRUE(Aes128::tagMatches(tag, hexBytes("070a16b46b4d4144")));
    EXPECT_TRUE(Aes128::tagMatches(tag, hexBytes("070a16b46b4d4144f79bdd9dd04a287c")));
    EXPECT_FALSE(Aes128::tagMatches(tag, hexBytes("070a16b46b4d4145")));
    EXPECT_FALSE(Aes128::tagMatches(tag, hexBytes("f79bdd9dd04a287c")));
    EXPECT_FALSE(Aes128::tagMatches(tag, {}));
    EXPECT_FALSE(Aes128::tagMatches(tag, hexBytes("070a16b46b4d4144f79bdd9dd04a287c00")));
}

TEST(Aes128, WipeClearsSecrets) {
    Aes128::Key key = kSp800Key;
    Aes128::wipe(key);
    EXPECT_EQ(key, Aes128::Key{});
}

TEST(WirelessSecurity, Mode5IvOfOmsAnnexN21) {
    // Gas meter ELS 12345678, version 33, device type 03, access number 2A.
    EXPECT_EQ(WirelessSecurity::mode5Iv(WirelessAddress{0x1593, 0x12345678, 0x33, 0x03}, 0x2A),
              fixed<16>("93157856341233032A2A2A2A2A2A2A2A"));
}

TEST(WirelessSecurity, Mode7KeysOfCenTr17167F3) {
    const Aes128::Key master = fixed<16>("000102030405060708090A0B0C0D0E0F");
    EXPECT_EQ(WirelessSecurity::deriveKey(master, WirelessSecurity::kEncryptionFromMeter, 0x00000AB3, 0x12345678),
              fixed<16>("ECCF39D475D730B8284FDFDC1995D52F"));
    EXPECT_EQ(WirelessSecurity::deriveKey(master, WirelessSecurity::kMacFromMeter, 0x00000AB3, 0x12345678),
              fixed<16>("C9CD19FF5A9AAD5A6BBDA13BD2C4C7AD"));
}

}  // namespace
