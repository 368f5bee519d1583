#include "mbusprotocol/WiredTelegramDecoder.h"

#include <array>
#include <charconv>

#include "common/HexText.h"
#include "mbusprotocol/FixedDataStructure.h"
#include "mbusprotocol/TelegramLayout.h"
#include "mbusprotocol/TelegramSecurity.h"
#include "mbusprotocol/Trova_Man.h"
#include "mbusprotocol/WirelessTelegramLayout.h"

namespace cardenor::scan {

namespace {

// 68 L L 68, C, A, CI, checksum, 16.
constexpr std::size_t kShortestFrame = 9;
constexpr std::size_t kFramingBytes = 6;  // the bytes the L field does not count
constexpr std::size_t kCiIndex = 6;
constexpr std::uint8_t kCiAfl = 0x90;  // an authentication and fragmentation layer precedes the transport layer
// Telegrams kept per meter: more than any read-out limit asks for.
constexpr std::size_t kTelegramsKept = 20;

constexpr std::array<std::string_view, 9> kCheckTexts{
    "valid long frame",
    "too short for a long frame",
    "not a long frame (bytes 0 and 3 must be 68)",
    "the two length fields differ",
    "the last byte is not the stop byte 16",
    "checksum mismatch",
    "the L field does not match the frame length",
    "unsupported CI field",
    "the header its CI field announces is incomplete",
};

std::string hexByte(std::uint8_t byte) { return hexDigits(byte, 2); }

// Where the transport layer starts: its CI at byte 6, or after an authentication and
// fragmentation layer (CI 90, the message counter and MAC of security mode 7) that starts there.
struct TransportStart {
    std::size_t ci = kCiIndex;
    std::optional<WirelessTelegramLayout::Afl> afl;
    bool aflComplete = true;  // false when the AFL does not fit before the checksum

    std::size_t data() const { return ci + 1; }  // the byte after the transport layer's CI
};

// `frame` has passed the framing checks (at least the shortest frame).
TransportStart transportStart(std::span<const std::uint8_t> frame) {
    TransportStart start;
    if (frame[kCiIndex] != kCiAfl) return start;
    const auto message = frame.first(frame.size() - 2);  // up to the byte before the checksum
    start.afl = WirelessTelegramLayout::readAfl(message, kCiIndex);
    if (!start.afl || kCiIndex + 2 + start.afl->length >= message.size()) {
        start.aflComplete = false;
        return start;
    }
    start.ci = kCiIndex + 2 + start.afl->length;
    return start;
}

// The checksum: the sum modulo 256 of the bytes from the C field up to the one before it.
std::uint8_t byteSum(std::span<const std::uint8_t> frame) {
    std::uint32_t sum = 0;  // a wide sum, taken modulo 256 once
    if (frame.size() < 6) return 0;
    for (const std::uint8_t byte : frame.subspan(4, frame.size() - 6)) sum += byte;
    return static_cast<std::uint8_t>(sum);
}

// The identification number in hexadecimal, at least 2 digits: BCD digits read directly.
std::string identificationText(std::uint32_t id) {
    char buffer[9];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, id, 16).ptr;
    std::string text(buffer, end);
    for (char& c : text) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    if (text.size() < 2) text.insert(0, 2 - text.size(), '0');
    return text;
}

std::uint32_t read32(std::span<const std::uint8_t> bytes, ByteOrder order) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | bytes[order == ByteOrder::MsbFirst ? i : 3 - i];
    return value;
}

}  // namespace

WiredTelegramDecoder::WiredTelegramDecoder(std::string decimalSeparator)
    : m_parser(mtWired, std::move(decimalSeparator)) {}

