#include "CommandHelp.h"

#include <algorithm>
#include <array>
#include <string>

#include "ExitStatus.h"

namespace cardenor::cli {

namespace {

using namespace exit_status;

// ---- build-images --------------------------------------------------------------------------

constexpr std::array<const char*, 1> kBuildSynopsis = {
    "[--type N] build-images [--out DIR] [--strict] [--allow-empty] PROJECT_DIR"};
constexpr std::array<OptionHelp, 3> kBuildOptions = {{
    {"--out", "DIR", "write the bank files into DIR (created when missing) instead of PROJECT_DIR/bin"},
    {"--strict", "", "fail, writing no bank file, when the images would leave anything out (see the warnings)"},
    {"--allow-empty", "", "compile a folder that holds neither ParGen.xml nor M_Bus.xml (the defaults alone)"},
}};
constexpr std::array<ExitHelp, 3> kBuildExit = {{
    {kDone, "every bank file written; each is listed with its size; what the images leave out is printed as warnings"},
    {kRefused,
     "PROJECT_DIR is not a configuration, the project cannot be compiled or written (the reason is printed), or "
     "--strict met a warning"},
    {kUsage, "bad arguments, or PROJECT_DIR is not a folder"},
}};
constexpr std::array<const char*, 2> kBuildExamples = {
    "cardenor-cli --type 7 build-images ~/.local/share/Cardenor/PROJECTS/Plant1",
    "cardenor-cli build-images --out /tmp/banks ~/.local/share/Cardenor/PROJECTS/Plant1",
};

// ---- register-map ----------------------------------------------------------------------------

constexpr std::array<const char*, 1> kMapSynopsis = {
    "[--type N] register-map [--format csv|json|text] [--strict] PROJECT_DIR"};
constexpr std::array<OptionHelp, 2> kMapOptions = {{
    {"--format", "F", "csv (for a spreadsheet or a SCADA import), json, or text (default: aligned columns)"},
    {"--strict", "", "fail when a Modbus register is claimed twice (the conflicts are printed either way)"},
}};
constexpr std::array<ExitHelp, 3> kMapExit = {{
    {kDone, "the register map printed; registers claimed twice are printed as warnings on stderr"},
    {kRefused, "M_Bus.xml cannot be read as a network (the reason is printed), or --strict met a conflict"},
    {kUsage, "bad arguments, or PROJECT_DIR has no readable M_Bus.xml"},
}};
constexpr std::array<const char*, 2> kMapExamples = {
    "cardenor-cli register-map ~/.local/share/Cardenor/PROJECTS/Plant1",
    "cardenor-cli register-map --format csv ~/.local/share/Cardenor/PROJECTS/Plant1 > Plant1-registers.csv",
};

// ---- modbus-read -----------------------------------------------------------------------------

constexpr std::array<const char*, 2> kModbusSynopsis = {
    "[--type N] modbus-read --ip ADDR [--port N] [--unit N] [--word-order high|low] [--timeout MS] "
    "[--watch SECONDS] [--json] PROJECT_DIR",
    "[--type N] modbus-read --serial DEVICE [--baud N] [--parity none|even|odd] [--unit N] [--word-order high|low] "
    "[--timeout MS] [--watch SECONDS] [--json] PROJECT_DIR"};
constexpr std::array<OptionHelp, 10> kModbusOptions = {{
    {"--ip", "ADDR", "read the converter's Modbus TCP slave at this address"},
    {"--port", "N", "Modbus TCP port (default: TCP_Port of the project's ParGen.xml, else 502)"},
    {"--serial", "DEVICE", "read the converter's Modbus RTU slave on this serial port instead"},
    {"--baud", "N", "serial baud rate (default: the project's Modbus baud rate)"},
    {"--parity", "P", "serial parity none, even or odd (default: the project's)"},
    {"--unit", "N", "unit identifier (TCP, default 1) or slave address (RTU, default: the project's)"},
    {"--word-order", "O",
     "high or low: which register of a multi-register value comes first (default: the "
     "project's register order of float values)"},
    {"--timeout", "MS", "how long one request waits for its answer (default 1000)"},
    {"--watch", "SECONDS", "read again every SECONDS seconds until interrupted"},
    {"--json", "", "print one JSON object a reading, with every block"},
}};
constexpr std::array<ExitHelp, 3> kModbusExit = {{
    {0, "every block of the register map was read"},
    {1, "some blocks were not read (each is named on stderr), or M_Bus.xml cannot be read as a network"},
    {2, "bad arguments, PROJECT_DIR has no readable M_Bus.xml, or the converter cannot be reached"},
}};
constexpr std::array<const char*, 2> kModbusExamples = {
    "cardenor-cli modbus-read --ip 192.168.0.10 ~/.local/share/Cardenor/PROJECTS/Plant1",
    "cardenor-cli modbus-read --serial /dev/ttyUSB0 --baud 19200 --parity even --watch 10 "
    "~/.local/share/Cardenor/PROJECTS/Plant1",
};

// ---- decode ----------------------------------------------------------------------------------

constexpr std::array<const char*, 2> kDecodeSynopsis = {"decode [--json] [--key K] HEX",
                                                        "decode [--json] [--key K] --file F"};
constexpr std::array<OptionHelp, 4> kDecodeOptions = {{
    {"--file", "F", "decode the frames in file F, one frame a line (blank lines are skipped; at most 16 MiB)"},
    {"--json", "", "print one JSON object a frame, with the header and the records"},
    {"--key", "K",
     "the meter's AES key (32 hexadecimal digits) for encrypted frames (security mode 5; mode 7 behind "
     "an authentication layer, CI 90)"},
    {"--wireless", "", "decode a wireless M-Bus telegram instead: see decode --wireless below"},
}};
constexpr std::array<ExitHelp, 4> kDecodeExit = {{
    {kDone, "every frame decoded"},
    {kRefused, "a frame refused"},
    {kUsage, "bad arguments or an unreadable file"},
    {kPartial, "a frame decoded only in part, or encrypted and not decrypted (a warning on stderr says why)"},
}};
constexpr std::array<const char*, 2> kDecodeExamples = {
    "cardenor-cli decode 68 1B 1B 68 08 00 72 12 34 56 78 A3 50 10 01 01 00 00 00 01 67 09 0A 14 60 45 92 10 14 "
    "88 13 18 16",
    "cardenor-cli decode --json --file frames.txt",
};

// ---- decode --wireless -----------------------------------------------------------------------

constexpr std::array<const char*, 1> kWirelessSynopsis = {
    "decode --wireless [--module telit|radiocrafts|none] [--key HEX] [--json] HEX"};
constexpr std::array<OptionHelp, 3> kWirelessOptions = {{
    {"--module", "M",
     "the radio module that received the telegram: telit, radiocrafts or none; without it L + 1 bytes are "
     "a bare frame and L + 3 a Telit datagram, either may carry the CRCs of frame format A or B"},
    {"--key", "HEX", "the meter's AES-128 key, 32 hexadecimal digits; it is never printed"},
    {"--json", "",
     "print one JSON object with the meter's fields, its records and, when it cannot be read, "
     "the reason"},
}};
constexpr std::array<ExitHelp, 4> kWirelessExit = {{
    {kDone, "decoded"},
    {kRefused,
     "the telegram cannot be read (no key, wrong key, MAC failed, unknown CI, too short) or was refused "
     "(wrong length, CRC wrong)"},
    {kUsage, "bad arguments"},
    {kPartial, "decoded in part (a record is cut short: the records before it are shown, with a warning)"},
}};
constexpr std::array<const char*, 1> kWirelessExamples = {
    "cardenor-cli decode --wireless --key 000102030405060708090A0B0C0D0E0F \"$(cat telegram.hex)\"",
};

// ---- scan ------------------------------------------------------------------------------------

constexpr std::array<const char*, 1> kScanSynopsis = {
    "scan --ip ADDR [--port N] [--secondary] [--baud N] [--parity none|even|odd] [--cut-after N] [--snd-nke] "
    "[--app-reset [BYTE]] [--fixed-c 5x|7x] [--remote] [--json]"};
constexpr std::array<OptionHelp, 11> kScanOptions = {{
    {"--ip", "ADDR", "the converter's IPv4 address (required)"},
    {"--port", "N", "the converter's UDP port, 1..65535 (default 10000)"},
    {"--secondary", "",
     "search by secondary address (wildcard selection) instead of walking primary addresses "
     "0..250"},
    {"--baud", "N", "M-Bus baud rate: 300, 600, 1200, 2400 (default), 4800, 9600, 19200 or 38400"},
    {"--parity", "P", "M-Bus parity: none, even (default) or odd"},
    {"--cut-after", "N", "read at most N telegrams from one meter, 0..1000 (default 3; 0 and 1: one)"},
    {"--snd-nke", "", "send SND_NKE to each meter before reading it"},
    {"--app-reset", "[BYTE]",
     "send an application reset to each meter before reading it, with the reset byte "
     "BYTE (0..255) when given"},
    {"--fixed-c", "5x|7x", "send every request with the fixed C field 5x or 7x instead of toggling the FCB"},
    {"--remote", "", "enlarge every time-out by 10 s, for a converter reached through a slow network"},
    {"--json", "", "print the meters as one JSON array, one object a meter"},
}};
constexpr std::array<ExitHelp, 4> kScanExit = {{
    {kDone, "the scan ran to its end; the meters found are printed (warnings on stderr name meters it passed over)"},
    {kUsage, "bad arguments"},
    {kNoConverter,
     "\"Error! Device Analyzer not found\": the converter did not answer as expected; or it stopped answering "
     "during the scan (the meters found before are printed, stderr names what last got an answer)"},
    {kInterrupted, "interrupted with Ctrl-C; the meters found before are printed"},
}};
constexpr std::array<const char*, 2> kScanExamples = {
    "cardenor-cli scan --ip 192.168.2.205",
    "cardenor-cli scan --ip 127.0.0.1 --port 10000 --secondary --json > meters.json",
};

// ---- listen ----------------------------------------------------------------------------------

constexpr std::array<const char*, 1> kListenSynopsis = {
    "listen --ip ADDR --port N [--local-port N] --mode S|T|N1|N2|C --channel N [--key MAN:IDENT=HEX ...] "
    "[--seconds S | --count N] [--remote] [--json]"};
constexpr std::array<OptionHelp, 10> kListenOptions = {{
    {"--ip", "ADDR", "the converter's IPv4 address (required)"},
    {"--port", "N", "the converter's wireless UDP port (required)"},
    {"--local-port", "N",
     "the local UDP port (default: the wireless port, as the converter expects; 0 takes any free port)"},
    {"--mode", "M", "the radio mode: S, T, N1, N2 or C (required)"},
    {"--channel", "N", "the radio channel, 0..8 (required)"},
    {"--key", "MAN:IDENT=HEX",
     "a meter's AES-128 key: MAN the three-letter manufacturer, IDENT the 8 digits of the identification as "
     "printed on the meter, HEX 32 hexadecimal digits; installed in the radio module when the meter is first "
     "heard, and before the end (repeat for more meters); never printed"},
    {"--seconds", "S", "listen S seconds (default: until Ctrl-C)"},
    {"--count", "N", "listen until N telegrams were printed"},
    {"--remote", "", "enlarge every time-out by 10 s, for a converter reached through a slow network"},
    {"--json", "", "print one JSON object a line per telegram"},
}};
constexpr std::array<ExitHelp, 4> kListenExit = {{
    {kDone, "done: --seconds or --count reached; the converter left configuration mode"},
    {kUsage, "bad arguments (the argument is named)"},
    {kNoConverter,
     "\"Error! Device Analyzer not found\": the converter or its radio module did not answer as expected"},
    {kInterrupted, "ended with Ctrl-C; the converter left configuration mode"},
}};
constexpr std::array<const char*, 2> kListenExamples = {
    "cardenor-cli listen --ip 192.168.2.205 --port 10001 --mode T --channel 0",
    "cardenor-cli listen --ip 127.0.0.1 --port 10001 --local-port 0 --mode T --channel 0 "
    "--key KAM:12345678=000102030405060708090A0B0C0D0E0F --count 10 --json",
};

constexpr std::array<CommandHelp, 7> kCommands = {{
    {"build-images", "", "compile a configuration project into the converter's bank files", kBuildSynopsis,
     "Compiles the project as Update Device does and writes its bank files. The device variant is read from the "
     "project's ParGen.xml; --type selects the converter model (default: the build's).",
     kBuildOptions, kBuildExit, kBuildExamples},
    {"register-map", "", "print the Modbus register map of a configuration project", kMapSynopsis,
     "Prints every Modbus register block of the project's M_Bus.xml in register order: node registers, values "
     "with their width, scale registers and time-point blocks, with the node, the variable and how the value "
     "is read. Registers that two enabled entries claim are flagged in the table and printed as warnings.",
     kMapOptions, kMapExit, kMapExamples},
    {"modbus-read", "", "read the converter's Modbus registers back beside the register map", kModbusSynopsis,
     "Reads every register block of the project's register map from the converter's Modbus slave (holding "
     "registers, register N at protocol address N) in as few requests as the map allows, and prints one line a "
     "block: its registers, node, variable, raw words in hexadecimal, value and unit. Integers are signed; a "
     "value with a scale register is shown times ten to the scale; floats, time points (year to second) and "
     "identification numbers are shown as such.",
     kModbusOptions, kModbusExit, kModbusExamples},
    {"decode", "", "decode wired M-Bus long frames", kDecodeSynopsis,
     "Prints the meter header and the decoded records of wired M-Bus long frames given as hexadecimal bytes "
     "(spaces allowed): the arguments joined as one frame, or one frame a line of F. A frame that fails the "
     "long-frame checks is refused with the check that failed.",
     kDecodeOptions, kDecodeExit, kDecodeExamples},
    {"decode", "--wireless", "decode a wireless M-Bus telegram", kWirelessSynopsis,
     "Decodes one wireless M-Bus datagram as the converter forwards it: the radio frame from its L field, without "
     "CRC bytes, followed by the radio module's bytes (telit 2, radiocrafts 1, none 0). An encrypted telegram is "
     "decrypted with --key.",
     kWirelessOptions, kWirelessExit, kWirelessExamples},
    {"scan", "", "scan the wired M-Bus line through a converter", kScanSynopsis,
     "Scans the wired M-Bus line behind a converter as the Scan & Decode window does: the converter enters "
     "analyzer mode over UDP, every meter found is read and decoded, and the converter leaves analyzer mode at "
     "the end. Progress goes to stderr, the meters to stdout at the end. Ctrl-C stops after the current meter; "
     "Ctrl-C twice stops at once.",
     kScanOptions, kScanExit, kScanExamples},
    {"listen", "", "receive wireless M-Bus meters through a converter's radio module", kListenSynopsis,
     "Sets the converter's radio module up for the mode and channel (configuration mode over UDP), prints each "
     "telegram as it arrives, decrypted with the meter's key where one is given, and leaves configuration mode "
     "at the end.",
     kListenOptions, kListenExit, kListenExamples},
}};

constexpr std::array<OptionHelp, 3> kGlobalOptions = {{
    {"--type", "N", "the converter model: 1..7, 1001 or 1007"},
    {"--version", "", "print the program's version, the model's software code and description, and exit"},
    {"--help", "", "print this help and exit; after a COMMAND: that command's help (also -h)"},
}};

// The exit statuses every command shares; each command's help names those it uses.
constexpr std::array<ExitHelp, 6> kProgramExit = {{
    {kDone, "done"},
    {kRefused, "the input was refused: a frame, a telegram or a document (the reason is printed)"},
    {kUsage, "bad arguments, an unknown command, or a file or folder that cannot be read"},
    {kPartial, "done only in part (a warning on stderr says what was left out)"},
    {kNoConverter, "the converter or its radio module did not answer as expected"},
    {kInterrupted, "interrupted with Ctrl-C (what was done before is printed)"},
}};

// A worked example of the manual page: what it does, then the lines to type.
struct ProgramExample {
    const char* text;
    std::array<const char*, 2> lines;
};

// The sample files ship with the package in /usr/share/cardenor/examples.
constexpr std::array<ProgramExample, 6> kProgramExamples = {{
    {"Decode a wired M-Bus long frame, then a file of frames (one a line) as JSON:",
     {"cardenor-cli decode \"$(cat /usr/share/cardenor/examples/wired-frame.hex)\"",
      "cardenor-cli decode --json --file /usr/share/cardenor/examples/wired-frames.txt"}},
    {"Decode a wireless telegram in security mode 7 with its meter's key:",
     {"cardenor-cli decode --wireless --module none --key 000102030405060708090A0B0C0D0E0F \"$(cat "
      "/usr/share/cardenor/examples/wireless-gas-mode7.hex)\"",
      ""}},
    {"Compile the sample project into bank files in /tmp/banks:",
     {"cardenor-cli build-images --out /tmp/banks /usr/share/cardenor/examples/Plant1", ""}},
    {"Scan the converter simulator's demo line (start the simulator in another terminal first):",
     {"cardenor-converter-sim --line /usr/share/cardenor/examples/demo-line.json --port 10000",
      "cardenor-cli scan --ip 127.0.0.1 --port 10000 --secondary"}},
    {"Receive the simulator's wireless meters for 10 seconds, with the demo keys:",
     {"cardenor-cli listen --ip 127.0.0.1 --port 10000 --local-port 0 --mode T --channel 0 --seconds 10 --key "
      "SIM:22222222=4B1D0A5E2F3C6D7E8F90A1B2C3D4E5F6 --key SIM:33333333=F0E1D2C3B4A5968778695A4B3C2D1E0F",
      ""}},
    {"Stop a script when a frame is refused or decoded only in part:",
     {"cardenor-cli decode --file /usr/share/cardenor/examples/wired-frames.txt > records.txt || echo \"decode ended "
      "with "
      "status $?\"",
      ""}},
}};

std::string title(const CommandHelp& help) {
    return *help.mode ? std::string(help.name) + " " + help.mode : std::string(help.name);
}

// Writes `text` wrapped to the width of a terminal, each line after `indent` spaces.
void printWrapped(std::ostream& out, std::string_view text, std::size_t indent, std::size_t firstUsed = 0) {
    constexpr std::size_t kWidth = 100;
    std::size_t used = firstUsed ? firstUsed : indent;
    if (!firstUsed) out << std::string(indent, ' ');
    bool lineEmpty = true;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(' '), text.size());
        const std::string_view word = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!lineEmpty && used + 1 + word.size() > kWidth) {
            out << '\n' << std::string(indent, ' ');
            used = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out << ' ';
            ++used;
        }
        out << word;
        used += word.size();
        lineEmpty = false;
    }
    out << '\n';
}

