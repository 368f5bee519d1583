#pragma once

namespace cardenor {

// What a model has and how its documents and images differ, one flag each, so that a check
// on the model reads its row instead of a list of type numbers.
struct DeviceCapabilities {
    bool wiredPortAlways = false;          // the wired M-Bus port is always there ("M-Bus on Wire" is no choice)
    bool wirelessMBus = false;             // a radio receiver for wireless M-Bus meters
    bool pollsFixedCyclic = false;         // the wired M-Bus is always polled cyclically; the choice is fixed
    bool passivePolling = false;           // the polling choice offers passive listening
    bool ethernetByVariant = false;        // the Ethernet port comes with device variant 1 only
    bool modbusTcp = false;                // Modbus TCP slave: port and connection time-out
    bool tcpSlaveInterface = false;        // the parameter block names Modbus TCP as the slave interface
    bool serialSlaveInNetwork = false;     // the network image's parameter block carries the Modbus serial slave
    bool requestTypeInNetwork = false;     // the network image carries the polling choice
    bool exceptionUntilFirstRead = false;  // "Reply Exception Until First Read" with cyclic polling
    bool dhcp = false;                     // the Ethernet address may come from DHCP
    bool dualProcessor = false;            // two processors: the dual-processor bank file
    bool nodeFieldsAlways = false;         // the network editor always shows the optional node fields
};

// The capabilities of a valid type, from the model catalogue; none (all false) for any other value.
const DeviceCapabilities& deviceCapabilities(int type);

}  // namespace cardenor
