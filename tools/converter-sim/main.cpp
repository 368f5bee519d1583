// cardenor-converter-sim: a converter on this machine's UDP, with a simulated M-Bus line behind it,
// for trying a scan without hardware.
#include <csignal>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "common/NumberText.h"
#include "converter-sim/ConverterRegisters.h"
#include "converter-sim/ConverterSim.h"
#include "converter-sim/ModbusSlave.h"
#include "converter-sim/SimLineFile.h"
#include "mbusprotocol/WirelessModule.h"

namespace {

using namespace cardenor::sim;

void printUsage(std::ostream& out) {
    out << "Usage: cardenor-converter-sim [--line FILE.json] [--port N] [--bind ADDRESS] [--radio telit|radiocrafts] "
           "[--rate N] [--quiet] [--modbus-port N --banks DIR]\n"
           "  or:  cardenor-converter-sim --version\n"
           "Plays a converter on this machine: answers the analyzer-mode and configuration-mode commands on UDP,\n"
           "with a simulated M-Bus line and radio meters behind it, and prints its meters and every exchange.\n"
           "\n"
           "Options:\n"
           "  --line FILE   the simulated M-Bus line and radio meters (default: none)\n"
           "  --radio M     the radio module, in place of the file's\n"
           "  --rate N      radio telegrams per second (all meters together), in place of the file's\n"
           "  --port N      UDP port of the converter (default 10000; 0: any free port)\n"
           "  --bind ADDR   local IPv4 address to listen on (default 127.0.0.1)\n"
           "  --quiet       do not print each exchange\n"
           "  --modbus-port N  also play the converter's Modbus TCP slave on port N (0: any free port),\n"
           "                publishing the meters' values as the bank files in DIR configure them\n"
           "  --banks DIR   the configuration's bank files (bank2.bin, and bank1.bin for the register order)\n"
           "  --version     print the version and exit\n"
           "  --help        print this help and exit\n";
}

const char* answersText(MeterAnswers answers) {
    switch (answers) {
        case MeterAnswers::All:
            return "";
        case MeterAnswers::AckOnly:
            return "  (acknowledges, never sends its data)";
        case MeterAnswers::None:
            return "  (never answers)";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string linePath, bind = "127.0.0.1", radio;
    double rate = 0;
    int port = 10000, modbusPort = -1;
    std::string banks;
    bool quiet = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--help" || arg == "-h") {
            printUsage(std::cout);
            return 0;
        } else if (arg == "--version") {
            std::cout << "cardenor-converter-sim " << CARDENOR_VERSION << '\n';
            return 0;
        } else if (arg == "--quiet") {
            quiet = true;
        } else if ((arg == "--line" || arg == "--bind" || arg == "--port" || arg == "--radio" || arg == "--rate" ||
                    arg == "--modbus-port" || arg == "--banks") &&
                   !hasValue) {
            std::cerr << "cardenor-converter-sim: " << arg << " needs a value\n";
            return 1;
        } else if (arg == "--line") {
            linePath = args[++i];
        } else if (arg == "--radio") {
            radio = args[++i];
            if (const auto named = cardenor::scan::wirelessModuleNamed(radio);
                !named || *named == cardenor::scan::WirelessModule::None) {
                std::cerr << "cardenor-converter-sim: --radio must be telit or radiocrafts, not '" << radio << "'\n";
                return 1;
            }
        } else if (arg == "--rate") {
            const auto value = cardenor::parseInt32(args[++i]);
            if (!value || *value < 1 || *value > 1000) {
                std::cerr << "cardenor-converter-sim: --rate must be a number 1..1000, not '" << args[i] << "'\n";
                return 1;
            }
            rate = *value;
        } else if (arg == "--modbus-port") {
            const auto value = cardenor::parseInt32(args[++i]);
            if (!value || *value < 0 || *value > 65535) {
                std::cerr << "cardenor-converter-sim: --modbus-port must be a number 0..65535, not '" << args[i]
                          << "'\n";
                return 1;
            }
            modbusPort = *value;
        } else if (arg == "--banks") {
            banks = args[++i];
        } else if (arg == "--bind") {
            bind = args[++i];
        } else if (arg == "--port") {
            const auto value = cardenor::parseInt32(args[++i]);
            if (!value || *value < 0 || *value > 65535) {
                std::cerr << "cardenor-converter-sim: --port must be a number 0..65535, not '" << args[i] << "'\n";
                return 1;
            }
            port = *value;
        } else {
            std::cerr << "cardenor-converter-sim: unknown argument '" << arg << "'\n";
            printUsage(std::cerr);
            return 1;
        }
    }

