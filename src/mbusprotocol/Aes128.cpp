#include "mbusprotocol/Aes128.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <memory>
#include <new>
#include <stdexcept>

namespace cardenor::scan {

namespace {

// The algorithms are fetched once; fetched objects are immutable and shared between threads.
EVP_CIPHER* fetchedCipher(const char* name) {
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
    if (cipher == nullptr) throw std::runtime_error(std::string("libcrypto has no ") + name);
    return cipher;
}

const EVP_CIPHER* cbcCipher() {
    static const std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher(fetchedCipher("AES-128-CBC"),
                                                                                &EVP_CIPHER_free);
    return cipher.get();
}

const EVP_CIPHER* ecbCipher() {
    static const std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher(fetchedCipher("AES-128-ECB"),
                                                                                &EVP_CIPHER_free);
    return cipher.get();
}

EVP_MAC* cmacAlgorithm() {
    static const std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac(
        [] {
            EVP_MAC* fetched = EVP_MAC_fetch(nullptr, "CMAC", nullptr);
            if (fetched == nullptr) throw std::runtime_error("libcrypto has no CMAC");
            return fetched;
        }(),
        &EVP_MAC_free);
    return mac.get();
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newCipherContext() {
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) throw std::bad_alloc();
    return ctx;
}

// Runs whole blocks through the cipher without padding, in place.
void runBlocks(const EVP_CIPHER* cipher, bool encrypt, const Aes128::Key& key, const std::uint8_t* iv,
               std::span<std::uint8_t> data) {
    if (data.empty()) return;
    CipherContext ctx = newCipherContext();
    int written = 0;
    if (EVP_CipherInit_ex2(ctx.get(), cipher, key.data(), iv, encrypt ? 1 : 0, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), data.data(), &written, data.data(), static_cast<int>(data.size())) != 1 ||
        static_cast<std::size_t>(written) != data.size()) {
        throw std::runtime_error("AES-128 failed in libcrypto");
    }
}

}  // namespace

bool Aes128::decryptCbc(const Key& key, const Block& iv, std::span<std::uint8_t> data) {
    if (data.size() % 16 != 0) return false;
    runBlocks(cbcCipher(), false, key, iv.data(), data);
    return true;
}

bool Aes128::encryptCbc(const Key& key, const Block& iv, std::span<std::uint8_t> data) {
    if (data.size() % 16 != 0) return false;
    runBlocks(cbcCipher(), true, key, iv.data(), data);
    return true;
}

Aes128::Block Aes128::encryptBlock(const Key& key, const Block& block) {
    Block out = block;
    runBlocks(ecbCipher(), true, key, nullptr, out);
    return out;
}

Aes128::Block Aes128::cmac(const Key& key, std::span<const std::uint8_t> message) {
    std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> ctx(EVP_MAC_CTX_new(cmacAlgorithm()), &EVP_MAC_CTX_free);
    if (!ctx) throw std::bad_alloc();
    char cipherName[] = "AES-128-CBC";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_CIPHER, cipherName, 0),
        OSSL_PARAM_construct_end(),
    };
    Block tag{};
    std::size_t tagLength = 0;
    if (EVP_MAC_init(ctx.get(), key.data(), key.size(), params) != 1 ||
        EVP_MAC_update(ctx.get(), message.data(), message.size()) != 1 ||
        EVP_MAC_final(ctx.get(), tag.data(), &tagLength, tag.size()) != 1 || tagLength != tag.size()) {
        throw std::runtime_error("AES-CMAC failed in libcrypto");
    }
    return tag;
}

bool Aes128::tagMatches(const Block& computed, std::span<const std::uint8_t> received) {
    if (received.empty() || received.size() > computed.size()) return false;
    return CRYPTO_memcmp(computed.data(), received.data(), received.size()) == 0;
}

void Aes128::wipe(std::span<std::uint8_t> secret) { OPENSSL_cleanse(secret.data(), secret.size()); }

}  // namespace cardenor::scan