LongFrameCheck WiredTelegramDecoder::checkLongFrame(std::span<const std::uint8_t> frame) {
    const std::size_t n = frame.size();
    if (n < kShortestFrame) return LongFrameCheck::TooShort;
    if (frame[0] != 0x68 || frame[3] != 0x68) return LongFrameCheck::BadStart;
    if (frame[1] != frame[2]) return LongFrameCheck::BadLength;
    // L counts the bytes from the C field to the last byte before the checksum.
    if (frame[1] != n - kFramingBytes) return LongFrameCheck::BadLField;
    if (frame[n - 1] != 0x16) return LongFrameCheck::BadStop;
    if (frame[n - 2] != byteSum(frame)) return LongFrameCheck::BadChecksum;
    const TransportStart start = transportStart(frame);
    if (!start.aflComplete) return LongFrameCheck::ShortHeader;
    const TelegramLayout* layout = TelegramLayout::find(frame[start.ci]);
    // Behind an AFL only a header with the configuration word makes sense.
    if (layout == nullptr || (start.afl && layout->headerLength < 4)) return LongFrameCheck::UnsupportedCI;
    if (n - 2 - start.data() < layout->headerLength) return LongFrameCheck::ShortHeader;
    return LongFrameCheck::Valid;
}

std::string_view WiredTelegramDecoder::checkText(LongFrameCheck check) {
    return kCheckTexts[static_cast<std::size_t>(check)];
}

std::string WiredTelegramDecoder::checkMessage(std::span<const std::uint8_t> frame) {
    const LongFrameCheck check = checkLongFrame(frame);
    const std::size_t n = frame.size();
    std::string text(checkText(check));
    switch (check) {
        case LongFrameCheck::Valid:
            break;
        case LongFrameCheck::TooShort:
            text += ": " + std::to_string(n) + (n == 1 ? " byte" : " bytes") + ", " + std::to_string(kShortestFrame) +
                    " at least";
            break;
        case LongFrameCheck::BadStart:
            text += ", found " + hexByte(frame[0]) + " and " + hexByte(frame[3]);
            break;
        case LongFrameCheck::BadLength:
            text += " (" + hexByte(frame[1]) + ", " + hexByte(frame[2]) + ")";
            break;
        case LongFrameCheck::BadLField:
            if (n - kFramingBytes > 0xFF) {
                text += ": " + std::to_string(n) + " bytes are more than a long frame holds (261 at most)";
            } else {
                text += ": L is " + std::to_string(frame[1]) + ", the frame has " + std::to_string(n) +
                        " bytes, so L must be " + std::to_string(n - kFramingBytes);
            }
            break;
        case LongFrameCheck::BadStop:
            text += " (found " + hexByte(frame[n - 1]) + ")";
            break;
        case LongFrameCheck::BadChecksum:
            text += " (the frame says " + hexByte(frame[n - 2]) + ", its bytes sum to " + hexByte(byteSum(frame)) + ")";
            break;
        case LongFrameCheck::UnsupportedCI: {
            const TransportStart start = transportStart(frame);
            text += " " + hexByte(frame[start.ci]);
            text += start.afl ? ": after an authentication and fragmentation layer (CI 90) this decoder reads 72, 76 "
                                "or 7A"
                              : ": not a meter response this decoder reads (72, 76, 7A, 78, 73, 77 or 70, or 90 "
                                "before 72, 76 or 7A)";
            break;
        }
        case LongFrameCheck::ShortHeader: {
            const TransportStart start = transportStart(frame);
            if (!start.aflComplete) {
                text += ": the authentication and fragmentation layer (CI 90) does not end before the checksum";
                break;
            }
            const TelegramLayout* layout = TelegramLayout::find(frame[start.ci]);
            text += ": CI " + hexByte(frame[start.ci]) + " (" + std::string(layout->text) + ") needs " +
                    std::to_string(layout->headerLength) + " bytes after the CI field, the frame has " +
                    std::to_string(n - 2 - start.data());
            break;
        }
    }
    return text;
}

