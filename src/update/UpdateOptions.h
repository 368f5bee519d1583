#pragma once

namespace cardenor {

// What an update writes to the converter: the four option boxes of the update dialogs
// (CB_Firmware, CB_Read_Firm, CB_Conf, CB_Read_Conf). All four are ticked when a dialog is created.
struct UpdateOptions {
    bool firmware = true;           // write the firmware file
    bool readFirmware = true;       // read the firmware back when finished
    bool configuration = true;      // write the configuration banks
    bool readConfiguration = true;  // read the configuration back when finished
};

}  // namespace cardenor
