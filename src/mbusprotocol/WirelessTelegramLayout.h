#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "mbusprotocol/WirelessAddress.h"
#include "mbusprotocol/WirelessUnreadable.h"

namespace cardenor::scan {

// Where the fields of one wireless M-Bus frame (EN 13757-4 link layer without CRC, optional
// extended link layer, optional authentication and fragmentation layer, transport layer) lie.
// Reading never goes past the frame: a layout that needs more bytes than there are ends with
// `TooShort`, a CI field that is not known with `UnknownCI`.
//
// Positions count from the L field (byte 0): C 1, manufacturer 2..3, identification 4..7,
// version 8, device type 9, CI 10.
class WirelessTelegramLayout {
public:
    enum class Ell : std::uint8_t {
        None,
        Short,    // CI 8C: communication control, access number
        Session,  // CI 8D: communication control, access number, session number, payload CRC
    };
    enum class Header : std::uint8_t {
        None,   // CI 78: the records follow the CI
        Short,  // CI 7A: access number, status, configuration
        Long,   // CI 72: identification, manufacturer, version, device type, then as 7A
    };

    // The authentication and fragmentation layer (CI 90). Its multi-byte fields are little-endian.
    struct Afl {
        std::size_t position = 0;  // its CI byte
        std::uint8_t length = 0;   // AFLL: the bytes after the AFLL byte up to the next CI
        std::uint16_t fragmentControl = 0;
        std::optional<std::uint8_t> messageControl;
        std::optional<std::uint16_t> keyInformation;
        std::optional<std::uint32_t> messageCounter;
        std::size_t macPosition = 0;
        std::size_t macLength = 0;   // 0 when absent
        bool macLengthKnown = true;  // false for an authentication type without a known MAC length
        std::optional<std::uint16_t> messageLength;

        bool fragmented() const { return (fragmentControl & 0x40FF) != 0; }
        std::uint8_t authenticationType() const { return messageControl.value_or(0) & 0x0F; }
    };

    // Reads the layout of a radio frame (its L field first, no CRC, no module bytes).
    static WirelessTelegramLayout read(std::span<const std::uint8_t> frame);
    // Reads an authentication and fragmentation layer whose CI (90) is at `position` of `bytes`
    // (a wired long frame carries one too); nothing when it does not fit in `bytes`. Its positions
    // count in `bytes`; the next CI follows at position + 2 + length.
    static std::optional<Afl> readAfl(std::span<const std::uint8_t> bytes, std::size_t position);

    // `TooShort` or `UnknownCI` when the layout cannot be followed to the records.
    WirelessUnreadable problem = WirelessUnreadable::None;
    bool hasLinkLayer = false;           // the frame holds the link layer and the CI (11 bytes)
    bool hasApplicationAddress = false;  // the application-layer address could be read

    std::uint8_t cField = 0;
    std::uint8_t ci = 0;
    WirelessAddress link;
    // The meter's identity in the meter list: the link-layer address for CI 7A, 78, 8C and 8D,
    // bytes 11..18 (identification, manufacturer, version, device type) for any other CI.
    WirelessAddress application;

    Ell ell = Ell::None;
    std::optional<Afl> afl;

    // The transport layer.
    std::size_t tplPosition = 0;  // its CI byte
    std::uint8_t tplCi = 0;
    Header header = Header::None;
    WirelessAddress meter;  // the long header's address, else the link layer's
    std::uint8_t accessNumber = 0;
    std::uint8_t status = 0;
    std::uint16_t configuration = 0;
    std::optional<std::uint8_t> configurationExtension;
    std::size_t dataStart = 0;  // the first (possibly encrypted) record byte
    std::size_t frameEnd = 0;   // the frame length: records run up to the byte before it

    // Security mode: bits 8..12 of the configuration word (0 = no encryption, 5 = AES-CBC with
    // a static key, 7 = AES-CBC with a key derived per message).
    int mode() const { return (configuration >> 8) & 0x1F; }
    // Number of encrypted 16-byte blocks: bits 4..7 of the configuration word.
    std::size_t encryptedBlocks() const { return (configuration >> 4) & 0x0F; }
};

}  // namespace cardenor::scan
