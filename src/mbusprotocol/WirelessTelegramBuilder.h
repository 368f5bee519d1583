#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "mbusprotocol/Aes128.h"
#include "mbusprotocol/WirelessAddress.h"
#include "mbusprotocol/WirelessModule.h"

namespace cardenor::scan {

// Builds wireless M-Bus telegrams from the layouts of EN 13757-4/-7 and OMS Vol. 2: link layer,
// optional extended link layer (CI 8C or 8D), optional authentication and fragmentation layer
// (mode 7), transport layer (CI 78, 7A or 72) and the records, unencrypted or encrypted with
// security mode 5 or 7. It serves the tests, the simulated converter and the fuzz seeds; it does
// not share code with the telegram handler, so that each checks the other.
//
// A bad combination (a security mode without a transport header, more than 15 blocks, a frame
// longer than 255 bytes) throws std::invalid_argument.
class WirelessTelegramBuilder {
public:
    struct Mode7Options {
        std::uint32_t messageCounter = 0;
        std::uint8_t authenticationType = 5;  // 3..7: AES-CMAC truncated to 2, 4, 8, 12 or 16 bytes
        std::optional<std::uint16_t> keyInformation;
        bool messageLength = false;                  // carry the message length field
        std::uint8_t configurationExtension = 0x10;  // key derivation function A
    };

    WirelessTelegramBuilder& cField(std::uint8_t c);
    WirelessTelegramBuilder& link(const WirelessAddress& address);
    // CI 8C: communication control and access number.
    WirelessTelegramBuilder& shortEll(std::uint8_t communicationControl, std::uint8_t accessNumber);
    // CI 8D: as 8C plus session number and payload CRC (sent unencrypted here).
    WirelessTelegramBuilder& sessionEll(std::uint8_t communicationControl, std::uint8_t accessNumber,
                                        std::uint32_t sessionNumber, std::uint16_t payloadCrc = 0);
    // CI 78 (records only), CI 7A (access number, status, configuration) or CI 72 (with the
    // meter's own address before them).
    WirelessTelegramBuilder& noHeader();
    WirelessTelegramBuilder& shortHeader(std::uint8_t accessNumber, std::uint8_t status = 0);
    WirelessTelegramBuilder& longHeader(const WirelessAddress& meter, std::uint8_t accessNumber,
                                        std::uint8_t status = 0);
    // Bits OR-ed into the configuration word besides the mode and block count (e.g. 0x2000).
    WirelessTelegramBuilder& configurationBits(std::uint16_t bits);
    // Overrides the CI of the transport layer (an unknown CI keeps the long header's layout).
    WirelessTelegramBuilder& transportCi(std::uint8_t ci);

    // The records. With encryption they are preceded by 2F 2F and padded with 2F to whole blocks.
    WirelessTelegramBuilder& records(std::vector<std::uint8_t> bytes);
    // Unencrypted records after the encrypted blocks (partial encryption).
    WirelessTelegramBuilder& plainTail(std::vector<std::uint8_t> bytes);

    WirelessTelegramBuilder& unencrypted();
    WirelessTelegramBuilder& mode5(const Aes128::Key& key);
    // Mode 5 as the radio module forwards it after decrypting: the configuration says mode 5,
    // the data are the padded plaintext.
    WirelessTelegramBuilder& mode5Decrypted();
    WirelessTelegramBuilder& mode7(const Aes128::Key& key, const Mode7Options& options);
    // Flips a bit of the computed MAC.
    WirelessTelegramBuilder& tamperMac();

    // The frame: L field first, no CRC.
    std::vector<std::uint8_t> frame() const;
    // The frame followed by the module's bytes, the signal byte last and `telitFirst` before it
    // (Telit: `telitFirst` and the signal byte; RadioCrafts: the signal byte, counted in the L
    // field; none: nothing).
    std::vector<std::uint8_t> datagram(WirelessModule module, std::uint8_t signal = 0,
                                       std::uint8_t telitFirst = 0x00) const;

private:
    enum class Ell : std::uint8_t { None, Short, Session };
    enum class Header : std::uint8_t { None, Short, Long };
    enum class Security : std::uint8_t { None, Mode5, Mode5Decrypted, Mode7 };

    std::vector<std::uint8_t> transportLayer(std::vector<std::uint8_t>& apl, std::uint16_t configuration) const;

    std::uint8_t m_c = 0x44;
    WirelessAddress m_link{};
    Ell m_ell = Ell::None;
    std::uint8_t m_ellControl = 0;
    std::uint8_t m_ellAccess = 0;
    std::uint32_t m_session = 0;
    std::uint16_t m_payloadCrc = 0;
    Header m_header = Header::Short;
    std::optional<std::uint8_t> m_transportCi;
    WirelessAddress m_meter{};
    std::uint8_t m_access = 0;
    std::uint8_t m_status = 0;
    std::uint16_t m_configurationBits = 0;
    std::vector<std::uint8_t> m_records;
    std::vector<std::uint8_t> m_plainTail;
    Security m_security = Security::None;
    Aes128::Key m_key{};
    Mode7Options m_mode7;
    bool m_tamperMac = false;
};

}  // namespace cardenor::scan
