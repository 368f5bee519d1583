#include "base/DeviceCapabilities.h"

#include <utility>

namespace cardenor {

namespace {

// Models 2 and 3 differ only in their catalogue rows, as do 7 and 1007.
constexpr DeviceCapabilities kWiredSerialSlave{.wiredPortAlways = true,
                                               .passivePolling = true,
                                               .ethernetByVariant = true,
                                               .serialSlaveInNetwork = true,
                                               .requestTypeInNetwork = true,
                                               .nodeFieldsAlways = true};
constexpr DeviceCapabilities kWirelessTcpSlave{.wirelessMBus = true,
                                               .pollsFixedCyclic = true,
                                               .modbusTcp = true,
                                               .tcpSlaveInterface = true,
                                               .nodeFieldsAlways = true};

// The capabilities of the catalogue's models, in catalogue order (one row per type of deviceCatalog()).
const std::pair<int, DeviceCapabilities> kCapabilities[] = {
    {1,
     {.wiredPortAlways = true,
      .modbusTcp = true,
      .tcpSlaveInterface = true,
      .requestTypeInNetwork = true,
      .exceptionUntilFirstRead = true,
      .dhcp = true,
      .dualProcessor = true}},
    {1001, {.wiredPortAlways = true, .modbusTcp = true, .dhcp = true, .dualProcessor = true}},
    {2, kWiredSerialSlave},
    {3, kWiredSerialSlave},
    {4, {}},
    {5, {}},
    {6, {.wirelessMBus = true, .pollsFixedCyclic = true, .serialSlaveInNetwork = true, .nodeFieldsAlways = true}},
    {7, kWirelessTcpSlave},
    {1007, kWirelessTcpSlave},
};

}  // namespace

const DeviceCapabilities& deviceCapabilities(int type) {
    static const DeviceCapabilities none;
    for (const auto& [rowType, can] : kCapabilities)
        if (rowType == type) return can;
    return none;
}

}  // namespace cardenor
