#include "converter-sim/RadioReception.h"

#include <algorithm>

#include "mbusprotocol/WirelessTelegramBuilder.h"
#include "mbusprotocol/WirelessTelegramLayout.h"
#include "scan/WirelessSlaveList.h"
#include "scan/WirelessTelegramHandler.h"

namespace cardenor::sim {

std::vector<std::uint8_t> meterTelegram(const SimRadioMeter& meter, std::uint8_t accessNumber) {
    scan::WirelessTelegramBuilder telegram;
    telegram.cField(0x44).link(meter.address).records(meter.records);
    if (meter.security == RadioSecurity::Plain) return telegram.shortHeader(accessNumber).unencrypted().frame();
    telegram.shortEll(0x20, accessNumber).shortHeader(accessNumber);
    if (meter.security == RadioSecurity::Mode5) return telegram.mode5(meter.key).frame();
    scan::WirelessTelegramBuilder::Mode7Options mode7;
    mode7.messageCounter = accessNumber + 1u;
    return telegram.mode7(meter.key, mode7).frame();
}

RadioReading receiveTelegram(std::span<const std::uint8_t> frame, const std::vector<ImageKey>& keys) {
    RadioReading reading;
    scan::WirelessSlaveList meters;
    const auto layout = scan::WirelessTelegramLayout::read(frame);
    const auto key = std::find_if(keys.begin(), keys.end(),
                                  [&](const ImageKey& k) { return k.enabled && k.meter == layout.application; });
    if (key != keys.end()) meters.presetKey({key->meter.manufacturer, key->meter.address, key->key});
    scan::WirelessTelegramHandler handler(meters);
    const auto result = handler.handle(frame, scan::WirelessModule::None);
    if (!result.readable()) {
        reading.reason = scan::unreadableText(result.reason);
        return reading;
    }
    reading.readable = true;
    reading.accessNumber = layout.accessNumber;
    if (const auto meter = meters.meter(static_cast<std::size_t>(result.index))) reading.records = meter->List_Var;
    return reading;
}

}  // namespace cardenor::sim