TSlave_MBus WiredTelegramDecoder::readHeader(std::span<const std::uint8_t> frame) {
    TSlave_MBus slave;
    if (frame.size() < kShortestFrame) return slave;
    slave.Primary_Addresss = frame[5];
    const TransportStart start = transportStart(frame);
    const TelegramLayout* layout = start.aflComplete ? TelegramLayout::find(frame[start.ci]) : nullptr;
    const auto data = frame.subspan(start.data(), frame.size() - 2 - start.data());
    if (layout == nullptr || !layout->identification || data.size() < layout->headerLength) {
        slave.descManufacture = Trova_Man(0);
        return slave;
    }
    if (layout->kind == TelegramKind::FixedData) {
        // Identification, then medium in the unit field; no manufacturer or version.
        const FixedDataStructure fixed(data, layout->order);
        slave.Secondary_Addresss = identificationText(fixed.identification());
        slave.Medium = fixed.medium();
        slave.descManufacture = Trova_Man(0);
        return slave;
    }
    const bool msbFirst = layout->order == ByteOrder::MsbFirst;
    slave.Secondary_Addresss = identificationText(read32(data.first(4), layout->order));
    slave.Manufacture = msbFirst ? data[4] << 8 | data[5] : data[4] | data[5] << 8;
    slave.Version = data[6];
    slave.Medium = data[7];
    slave.descManufacture = Trova_Man(slave.Manufacture);
    return slave;
}

std::optional<WiredTelegramDecoder::Result> WiredTelegramDecoder::decode(std::span<const std::uint8_t> frame,
                                                                         std::vector<TSlave_MBus>& slaves, int position,
                                                                         const Aes128::Key* key) {
    if (checkLongFrame(frame) != LongFrameCheck::Valid) return std::nullopt;
    const TransportStart start = transportStart(frame);
    const TelegramLayout& layout = *TelegramLayout::find(frame[start.ci]);
    Result result;
    result.ci = layout.ci;
    if (position < 0 || static_cast<std::size_t>(position) >= slaves.size()) {
        slaves.push_back(readHeader(frame));
        position = static_cast<int>(slaves.size() - 1);
    }
    result.position = position;
    TSlave_MBus& slave = slaves[static_cast<std::size_t>(position)];
    const std::size_t recordsBefore = slave.List_Var.size();
    // The data run from the byte after the CI field up to the byte before the checksum.
    const auto data = frame.subspan(start.data(), frame.size() - 2 - start.data());
    result.firstRecord = start.data() + layout.headerLength;
    switch (layout.kind) {
        case TelegramKind::VariableData: {
            // The configuration word closes a short or long header.
            std::uint16_t configuration = 0;
            if (layout.headerLength >= 4) {
                const std::size_t at = layout.headerLength - 2;
                configuration = layout.order == ByteOrder::MsbFirst
                                    ? static_cast<std::uint16_t>(data[at] << 8 | data[at + 1])
                                    : static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
            }
            const int mode = TelegramSecurity::mode(configuration);
            if (!TelegramSecurity::encrypts(mode)) {
                result.records = m_parser.parse(data.subspan(layout.headerLength), slave.List_Var, layout.order);
                break;
            }
            // Encrypted: its bytes are not records until decrypted and checked. They start after
            // the configuration extension of mode 7.
            const std::size_t extension = TelegramSecurity::configurationExtensionLength(configuration);
            result.firstRecord += extension;
            result.securityMode = mode;
            slave.Security_Mode = mode;
            result.records.stop = RecordStop::Encrypted;
            if (key == nullptr) {
                result.security = WirelessUnreadable::NoKey;
            } else {
                const Encrypted encrypted{data,
                                          layout.headerLength + extension,
                                          configuration,
                                          start.afl ? &*start.afl : nullptr,
                                          frame.subspan(start.ci, frame.size() - 2 - start.ci),
                                          frame};
                result.security = decodeEncrypted(encrypted, *key, slave.List_Var, result.records);
                result.decrypted = result.security == WirelessUnreadable::None;
            }
            break;
        }
        case TelegramKind::FixedData:
            FixedDataStructure(data, layout.order).appendCounters(m_parser.valueDecoder(), slave.List_Var);
            result.firstRecord = start.data();
            result.records.stopIndex = FixedDataStructure::kLength;
            if (data.size() > FixedDataStructure::kLength) result.records.stop = RecordStop::SurplusBytes;
            break;
        case TelegramKind::ApplicationError:
            // One error byte; without it the error is unspecified (code 0).
            result.applicationError = data.empty() ? 0 : data[0];
            slave.Application_Error = *result.applicationError;
            result.records.stop = RecordStop::ApplicationError;
            break;
    }
    // The frame as received; the records of an encrypted telegram lie in its plaintext, which is
    // not kept, so only a plain telegram's records are marked in it.
    const std::span<const TVariable_MBus> added =
        std::span<const TVariable_MBus>(slave.List_Var).subspan(recordsBefore);
    const bool plain = result.securityMode == 0 && layout.kind == TelegramKind::VariableData;
    keepTelegram(
        slave.Telegrams,
        ReceivedTelegram::make({}, frame, plain ? added : std::span<const TVariable_MBus>{}, result.firstRecord, false),
        kTelegramsKept);
    const auto& extra = result.records.manufacturerData;
    slave.Manufacturer_Data.insert(slave.Manufacturer_Data.end(), extra.begin(), extra.end());
    return result;
}

