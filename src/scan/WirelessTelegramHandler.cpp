#include "scan/WirelessTelegramHandler.h"

#include <algorithm>
#include <exception>

#include "mbusprotocol/TelegramSecurity.h"
#include "mbusprotocol/Trova_Man.h"
#include "mbusprotocol/WirelessDatagram.h"

namespace cardenor::scan {

namespace {

TSlave_wMBus newMeter(const WirelessTelegramLayout& layout) {
    TSlave_wMBus meter;
    meter.Message_Type = layout.cField;
    meter.LLA_Manufacturer = layout.link.manufacturer;
    meter.LLA_Manu_str = Trova_Man(layout.link.manufacturer);
    meter.LLA_Address = layout.link.address;
    meter.LLA_Version = layout.link.version;
    meter.LLA_DeviceType = layout.link.deviceType;
    meter.ALA_Manufacturer = layout.application.manufacturer;
    meter.ALA_Manu_str = Trova_Man(layout.application.manufacturer);
    meter.ALA_Address = layout.application.address;
    meter.ALA_Version = layout.application.version;
    meter.ALA_DeviceType = layout.application.deviceType;
    meter.RadioCrafts_Ind_Tab_Decript = -1;
    return meter;
}

}  // namespace

WirelessTelegramHandler::WirelessTelegramHandler(WirelessSlaveList& list, std::string decimalSeparator)
    : m_list(list), m_parser(mtWireless, std::move(decimalSeparator)) {}

bool WirelessTelegramHandler::parsedCleanly(const RecordParseResult& result) {
    return TelegramSecurity::parsedCleanly(result);
}

WirelessTelegramResult WirelessTelegramHandler::handle(std::span<const std::uint8_t> datagram, WirelessModule module,
                                                       std::chrono::system_clock::time_point now) {
    WirelessTelegramResult result;
    if (!WirelessDatagram::lengthFits(datagram, module)) {
        result.reason = WirelessUnreadable::WrongLength;
        return result;
    }
    const std::span<const std::uint8_t> frame = WirelessDatagram::frame(datagram, module);
    m_frame.assign(frame.begin(), frame.end());
    const WirelessTelegramLayout layout = WirelessTelegramLayout::read(m_frame);
    if (!layout.hasApplicationAddress) {
        result.reason = WirelessUnreadable::TooShort;
        return result;
    }
    result.rssi = WirelessDatagram::rssi(datagram, module);

    std::optional<TSlave_wMBus> reported;
    m_list.withLock([&](WirelessSlaveList::Locked list) {
        int index = WirelessSlaveList::findIn(list.meters, layout.application);
        if (index < 0) {
            if (list.meters.size() >= WirelessSlaveList::kCapacity) {
                result.reason = WirelessUnreadable::ListFull;
                return;
            }
            TSlave_wMBus& added = list.meters.emplace_back(newMeter(layout));
            for (const WirelessSlaveList::PresetKey& preset : list.presets) {
                if (preset.manufacturer == added.ALA_Manufacturer && preset.address == added.ALA_Address) {
                    std::copy(preset.key.begin(), preset.key.end(), added.Key.begin());
                    added.Enable_Key = true;
                }
            }
            index = static_cast<int>(list.meters.size() - 1);
            result.newMeter = true;
        }
        TSlave_wMBus& meter = list.meters[static_cast<std::size_t>(index)];
        std::optional<Aes128::Key> key;
        if (meter.Enable_Key) {
            key.emplace();
            std::copy_n(meter.Key.begin(), key->size(), key->begin());
        }
        Opened opened;
        try {
            opened = open(layout, key);
        } catch (const std::exception&) {
            // libcrypto failed (out of memory): nothing is shown rather than something unchecked.
            opened = Opened{WirelessUnreadable::Unsupported, false, std::nullopt};
        }
        if (key) Aes128::wipe(*key);

        result.handled = true;
        result.index = index;
        result.reason = opened.reason;
        result.decrypted = opened.decrypted;
        meter.List_Var.clear();
        meter.DateTime = now;
        if (result.rssi) meter.RSSI = *result.rssi;
        meter.Cripted = opened.reason != WirelessUnreadable::None;
        meter.Cripted_Reason = opened.reason;
        meter.Decrypted = opened.decrypted && !meter.Cripted;
        // The telegram is kept as its records were read; one that could not be read, as received.
        ++meter.Telegram_Count;
        keepTelegram(meter.Telegrams,
                     meter.Cripted
                         ? ReceivedTelegram::make(now, frame, {}, 0, false)
                         : ReceivedTelegram::make(now, m_frame, m_records, layout.dataStart, opened.decrypted),
                     TSlave_wMBus::kTelegramsKept);
        if (!meter.Cripted) {
            result.records = opened.records;
            meter.List_Var.swap(m_records);
        }
        m_records.clear();
        if (m_progress) reported = meter;
    });
    if (reported) {
        try {
            m_progress(result.index, *reported);
        } catch (...) {
            // A failing progress call must not end the listener.
        }
    }
    return result;
}

RecordParseResult WirelessTelegramHandler::parseRecords(const WirelessTelegramLayout& layout) {
    m_records.clear();
    const std::span<const std::uint8_t> frame(m_frame);
    return m_parser.parse(frame.subspan(layout.dataStart), m_records);
}

WirelessTelegramHandler::Opened WirelessTelegramHandler::open(const WirelessTelegramLayout& layout,
                                                              const std::optional<Aes128::Key>& key) {
    using enum WirelessUnreadable;
    if (layout.problem != None) return {layout.problem};
    if (layout.afl && layout.afl->fragmented()) return {Unsupported};

    const std::span<std::uint8_t> data = std::span<std::uint8_t>(m_frame).subspan(layout.dataStart);
    const int mode = layout.header == WirelessTelegramLayout::Header::None ? 0 : layout.mode();
    if (mode == 0) return {None, false, parseRecords(layout)};  // unencrypted: readable as it is

    // Decrypted already (by the radio module): the plaintext must still be well formed. Encrypted
    // data that happen to start with 2F 2F fail that check and are decrypted below when the key is here.
    std::optional<RecordParseResult> plain;
    if (TelegramSecurity::startsWithFillers(data)) {
        plain = parseRecords(layout);
        if (parsedCleanly(*plain)) return {None, false, plain};
    }
    if (mode != 5 && mode != 7) return {Unsupported};
    // Mode 5 needs only the key and the header (any header, with or without an extended link
    // layer); mode 7 needs the message counter of the authentication and fragmentation layer.
    // Other combinations are left to the radio module.
    const bool decryptable = (mode == 5 && !layout.afl) || (mode == 7 && layout.afl);
    if (!key) return {NoKey};
    if (!decryptable) return plain ? Opened{WrongKey, false, plain} : Opened{NotDecrypted};

    const std::size_t encrypted = layout.encryptedBlocks() * 16;
    if (encrypted > data.size()) return {TooShort};
    const std::span<std::uint8_t> blocks = data.first(encrypted);
    bool macMatches = true;
    if (mode == 5) {
        TelegramSecurity::decryptMode5(*key, layout.meter, layout.accessNumber, blocks);
    } else {
        WirelessUnreadable problem = None;
        if (!decryptMode7(layout, *key, blocks, macMatches, problem)) return {problem};
    }
    if (!TelegramSecurity::startsWithFillers(data)) return {WrongKey, true};
    const RecordParseResult records = parseRecords(layout);
    return {TelegramSecurity::verdict(data, &records, macMatches), true, records};
}

bool WirelessTelegramHandler::decryptMode7(const WirelessTelegramLayout& layout, const Aes128::Key& key,
                                           std::span<std::uint8_t> data, bool& macMatches,
                                           WirelessUnreadable& problem) {
    const WirelessTelegramLayout::Afl& afl = *layout.afl;
    const std::span<const std::uint8_t> frame(m_frame);
    problem =
        TelegramSecurity::decryptMode7(key, afl, layout.meter.address, frame.subspan(layout.tplPosition),
                                       frame.subspan(afl.macPosition, afl.macLength), data, m_macInput, macMatches);
    return problem == WirelessUnreadable::None;
}

}  // namespace cardenor::scan
