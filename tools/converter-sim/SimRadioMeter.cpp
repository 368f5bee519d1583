#include "converter-sim/SimRadioMeter.h"

#include "converter-sim/SimulatedRadioModule.h"
#include "mbusprotocol/WirelessTelegramBuilder.h"

namespace cardenor::sim {

std::vector<std::uint8_t> radioFrame(const SimRadioMeter& meter, std::uint32_t sequence) {
    scan::WirelessTelegramBuilder builder;
    const auto access = static_cast<std::uint8_t>(sequence);
    builder.cField(0x44).link(meter.address).records(meter.records);
    switch (meter.security) {
        case RadioSecurity::Plain:
            builder.shortHeader(access).unencrypted();
            break;
        case RadioSecurity::Mode5:
            builder.shortEll(0x20, access).shortHeader(access).mode5(meter.key);
            break;
        case RadioSecurity::Mode7: {
            scan::WirelessTelegramBuilder::Mode7Options options;
            options.messageCounter = sequence + 1;
            builder.shortEll(0x20, access).shortHeader(access).mode7(meter.key, options);
            break;
        }
    }
    return builder.frame();
}

std::vector<std::uint8_t> radioDatagram(const SimRadioMeter& meter, scan::WirelessModule module,
                                        std::uint32_t sequence) {
    const auto sender = makeSimulatedRadioModule(module);
    const std::vector<std::uint8_t> frame = radioFrame(meter, sequence);
    return sender ? sender->forward(frame, meter.signal) : frame;
}

}  // namespace cardenor::sim