// "  --port N           text", the text column aligned.
void printOptions(std::ostream& out, std::span<const OptionHelp> options, std::size_t indent) {
    constexpr std::size_t kColumn = 22;
    for (const OptionHelp& option : options) {
        std::string head = std::string(indent, ' ') + option.name;
        if (*option.argument) head += std::string(" ") + option.argument;
        out << head;
        std::size_t used = head.size();
        if (used + 2 > indent + kColumn) {
            out << '\n';
            used = 0;
        }
        const std::size_t column = indent + kColumn;
        out << std::string(used == 0 ? column : column - used, ' ');
        printWrapped(out, option.text, column, column);
    }
}

void printExitStatus(std::ostream& out, std::span<const ExitHelp> statuses, std::size_t indent) {
    for (const ExitHelp& status : statuses) {
        const std::string code = std::to_string(status.code);
        out << std::string(indent, ' ') << code << std::string(5 - std::min<std::size_t>(code.size(), 4), ' ');
        printWrapped(out, status.text, indent + 5, indent + 5);
    }
}

void printEntry(std::ostream& out, const CommandHelp& help) {
    for (std::size_t i = 0; i < help.synopsis.size(); ++i)
        out << (i == 0 ? "usage: cardenor-cli " : "       cardenor-cli ") << help.synopsis[i] << '\n';
    out << '\n';
    printWrapped(out, help.description, 0);
    out << "\nOptions:\n";
    printOptions(out, help.options, 2);
    out << "\nExit status:\n";
    printExitStatus(out, help.exitStatus, 2);
    out << "\nExample" << (help.examples.size() > 1 ? "s" : "") << ":\n";
    for (const char* example : help.examples) out << "  " << example << '\n';
}

