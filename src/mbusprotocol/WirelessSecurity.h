#pragma once

#include <cstdint>

#include "mbusprotocol/Aes128.h"
#include "mbusprotocol/WirelessAddress.h"

namespace cardenor::scan {

// The key material of wireless M-Bus security modes 5 and 7 (EN 13757-7, OMS).
class WirelessSecurity {
public:
    // Derivation constants of the messages a meter sends: the encryption key and the MAC key.
    static constexpr std::uint8_t kEncryptionFromMeter = 0x00;
    static constexpr std::uint8_t kMacFromMeter = 0x01;

    // Mode 5: the meter's manufacturer (2 bytes), identification (4), version and device type,
    // all as sent, followed by eight copies of the transport layer's access number.
    static Aes128::Block mode5Iv(const WirelessAddress& meter, std::uint8_t accessNumber);

    // Mode 7 key derivation: AES-CMAC under the meter's key of the derivation constant, the
    // message counter and the meter's identification (both little-endian) and seven bytes 07.
    static Aes128::Key deriveKey(const Aes128::Key& key, std::uint8_t constant, std::uint32_t messageCounter,
                                 std::uint32_t identification);
};

}  // namespace cardenor::scan
