#include "params/ParGenFields.h"

#include "base/DeviceCapabilities.h"

namespace cardenor {

bool pollsFixedCyclic(int deviceType) { return deviceCapabilities(deviceType).pollsFixedCyclic; }

ParGenFields parGenDefaults(int deviceType) {
    ParGenFields fields;
    if (pollsFixedCyclic(deviceType)) fields.Meter_Polls = kPollsCyclic;
    if (deviceType == 2 || deviceType == 3) fields.Sel_Dev_MBus_Present = 1;  // fixed: always wired
    return fields;
}

}  // namespace cardenor
