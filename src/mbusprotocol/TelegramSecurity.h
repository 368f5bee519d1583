#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "mbusprotocol/Aes128.h"
#include "mbusprotocol/RecordParser.h"
#include "mbusprotocol/WirelessAddress.h"
#include "mbusprotocol/WirelessTelegramLayout.h"
#include "mbusprotocol/WirelessUnreadable.h"

namespace cardenor::scan {

// The encryption of an M-Bus transport layer, the same for a wired long frame and a wireless
// telegram: the security mode and block count of the configuration word, the decryption of modes
// 5 and 7 (EN 13757-7, OMS) and the check that decides whether a decrypted telegram is shown.
//
// Fail closed: decrypted records are shown only when the plaintext starts with the 2F 2F filler,
// its records parse cleanly to their end and (mode 7 with a MAC) the MAC matches.
class TelegramSecurity {
public:
    // Security mode: bits 8..12 of the configuration word (0 = no encryption, 5 = AES-CBC with a
    // static key, 7 = AES-CBC with a key derived per message).
    static int mode(std::uint16_t configuration) { return (configuration >> 8) & 0x1F; }
    // True when the mode names a security method (1..15: DES, AES-CBC, AES-CTR, AES-GCM,
    // AES-CCM, TLS, manufacturer-specific and the values kept for them). 16..31 are reserved:
    // meters built before the configuration word send arbitrary values in its place (the
    // "signature" of EN 1434-3), and their records are plain.
    static bool encrypts(int mode) { return mode >= 1 && mode <= 15; }
    // The header bytes after the configuration word: mode 7 adds a configuration extension byte,
    // and 4 more bytes when bit 13 of the configuration word is set; other modes none.
    static std::size_t configurationExtensionLength(std::uint16_t configuration) {
        if (mode(configuration) != 7) return 0;
        return (configuration & 0x2000) ? 5 : 1;
    }
    // Number of encrypted 16-byte blocks: bits 4..7 of the configuration word.
    static std::size_t encryptedBlocks(std::uint16_t configuration) { return (configuration >> 4) & 0x0F; }

    // True when `data` starts with two idle fillers (2F 2F), the mark of a decrypted telegram.
    static bool startsWithFillers(std::span<const std::uint8_t> data);
    // True when a record parse ended at a regular end: the last byte, or manufacturer data.
    static bool parsedCleanly(const RecordParseResult& result);

    // Mode 5: decrypts `blocks` in place; the IV is the meter's address and the access number.
    static void decryptMode5(const Aes128::Key& key, const WirelessAddress& meter, std::uint8_t accessNumber,
                             std::span<std::uint8_t> blocks);

    // Mode 7: derives the keys from the AFL's message counter and the meter's identification,
    // checks the MAC over the AFL fields and `macCovered` (the bytes from the transport layer's CI
    // to the end of the message, as received) and decrypts `blocks` in place. Returns
    // `Unsupported` (and changes nothing) without a message counter or with a MAC that is not an
    // AES-CMAC of a known length; `macInput` is a reusable buffer.
    static WirelessUnreadable decryptMode7(const Aes128::Key& key, const WirelessTelegramLayout::Afl& afl,
                                           std::int32_t identification, std::span<const std::uint8_t> macCovered,
                                           std::span<const std::uint8_t> mac, std::span<std::uint8_t> blocks,
                                           std::vector<std::uint8_t>& macInput, bool& macMatches);

    // The verdict on a decrypted telegram: `WrongKey` without the fillers or with records that
    // do not parse cleanly, `MacFailed` when the MAC did not match, else `None`. `records` is the
    // parse of the plaintext (nullptr when it was not parsed because the fillers are missing).
    static WirelessUnreadable verdict(std::span<const std::uint8_t> plaintext, const RecordParseResult* records,
                                      bool macMatches);
};

}  // namespace cardenor::scan