    if ((modbusPort >= 0) != !banks.empty()) {
        std::cerr << "cardenor-converter-sim: --modbus-port and --banks go together\n";
        return 1;
    }
    SimLine line;
    if (!linePath.empty()) {
        SimLineParse parse = loadSimLine(linePath);
        if (!parse.line) {
            std::cerr << "cardenor-converter-sim: " << parse.error << '\n';
            return 1;
        }
        line = std::move(*parse.line);
    }
    if (!radio.empty()) {
        line.radioModule = *cardenor::scan::wirelessModuleNamed(radio);  // checked with the arguments
    }
    if (rate > 0) line.radioRate = rate;

    // The bank files are read before anything listens: a wrong folder ends the simulator at once.
    PublishedRegisters published;
    std::size_t bankNodes = 0;
    if (modbusPort >= 0) {
        const auto image = loadBanks(banks);
        if (!image.image) {
            std::cerr << "cardenor-converter-sim: " << image.error << '\n';
            return 1;
        }
        published = converterRegisters(*image.image, line);
        bankNodes = image.image->nodes.size();
    }

    // Ctrl-C and kill end the simulator; the signals are taken by sigwait below, on this thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::cout << "M-Bus line: " << line.meters.size() << " meter(s)" << (linePath.empty() ? "" : " from " + linePath)
              << '\n';
    for (const SimMeter& meter : line.meters) {
        std::cout << "  " << (meter.primary >= 0 ? "primary " + std::to_string(meter.primary) : "no primary") << ", id "
                  << identificationText(meter) << ", " << meter.telegrams.size() << " telegram(s): " << meter.name
                  << answersText(meter.answers) << '\n';
    }

    if (!line.radioMeters.empty()) {
        std::cout << "Radio: " << cardenor::scan::wirelessModuleInfo(line.radioModule).title << " module, "
                  << line.radioMeters.size() << " wireless meter(s), " << line.radioRate
                  << " telegram(s) per second once the module receives\n";
        for (const SimRadioMeter& meter : line.radioMeters) std::cout << "  " << meter.name << '\n';
    }

    std::mutex printMutex;
    ConverterSim converter(line);
    if (!quiet) {
        converter.setLog([&printMutex](const std::string& text) {
            std::lock_guard lock(printMutex);
            std::cout << text << std::endl;
        });
    }
    if (const std::string error = converter.start(bind, static_cast<std::uint16_t>(port)); !error.empty()) {
        std::cerr << "cardenor-converter-sim: " << error << '\n';
        return 1;
    }
    {
        std::lock_guard lock(printMutex);
        std::cout << "Converter simulator listening on " << bind << ":" << converter.port() << " (Ctrl-C to end)"
                  << std::endl;
    }
    ModbusSlave modbus;
    if (modbusPort >= 0) {
        for (const auto& [reg, word] : published.words) modbus.set(reg, word);
        if (const std::string error = modbus.startTcp(bind, modbusPort); !error.empty()) {
            std::cerr << "cardenor-converter-sim: " << error << '\n';
            return 1;
        }
        std::lock_guard lock(printMutex);
        for (const auto& note : published.notes) std::cout << "  " << note << '\n';
        std::cout << "Modbus TCP slave on " << bind << ":" << modbus.port() << ": " << bankNodes << " node(s), "
                  << published.words.size() << " register(s) from " << banks << std::endl;
    }
    int signal = 0;
    sigwait(&stopSignals, &signal);
    modbus.stop();
    converter.stop();
    std::cout << "Converter simulator ended\n";
    return 0;
}
