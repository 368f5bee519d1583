#include "converter-sim/RadioReception.h"

#include <algorithm>

#include "mbusprotocol/WirelessTelegramLayout.h"
#include "scan/WirelessSlaveList.h"
#include "scan/WirelessTelegramHandler.h"

namespace cardenor::sim {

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
