#include "mbusprotocol/TelegramSecurity.h"

#include "mbusprotocol/WirelessSecurity.h"

namespace cardenor::scan {

namespace {

constexpr std::uint8_t kIdleFiller = 0x2F;
constexpr std::uint8_t kGmacAuthentication = 8;

void putLe(std::vector<std::uint8_t>& out, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

bool TelegramSecurity::startsWithFillers(std::span<const std::uint8_t> data) {
    return data.size() >= 2 && data[0] == kIdleFiller && data[1] == kIdleFiller;
}

bool TelegramSecurity::parsedCleanly(const RecordParseResult& result) {
    return result.stop == RecordStop::EndOfData || result.stop == RecordStop::ManufacturerData ||
           result.stop == RecordStop::MoreTelegrams;
}

void TelegramSecurity::decryptMode5(const Aes128::Key& key, const WirelessAddress& meter, std::uint8_t accessNumber,
                                    std::span<std::uint8_t> blocks) {
    Aes128::decryptCbc(key, WirelessSecurity::mode5Iv(meter, accessNumber), blocks);
}

WirelessUnreadable TelegramSecurity::decryptMode7(const Aes128::Key& key, const WirelessTelegramLayout::Afl& afl,
                                                  std::int32_t identification, std::span<const std::uint8_t> macCovered,
                                                  std::span<const std::uint8_t> mac, std::span<std::uint8_t> blocks,
                                                  std::vector<std::uint8_t>& macInput, bool& macMatches) {
    // The keys are derived from the message counter; without it, or with a MAC of an unknown or
    // non-CMAC kind, the telegram cannot be opened safely.
    if (!afl.messageCounter || !afl.macLengthKnown ||
        (afl.macLength > 0 && afl.authenticationType() == kGmacAuthentication)) {
        return WirelessUnreadable::Unsupported;
    }
    Aes128::Key encryptionKey =
        WirelessSecurity::deriveKey(key, WirelessSecurity::kEncryptionFromMeter, *afl.messageCounter, identification);
    macMatches = true;
    if (afl.macLength > 0) {
        Aes128::Key macKey =
            WirelessSecurity::deriveKey(key, WirelessSecurity::kMacFromMeter, *afl.messageCounter, identification);
        // The MAC covers the AFL's message control, key information, counter and length fields
        // that are present, then every byte from the transport layer's CI to the end of the
        // message, as received (encrypted).
        macInput.clear();
        if (afl.messageControl) macInput.push_back(*afl.messageControl);
        if (afl.keyInformation) putLe(macInput, *afl.keyInformation, 2);
        putLe(macInput, *afl.messageCounter, 4);
        if (afl.messageLength) putLe(macInput, *afl.messageLength, 2);
        macInput.insert(macInput.end(), macCovered.begin(), macCovered.end());
        const Aes128::Block tag = Aes128::cmac(macKey, macInput);
        macMatches = Aes128::tagMatches(tag, mac);
        Aes128::wipe(macKey);
    }
    Aes128::decryptCbc(encryptionKey, Aes128::Block{}, blocks);
    Aes128::wipe(encryptionKey);
    return WirelessUnreadable::None;
}

WirelessUnreadable TelegramSecurity::verdict(std::span<const std::uint8_t> plaintext, const RecordParseResult* records,
                                             bool macMatches) {
    if (!startsWithFillers(plaintext) || records == nullptr) return WirelessUnreadable::WrongKey;
    if (!parsedCleanly(*records)) return WirelessUnreadable::WrongKey;
    if (!macMatches) return WirelessUnreadable::MacFailed;
    return WirelessUnreadable::None;
}

}  // namespace cardenor::scan
