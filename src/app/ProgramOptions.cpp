#include "app/ProgramOptions.h"

#include <string_view>

#include "base/DeviceCatalog.h"

namespace cardenor::ui {

namespace {

void printHelp(std::ostream& out, int deviceType) {
    out << "Usage: cardenor [--help | --version] [Qt options]\n"
           "The Cardenor configurator: keeps the configuration projects of a "
        << deviceModel(deviceType).SW_Code
        << " converter\n"
           "(communication settings in ParGen.xml, meters and Modbus registers in M_Bus.xml), compiles them\n"
           "into the converter's bank files for its updater, and scans a wired M-Bus line or receives wireless\n"
           "meters through the converter (Scan & Decode). cardenor-cli does the same without windows.\n"
           "\n"
           "Options:\n"
           "  -h, --help          print this help and exit\n"
           "  --version           print the version, the model's software code and description, and exit\n"
           "  Qt's own options (-platform, -style, -reverse, ...) are passed on to Qt.\n"
           "\n"
           "Environment:\n"
           "  XDG_DATA_HOME       the installed program's workspace is $XDG_DATA_HOME/Cardenor\n"
           "                      (~/.local/share/Cardenor when it is not set)\n"
           "  CARDENOR_WIRELESS_LOCAL_PORT\n"
           "                      the local UDP port on which Scan & Decode receives wireless telegrams\n"
           "                      (default: the converter's wireless port; 0 takes any free port, for a\n"
           "                      converter simulator on this machine)\n"
           "  QT_QPA_PLATFORM     Qt's window system (offscreen runs without a display)\n"
           "\n"
           "Files:\n"
           "  ~/.local/share/Cardenor/Cardenor.xml\n"
           "                      the settings (language, last configuration, window options)\n"
           "  ~/.local/share/Cardenor/PROJECTS/\n"
           "                      one folder per configuration: ParGen.xml, M_Bus.xml and bin/ with the bank files\n"
           "  ~/.local/share/Cardenor/MASTER/\n"
           "                      the firmware files for the updaters (the updater programs go into\n"
           "                      ~/.local/share/Cardenor itself)\n"
           "  ~/.local/share/Cardenor/LANGUAGE/\n"
           "                      the language files; each start refreshes the shipped ones\n"
           "  A program run from a writable build folder keeps its workspace beside itself instead.\n";
}

}  // namespace

std::optional<int> answerProgramOptions(int argc, char** argv, int deviceType, std::ostream& out) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printHelp(out, deviceType);
            return 0;
        }
        if (arg == "--version") {
            out << "cardenor " << versionLine(deviceType) << '\n';
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace cardenor::ui
