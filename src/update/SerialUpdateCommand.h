#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "update/UpdateOptions.h"

namespace cardenor {

// How the serial updater of a model is started: its program beside the configurator and its
// arguments, in this order: the port, "FW"/"NO", "FR"/"NO", "PW"/"NO", "PR"/"NO", the firmware
// file in MASTER and the project's "bin" folder (with a trailing separator). The arguments are
// handed to the program as a list, never through a shell, so blanks, quotes or semicolons in a
// path stay part of that one argument.
class SerialUpdateCommand {
public:
    struct Input {
        int DeviceType = 4;
        std::string port;  // the chosen entry of the port list: "COM3" on Windows, a device path elsewhere
        std::filesystem::path App_Dir;
        std::filesystem::path Master_Dir;
        std::filesystem::path Project_Dir;
        UpdateOptions options;
    };

    std::filesystem::path program;
    std::vector<std::string> arguments;

    // Nothing for the types that never update over a serial port (6, 7, 1007).
    static std::optional<SerialUpdateCommand> build(const Input& input);

    // The updater's file name for a type ("Ser_83230_Update", with ".exe" on Windows), empty when none.
    static std::string programName(int deviceType);
    // The firmware file in MASTER that the updater writes, empty when the type has no serial updater.
    static std::string firmwareFile(int deviceType);
    // The port as the updater expects it: "\\.\COM3" on Windows, the device path elsewhere.
    static std::string portArgument(const std::string& port);
};

}  // namespace cardenor
