// cardenor-cli: the engine without windows, for scripts and for checking a project headless.
#include <array>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CommandHelp.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "base/DeviceCatalog.h"

namespace {

using Handler = int (*)(cardenor::cli::CliArgs&);

// Every command and the function that runs it; its help is its entry in CommandHelp.cpp.
constexpr std::array<std::pair<std::string_view, Handler>, 6> kHandlers = {{
    {"build-images", &cardenor::cli::cmdBuildImages},
    {"register-map", &cardenor::cli::cmdRegisterMap},
    {"modbus-read", &cardenor::cli::cmdModbusRead},
    {"decode", &cardenor::cli::cmdDecode},
    {"scan", &cardenor::cli::cmdScan},
    {"listen", &cardenor::cli::cmdListen},
}};

Handler findHandler(std::string_view name) {
    for (const auto& [command, handler] : kHandlers)
        if (command == name) return handler;
    return nullptr;
}

// `COMMAND --help`: the entry of a mode named among the arguments ("decode --wireless --help"), or
// every entry of the command.
void printHelpOf(const std::string& command, const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (cardenor::cli::findCommandHelp(command, arg))
            return cardenor::cli::printCommandHelp(std::cout, command, arg.c_str());
    }
    cardenor::cli::printCommandHelp(std::cout, command);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace cardenor::cli;
    CliArgs cli;
    cli.deviceType = CARDENOR_DEVICE_TYPE;
    cli.args.assign(argv + 1, argv + argc);

    if (auto error = takeTypeOption(cli.args, cli.deviceType)) {
        std::cerr << "cardenor-cli: " << *error << "\n";
        return exit_status::kUsage;
    }
    const bool help = takeFlag(cli.args, "--help") | takeFlag(cli.args, "-h");
    const bool commandGiven = !cli.args.empty() && cli.args.front().rfind("-", 0) != 0;
    if (help && !commandGiven) {
        printProgramHelp(std::cout, CARDENOR_DEVICE_TYPE);
        return exit_status::kDone;
    }
    if (!commandGiven && takeFlag(cli.args, "--version")) {
        std::cout << "cardenor-cli " << cardenor::versionLine(cli.deviceType) << "\n";
        return exit_status::kDone;
    }
    if (cli.args.empty()) {
        printProgramUsage(std::cerr);
        return exit_status::kUsage;
    }
    const std::string command = cli.args.front();
    cli.args.erase(cli.args.begin());
    const Handler handler = findHandler(command);
    if (!handler || !findCommandHelp(command)) {
        std::cerr << "cardenor-cli: unknown command '" << command << "' (cardenor-cli --help lists them)\n";
        return exit_status::kUsage;
    }
    if (help) {
        printHelpOf(command, cli.args);
        return exit_status::kDone;
    }
    return handler(cli);
}