// One line naming every status: "exit status 0: every frame decoded; 1: a frame refused; ...".
std::string exitLine(const CommandHelp& help) {
    std::string line = "exit status ";
    for (std::size_t i = 0; i < help.exitStatus.size(); ++i)
        line += (i ? "; " : "") + std::to_string(help.exitStatus[i].code) + ": " + help.exitStatus[i].text;
    return line;
}

}  // namespace

std::span<const CommandHelp> commandHelps() { return kCommands; }
std::span<const OptionHelp> globalOptions() { return kGlobalOptions; }
std::span<const ExitHelp> programExitStatus() { return kProgramExit; }

const CommandHelp* findCommandHelp(std::string_view name, std::string_view mode) {
    for (const CommandHelp& help : kCommands)
        if (help.name == name && help.mode == mode) return &help;
    return nullptr;
}

void printCommandHelp(std::ostream& out, std::string_view name, const char* mode) {
    bool first = true;
    for (const CommandHelp& help : kCommands) {
        if (help.name != name || (mode && help.mode != std::string_view(mode))) continue;
        if (!first) out << "\n\n";
        first = false;
        printEntry(out, help);
    }
}

void printCommandUsage(std::ostream& out, const CommandHelp& help) {
    for (std::size_t i = 0; i < help.synopsis.size(); ++i)
        out << (i == 0 ? "usage: cardenor-cli " : "       cardenor-cli ") << help.synopsis[i] << '\n';
    out << "(cardenor-cli " << title(help) << " --help shows every option)\n";
}

