#include "mbusprotocol/WirelessSecurity.h"

namespace cardenor::scan {

namespace {

void putLe(std::uint8_t* out, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

Aes128::Block WirelessSecurity::mode5Iv(const WirelessAddress& meter, std::uint8_t accessNumber) {
    Aes128::Block iv{};
    putLe(iv.data(), meter.manufacturer, 2);
    putLe(iv.data() + 2, meter.address, 4);
    iv[6] = meter.version;
    iv[7] = meter.deviceType;
    for (std::size_t i = 8; i < iv.size(); ++i) iv[i] = accessNumber;
    return iv;
}

Aes128::Key WirelessSecurity::deriveKey(const Aes128::Key& key, std::uint8_t constant, std::uint32_t messageCounter,
                                        std::uint32_t identification) {
    Aes128::Block input{};
    input[0] = constant;
    putLe(input.data() + 1, messageCounter, 4);
    putLe(input.data() + 5, identification, 4);
    for (std::size_t i = 9; i < input.size(); ++i) input[i] = 0x07;
    return Aes128::cmac(key, input);
}

}  // namespace cardenor::scan
