#include "mbusprotocol/WirelessTelegramBuilder.h"

#include <stdexcept>

namespace cardenor::scan {

namespace {

using Bytes = std::vector<std::uint8_t>;

void putLe(Bytes& out, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Manufacturer, identification, version, device type: the order of the link layer.
void putLinkOrder(Bytes& out, const WirelessAddress& a) {
    putLe(out, a.manufacturer, 2);
    putLe(out, a.address, 4);
    out.push_back(a.version);
    out.push_back(a.deviceType);
}

// Identification, manufacturer, version, device type: the order of a long transport header.
void putHeaderOrder(Bytes& out, const WirelessAddress& a) {
    putLe(out, a.address, 4);
    putLe(out, a.manufacturer, 2);
    out.push_back(a.version);
    out.push_back(a.deviceType);
}

std::size_t macLengthOf(std::uint8_t authenticationType) {
    static constexpr std::size_t kLengths[] = {2, 4, 8, 12, 16};  // authentication types 3..7
    if (authenticationType < 3 || authenticationType > 7) {
        throw std::invalid_argument("authentication type must be 3..7 (AES-CMAC)");
    }
    return kLengths[authenticationType - 3];
}

// The mode 7 key of the given derivation constant (00 encryption, 01 MAC).
Aes128::Key derived(const Aes128::Key& key, std::uint8_t constant, std::uint32_t counter, std::uint32_t id) {
    Bytes input{constant};
    putLe(input, counter, 4);
    putLe(input, id, 4);
    input.resize(16, 0x07);
    return Aes128::cmac(key, input);
}

}  // namespace

WirelessTelegramBuilder& WirelessTelegramBuilder::cField(std::uint8_t c) {
    m_c = c;
    return *this;
}

WirelessTelegramBuilder& WirelessTelegramBuilder::link(const WirelessAddress& address) {
    m_link = address;
    return *this;
}

WirelessTelegramBuilder& WirelessTelegramBuilder::shortEll(std::uint8_t communicationControl,
                                                           std::uint8_t accessNumber) {
    m_ell = Ell::Short;
    m_ellControl = communicationControl;
    m_ellAccess = accessNumber;
    return *this;
}

WirelessTelegramBuilder& WirelessTelegramBuilder::sessionEll(std::uint8_t communicationControl,
                                                             std::uint8_t accessNumber, std::uint32_t sessionNumber,
                                                             std::uint16_t payloadCrc) {
    m_ell = Ell::Session;
    m_ellControl = communicationControl;
    m_ellAccess = accessNumber;
    m_session = sessionNumber;
    m_payloadCrc = payloadCrc;
    return *this;
}

WirelessTelegramBuilder& WirelessTelegramBuilder::noHeader() {
    m_header = Header::None;
    return *this;
}

WirelessTelegramBuilder& WirelessTelegramBuilder::shortHeader(std::uint8_t accessNumber, std::uint8_t status) {
    m_header = Header::Short;
    m_access = accessNumber;
    m_status = status;
    return *this;
}

WirelessTelegramBuilder& WirelessTelegramBuilder::longHeader(const WirelessAddress& meter, std::uint8_t accessNumber,
                                                             std::uint8_t status) {
    m_header = Header::Long;
    m_meter = meter;
    m_access = accessNumber;
    m_status = status;
    return *this;
}

WirelessTelegramBuilder& WirelessTelegramBuilder::configurationBits(std::uint16_t bits) {
    m_configurationBits = bits;
    return *this;
}

WirelessTelegramBuilder& WirelessTelegramBuilder::transportCi(std::uint8_t ci) {
    m_transportCi = ci;
    return *this;
}

WirelessTelegramBuilder& WirelessTelegramBuilder::records(std::vector<std::uint8_t> bytes) {
    m_records = std::move(bytes);
    return *this;
}

WirelessTelegramBuilder& WirelessTelegramBuilder::plainTail(std::vector<std::uint8_t> bytes) {
    m_plainTail = std::move(bytes);
    return *this;
}

WirelessTelegramBuilder& WirelessTelegramBuilder::unencrypted() {
    m_security = Security::None;
    return *this;
}

WirelessTelegramBuilder& WirelessTelegramBuilder::mode5(const Aes128::Key& key) {
    m_security = Security::Mode5;
    m_key = key;
    return *this;
}

WirelessTelegramBuilder& WirelessTelegramBuilder::mode5Decrypted() {
    m_security = Security::Mode5Decrypted;
    return *this;
}

WirelessTelegramBuilder& WirelessTelegramBuilder::mode7(const Aes128::Key& key, const Mode7Options& options) {
    m_security = Security::Mode7;
    m_key = key;
    m_mode7 = options;
    return *this;
}

WirelessTelegramBuilder& WirelessTelegramBuilder::tamperMac() {
    m_tamperMac = true;
    return *this;
}

Bytes WirelessTelegramBuilder::frame() const {
    const bool encrypted = m_security != Security::None;
    if (encrypted && m_header == Header::None) throw std::invalid_argument("encryption needs a transport header");
    const WirelessAddress& meter = m_header == Header::Long ? m_meter : m_link;

    // The application data: with encryption, 2F 2F first and 2F fillers up to whole blocks.
    Bytes apl;
    std::uint16_t configuration = m_configurationBits;
    if (encrypted) {
        apl = {0x2F, 0x2F};
        apl.insert(apl.end(), m_records.begin(), m_records.end());
        apl.resize((apl.size() + 15) / 16 * 16, 0x2F);
        const std::size_t blocks = apl.size() / 16;
        if (blocks > 15) throw std::invalid_argument("more than 15 encrypted blocks");
        const std::uint16_t mode = m_security == Security::Mode7 ? 7 : 5;
        configuration = static_cast<std::uint16_t>(configuration | mode << 8 | blocks << 4);
    } else {
        apl = m_records;
    }
    if (m_security == Security::Mode5) {
        Aes128::Block iv{};
        Bytes ivBytes;
        putLinkOrder(ivBytes, meter);
        ivBytes.resize(16, m_access);
        std::copy(ivBytes.begin(), ivBytes.end(), iv.begin());
        Aes128::encryptCbc(m_key, iv, apl);
    } else if (m_security == Security::Mode7) {
        Aes128::encryptCbc(derived(m_key, 0x00, m_mode7.messageCounter, meter.address), Aes128::Block{}, apl);
    }

    Bytes tpdu = transportLayer(apl, configuration);
    tpdu.insert(tpdu.end(), m_plainTail.begin(), m_plainTail.end());

    Bytes out{0x00, m_c};  // L is set last
    putLinkOrder(out, m_link);
    if (m_ell == Ell::Short) {
        out.insert(out.end(), {0x8C, m_ellControl, m_ellAccess});
    } else if (m_ell == Ell::Session) {
        out.insert(out.end(), {0x8D, m_ellControl, m_ellAccess});
        putLe(out, m_session, 4);
        putLe(out, m_payloadCrc, 2);
    }
    if (m_security == Security::Mode7) {
        const Mode7Options& o = m_mode7;
        const std::size_t macLength = macLengthOf(o.authenticationType);
        std::uint16_t fcl = 0x2000 | 0x0800 | 0x0400;  // message control, counter and MAC present
        std::uint8_t mcl = static_cast<std::uint8_t>(0x20 | o.authenticationType);  // counter in the message
        if (o.keyInformation) {
            fcl |= 0x0200;
            mcl |= 0x10;
        }
        if (o.messageLength) {
            fcl |= 0x1000;
            mcl |= 0x40;
        }
        // The MAC's input: message control, key information, counter, length, the whole TPDU.
        Bytes macInput{mcl};
        if (o.keyInformation) putLe(macInput, *o.keyInformation, 2);
        putLe(macInput, o.messageCounter, 4);
        if (o.messageLength) putLe(macInput, static_cast<std::uint32_t>(tpdu.size()), 2);
        macInput.insert(macInput.end(), tpdu.begin(), tpdu.end());
        Aes128::Block mac = Aes128::cmac(derived(m_key, 0x01, o.messageCounter, meter.address), macInput);
        if (m_tamperMac) mac[0] ^= 0x01;

        Bytes afl;
        putLe(afl, fcl, 2);
        afl.push_back(mcl);
        if (o.keyInformation) putLe(afl, *o.keyInformation, 2);
        putLe(afl, o.messageCounter, 4);
        afl.insert(afl.end(), mac.begin(), mac.begin() + static_cast<std::ptrdiff_t>(macLength));
        if (o.messageLength) putLe(afl, static_cast<std::uint32_t>(tpdu.size()), 2);
        out.push_back(0x90);
        out.push_back(static_cast<std::uint8_t>(afl.size()));
        out.insert(out.end(), afl.begin(), afl.end());
    }
    out.insert(out.end(), tpdu.begin(), tpdu.end());
    if (out.size() - 1 > 255) throw std::invalid_argument("a wireless frame holds at most 255 bytes after L");
    out[0] = static_cast<std::uint8_t>(out.size() - 1);
    return out;
}

Bytes WirelessTelegramBuilder::transportLayer(Bytes& apl, std::uint16_t configuration) const {
    Bytes tpl;
    switch (m_header) {
        case Header::None:
            tpl.push_back(m_transportCi.value_or(0x78));
            break;
        case Header::Short:
            tpl.push_back(m_transportCi.value_or(0x7A));
            break;
        case Header::Long:
            tpl.push_back(m_transportCi.value_or(0x72));
            putHeaderOrder(tpl, m_meter);
            break;
    }
    if (m_header != Header::None) {
        tpl.push_back(m_access);
        tpl.push_back(m_status);
        putLe(tpl, configuration, 2);
        if (m_security == Security::Mode7) tpl.push_back(m_mode7.configurationExtension);
    }
    tpl.insert(tpl.end(), apl.begin(), apl.end());
    return tpl;
}

Bytes WirelessTelegramBuilder::datagram(WirelessModule module, std::uint8_t signal, std::uint8_t telitFirst) const {
    Bytes out = frame();
    const WirelessModuleInfo& info = wirelessModuleInfo(module);
    if (info.trailingBytes == 0) return out;
    if (info.lFieldCountsTrailer) out[0] = static_cast<std::uint8_t>(out[0] + info.trailingBytes);
    out.insert(out.end(), info.trailingBytes - 1, telitFirst);
    out.push_back(signal);
    return out;
}

}  // namespace cardenor::scan