void printProgramUsage(std::ostream& out) {
    out << "usage: cardenor-cli [--type N] COMMAND [OPTIONS] [ARGUMENTS]\n"
           "commands:";
    std::string_view last;
    for (const CommandHelp& help : kCommands) {
        if (help.name != last) out << ' ' << help.name;
        last = help.name;
    }
    out << "\n(cardenor-cli --help shows every command and option, cardenor-cli COMMAND --help one command)\n";
}

void printProgramHelp(std::ostream& out, int defaultType) {
    out << "Usage: cardenor-cli [--type N] COMMAND [OPTIONS] [ARGUMENTS]\n"
           "  or:  cardenor-cli [--type N] --version\n"
           "  or:  cardenor-cli COMMAND --help\n"
           "The Cardenor engine without windows, for scripts and for checking a project headless: compiles a\n"
           "configuration project into the converter's bank files, decodes wired and wireless M-Bus telegrams,\n"
           "scans a wired M-Bus line and receives wireless meters through a converter.\n"
           "\nOptions:\n";
    printOptions(out, kGlobalOptions, 2);
    out << "  (--type defaults to " << defaultType << ", the model this program was built for)\n";
    out << "\nCommands:\n";
    for (const CommandHelp& help : kCommands) {
        const std::string name = title(help);
        out << "  " << name << std::string(name.size() < 20 ? 20 - name.size() : 1, ' ') << help.summary << '\n';
    }
    // Each part of a command its own paragraph, so help2man keeps them apart in the man page.
    for (const CommandHelp& help : kCommands) {
        out << "\nCommand " << title(help) << ":\n";
        for (const char* line : help.synopsis) out << "  cardenor-cli " << line << "\n\n";
        printWrapped(out, help.description, 2);
        out << '\n';
        printOptions(out, help.options, 2);
        out << "\n  " << exitLine(help) << '\n';  // one line: scripts and tests look for it whole
        for (const char* example : help.examples) out << "\n  example: " << example << '\n';
    }
    out << "\nExit status:\n";
    printExitStatus(out, kProgramExit, 2);
    out << "\nEnvironment:\n"
           "  CARDENOR_SCAN_FAST_TIMING\n"
           "                      1: scan and listen skip the converter protocol's waits (for a simulated\n"
           "                      converter on this machine; a real converter needs them)\n"
           "\nFiles:\n"
           "  ~/.local/share/Cardenor/PROJECTS/\n"
           "                      the configurator's projects ($XDG_DATA_HOME/Cardenor when that is set)\n"
           "  /usr/share/cardenor/examples/\n"
           "                      sample telegrams, a sample project and the simulator's demo line\n"
           "\nExamples:\n";
    for (const ProgramExample& example : kProgramExamples) {
        out << "  " << example.text << '\n';
        for (const char* line : example.lines)
            if (*line) out << "    " << line << '\n';
    }
}

}  // namespace cardenor::cli
