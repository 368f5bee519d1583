#pragma once

#include <vector>

namespace cardenor::scanui {

// The rows of the scan window's option column, top to bottom.
enum class ScanOptionRow {
    ScanMethod,
    ScanBy,
    HardwareType,
    IpAddress,
    ComPort,
    Port,
    ParametersHeading,
    Baudrate,
    Parity,
    Mode,
    RadioChannel,
    OptionsHeading,
    AppReset,
    SndNke,
    CutAfter,
    FixCField,
    CheckBcd,
    RemoteScan,
};

// Which rows show, in order: the scan method only on the wireless-capable models (form type 1);
// the wired rows for a wired scan, the radio rows for wireless reception; the COM port row only
// with the serial hardware type.
std::vector<ScanOptionRow> scanOptionRows(int formType, bool wirelessMethod, bool serialHardware);

// The window's height: taller on the wireless-capable models, whose first row is the scan method.
int scanWindowHeight(int formType);

}  // namespace cardenor::scanui
