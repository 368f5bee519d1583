#include "base/DeviceCapabilities.h"

#include <utility>

namespace cardenor {

namespace {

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
    {2,
     {.wiredPortAlways = true,
      .passivePolling = true,
      .ethernetByVariant = true,
      .serialSlaveInNetwork = true,
      .requestTypeInNetwork = true,
      .nodeFieldsAlways = true}},
    {3,
     {.wiredPortAlways = true,
      .passivePolling = true,
      .ethernetByVariant = true,
      .serialSlaveInNetwork = true,
      .requestTypeInNetwork = true,
      .nodeFieldsAlways = true}},
    {4, {}},
    {5, {}},
    {6, {.wirelessMBus = true, .pollsFixedCyclic = true, .serialSlaveInNetwork = true, .nodeFieldsAlways = true}},
    {7,
     {.wirelessMBus = true,
      .pollsFixedCyclic = true,
      .modbusTcp = true,
      .tcpSlaveInterface = true,
      .nodeFieldsAlways = true}},
    {1007,
     {.wirelessMBus = true,
      .pollsFixedCyclic = true,
      .modbusTcp = true,
      .tcpSlaveInterface = true,
      .nodeFieldsAlways = true}},
};

}  // namespace

const DeviceCapabilities& deviceCapabilities(int type) {
    static const DeviceCapabilities none;
    for (const auto& [rowType, can] : kCapabilities)
        if (rowType == type) return can;
    return none;
}

}  // namespace cardenor
