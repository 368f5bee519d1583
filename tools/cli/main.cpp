// cardenor-cli: the engine without windows, for scripts and for checking a project headless.
#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "base/DeviceCatalog.h"

namespace {

void printUsage(std::ostream& out) {
    out << "usage: cardenor-cli [--type N] COMMAND [ARGS]\n"
           "       cardenor-cli [--type N] --version\n"
           "\n"
           "  --type N       converter model (1..7, 1001, 1007); default "
        << CARDENOR_DEVICE_TYPE
        << "\n"
           "  --version      the model's software code, description and version\n"
           "\n"
           "commands:\n"
           "  build-images [--out DIR] PROJECT_DIR   compile the project into its bank files\n"
           "  decode [--json] HEX | --file F         decode M-Bus frames\n"
           "  decode --wireless [--module M] [--key HEX] [--json] HEX   decode a wireless telegram\n"
           "  scan --ip ADDR [OPTIONS]               scan the wired M-Bus line through a converter\n"
           "       [--port N] [--secondary] [--baud N] [--parity none|even|odd] [--cut-after N]\n"
           "       [--snd-nke] [--app-reset [BYTE]] [--fixed-c 5x|7x] [--remote] [--json]\n"
           "  listen --ip ADDR --port N --mode S|T|N1|N2|C --channel N   receive wireless meters\n"
           "       [--local-port N] [--key MAN:IDENT=HEX ...] [--seconds S | --count N] [--remote] [--json]\n";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace cardenor::cli;
    CliArgs cli;
    cli.deviceType = CARDENOR_DEVICE_TYPE;
    cli.args.assign(argv + 1, argv + argc);

    if (auto error = takeTypeOption(cli.args, cli.deviceType)) {
        std::cerr << "cardenor-cli: " << *error << "\n";
        return 2;
    }
    if (takeFlag(cli.args, "--help") || takeFlag(cli.args, "-h")) {
        printUsage(std::cout);
        return 0;
    }
    if (takeFlag(cli.args, "--version")) {
        const auto& model = cardenor::deviceModel(cli.deviceType);
        std::cout << model.SW_Code << " " << model.SW_Desc << " " << model.version << "\n";
        return 0;
    }
    if (cli.args.empty()) {
        printUsage(std::cerr);
        return 2;
    }
    const std::string command = cli.args.front();
    cli.args.erase(cli.args.begin());
    if (command == "decode") return cmdDecode(cli);
    if (command == "build-images") return cmdBuildImages(cli);
    if (command == "scan") return cmdScan(cli);
    if (command == "listen") return cmdListen(cli);
    std::cerr << "cardenor-cli: unknown command '" << command << "'\n";
    printUsage(std::cerr);
    return 2;
}