WirelessUnreadable WiredTelegramDecoder::decodeEncrypted(const Encrypted& telegram, const Aes128::Key& key,
                                                         std::vector<TVariable_MBus>& list,
                                                         RecordParseResult& records) {
    const std::uint16_t configuration = telegram.configuration;
    const int mode = TelegramSecurity::mode(configuration);
    const auto data = telegram.data;
    // Modes 5 and 7 take the meter's address from the long header, least significant byte first
    // as received (a short header has none); mode 7 also needs the message counter of an
    // authentication and fragmentation layer. Other modes are not opened here.
    const bool longHeader = telegram.headerLength - TelegramSecurity::configurationExtensionLength(configuration) == 12;
    if (!longHeader || (mode != 5 && mode != 7) || (mode == 7) != (telegram.afl != nullptr))
        return WirelessUnreadable::Unsupported;
    if (telegram.afl && telegram.afl->fragmented()) return WirelessUnreadable::Unsupported;
    const WirelessAddress address{static_cast<std::uint16_t>(data[4] | data[5] << 8),
                                  static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                                      static_cast<std::uint32_t>(data[2]) << 16 |
                                      static_cast<std::uint32_t>(data[3]) << 24,
                                  data[6], data[7]};
    const std::uint8_t accessNumber = data[8];
    if (telegram.headerLength > data.size()) return WirelessUnreadable::TooShort;
    m_plain.assign(data.begin() + static_cast<std::ptrdiff_t>(telegram.headerLength), data.end());
    const std::size_t encrypted = TelegramSecurity::encryptedBlocks(configuration) * 16;
    if (encrypted > m_plain.size()) return WirelessUnreadable::TooShort;
    const auto blocks = std::span<std::uint8_t>(m_plain).first(encrypted);
    bool macMatches = true;
    if (mode == 5) {
        TelegramSecurity::decryptMode5(key, address, accessNumber, blocks);
    } else {
        const auto& afl = *telegram.afl;
        const WirelessUnreadable opened = TelegramSecurity::decryptMode7(
            key, afl, address.address, telegram.macCovered, telegram.frame.subspan(afl.macPosition, afl.macLength),
            blocks, m_macInput, macMatches);
        if (opened != WirelessUnreadable::None) return opened;
    }
    m_records.clear();
    std::optional<RecordParseResult> parsed;
    if (TelegramSecurity::startsWithFillers(m_plain)) parsed = m_parser.parse(m_plain, m_records);
    const WirelessUnreadable verdict = TelegramSecurity::verdict(m_plain, parsed ? &*parsed : nullptr, macMatches);
    Aes128::wipe(m_plain);
    if (verdict != WirelessUnreadable::None) {
        m_records.clear();  // a wrong key's records are never shown
        return verdict;
    }
    records = std::move(*parsed);
    list.insert(list.end(), std::make_move_iterator(m_records.begin()), std::make_move_iterator(m_records.end()));
    m_records.clear();
    return WirelessUnreadable::None;
}

}  // namespace cardenor::scan
