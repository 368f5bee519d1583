// cardenor-cli listen: wireless reception through a converter, as the Scan & Decode window runs it:
// the radio module is set up, every telegram heard is printed as it arrives, keys given for meters
// are installed when the meter is first heard, and configuration mode is left at the end.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <deque>
#include <iomanip>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CommandHelp.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "RecordOutput.h"
#include "ScanTimingOption.h"
#include "WirelessOutput.h"
#include "common/HexText.h"
#include "common/NumberText.h"
#include "i18n/MessageTable.h"
#include "mbusprotocol/ManufacturerCode.h"
#include "mbusprotocol/WirelessModule.h"
#include "scan/RadioModuleCommands.h"
#include "scan/TMBusScanDecode.h"

namespace cardenor::cli {

namespace {

using scan::Aes128;
using scan::TSlave_wMBus;

// Exit statuses for bad arguments and for a converter that could not be reached; the others come
// straight from exit_status.
constexpr int kExitBadArguments = exit_status::kUsage;
constexpr int kExitNoConverter = exit_status::kNoConverter;
// How long the end of a reception waits for the keys still being programmed into the module.
constexpr std::chrono::seconds kKeyInstallGrace{10};

// The handler only increments an atomic counter, and the main loop polls it. A second Ctrl-C just
// raises the count.
std::atomic<int> g_interrupts{0};
extern "C" void onListenSignal(int) { g_interrupts.fetch_add(1, std::memory_order_relaxed); }

// One --key value: the meter's manufacturer code, its 32-bit identification number and its AES-128
// key.
struct MeterKey {
    std::uint16_t manufacturer = 0;
    std::uint32_t address = 0;
    Aes128::Key key{};
};

// seconds and count are mutually exclusive. With neither given, reception runs until interrupted
// or until the worker ends on its own.
struct ListenOptions {
    std::string ip;
    std::uint16_t port = 0;
    // A local port of 0 passes parsing, unlike --port.
    std::optional<std::uint16_t> localPort;
    int modeCode = 0;
    int channel = 0;
    std::vector<MeterKey> keys;
    std::optional<int> seconds;
    std::optional<int> count;
    bool remote = false;
    bool json = false;
};

// Accepts 0..65535; callers decide whether 0 is allowed.
std::optional<std::uint16_t> portOf(const std::string& text) {
    const auto value = parseInt32(text);
    if (!value || *value < 0 || *value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

// "MAN:IDENT=HEX"; the message never repeats the key.
bool parseKey(std::string text, MeterKey& out, std::string& error) {
    // For "ABC:0012AB34=" followed by 32 hex digits, the colon is at 3 and the equals sign at 12
    // (three letters, a colon and eight digits). The key starts at 13.
    const std::size_t colon = text.find(':');
    const std::size_t equals = text.find('=');
    bool ok = colon == 3 && equals == 12;
    if (ok) {
        const auto manufacturer = scan::manufacturerCode(std::string_view(text).substr(0, 3));
        const std::string ident = text.substr(4, 8);
        ok = manufacturer && ident.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
        if (ok) {
            out.manufacturer = *manufacturer;
            // The eight characters were checked to be hex digits, so stoul cannot throw here and
            // the value fits 32 bits.
            out.address = static_cast<std::uint32_t>(std::stoul(ident, nullptr, 16));
            std::vector<std::uint8_t> bytes;
            ok = parseHexText(text.substr(13), bytes).empty() && bytes.size() == 16;
            if (ok) std::copy(bytes.begin(), bytes.end(), out.key.begin());
            Aes128::wipe(bytes);
        }
    }
    // text is a by-value copy. It is overwritten on every path, whether the key parsed or not.
    Aes128::wipe({reinterpret_cast<std::uint8_t*>(text.data()), text.size()});
    if (!ok) error = "--key: expected MAN:IDENT=HEX (three letters, 8 hexadecimal digits, 32 hexadecimal digits)";
    return ok;
}

// Required options come first: --ip, --port, --mode and --channel. Each missing one sets its own
// message when takeValueOption left error empty.
bool parseOptions(std::vector<std::string>& args, ListenOptions& o, std::string& error) {
    std::string text;
    if (!takeValueOption(args, "--ip", o.ip, error)) {
        if (error.empty()) error = "--ip is required";
        return false;
    }
    if (!takeValueOption(args, "--port", text, error)) {
        if (error.empty()) error = "--port is required";
        return false;
    }
    const auto port = portOf(text);
    if (!port || *port == 0) {
        error = "--port: expected a number 1..65535, not '" + text + "'";
        return false;
    }
    o.port = *port;
    if (takeValueOption(args, "--local-port", text, error)) {
        o.localPort = portOf(text);
        if (!o.localPort) {
            error = "--local-port: expected a number 0..65535, not '" + text + "'";
            return false;
        }
    }
    // A malformed --local-port makes takeValueOption return false with error set, so error is
    // checked after every optional option.
    if (!error.empty()) return false;
    if (!takeValueOption(args, "--mode", text, error)) {
        if (error.empty()) error = "--mode is required (S, T, N1, N2 or C)";
        return false;
    }
    const auto mode = std::find_if(scan::radio::kRadioModes.begin(), scan::radio::kRadioModes.end(),
                                   [&](const auto& m) { return m.name == text; });
    if (mode == scan::radio::kRadioModes.end()) {
        error = "--mode: expected S, T, N1, N2 or C, not '" + text + "'";
        return false;
    }
    o.modeCode = mode->code;
    if (!takeValueOption(args, "--channel", text, error)) {
        if (error.empty()) error = "--channel is required (0..8)";
        return false;
    }
    const auto channel = parseInt32(text);
    // The channel must lie below kRadioChannels.
    if (!channel || *channel < 0 || *channel >= scan::radio::kRadioChannels) {
        error = "--channel: expected a number 0..8, not '" + text + "'";
        return false;
    }
    o.channel = *channel;
    // --key may be repeated; the loop takes each occurrence until none is left.
    while (takeValueOption(args, "--key", text, error)) {
        MeterKey key;
        if (!parseKey(text, key, error)) return false;
        o.keys.push_back(key);
    }
    if (!error.empty()) return false;
    if (takeValueOption(args, "--seconds", text, error)) {
        o.seconds = parseInt32(text);
        if (!o.seconds || *o.seconds < 1) {
            error = "--seconds: expected a whole number of seconds above 0, not '" + text + "'";
            return false;
        }
    }
    if (!error.empty()) return false;
    if (takeValueOption(args, "--count", text, error)) {
        o.count = parseInt32(text);
        if (!o.count || *o.count < 1) {
            error = "--count: expected a number of telegrams above 0, not '" + text + "'";
            return false;
        }
    }
    if (!error.empty()) return false;
    // Giving both limits is refused rather than honouring the first one reached.
    if (o.seconds && o.count) {
        error = "--seconds and --count: give one of them";
        return false;
    }
    o.remote = takeFlag(args, "--remote");
    o.json = takeFlag(args, "--json");
    // Every recognised option has been taken out of args, so anything left is unknown.
    if (!args.empty()) {
        error = "unknown argument '" + args.front() + "'";
        return false;
    }
    return true;
}

// Formats the local wall-clock time as HH:MM:SS using POSIX localtime_r. The 16-byte buffer fits
// those 8 characters and the terminator.
std::string timeText(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

void printTelegramText(std::ostream& out, const TSlave_wMBus& m) {
    out << timeText(m.DateTime) << "  "
        << wirelessAddressText(m.ALA_Manu_str, m.ALA_Address, m.ALA_Version, m.ALA_DeviceType) << ", RSSI "
        << static_cast<int>(m.RSSI) << " dBm";
    // For a meter that could not be read, only the reason is printed, not its records.
    if (m.Cripted) {
        out << ": not readable (" << scan::unreadableText(m.Cripted_Reason) << ")\n";
        return;
    }
    std::vector<scan::TVariable_MBus> records;
    for (const auto& var : m.List_Var) {
        if (var.Real_Wireless_Var) records.push_back(var);
    }
    out << ": " << records.size() << " record(s)\n";
    printRecordsText(out, records);
}

}  // namespace

// Parses the options and presets the given keys. It starts the wireless scan on a listener thread
// and polls every 20 ms to print queued telegrams and program pending keys. When the limit, the
// grace time or an interrupt comes, it ends the scan, then restores the signal handlers and
// reports a summary.
int cmdListen(CliArgs& args) {
    ListenOptions options;
    std::string error;
    if (!parseOptions(args.args, options, error)) {
        std::cerr << "cardenor-cli listen: " << error << '\n';
        printCommandUsage(std::cerr, *findCommandHelp("listen"));
        // Keys parsed before the failing option are wiped too.
        for (MeterKey& key : options.keys) Aes128::wipe(key.key);
        return kExitBadArguments;
    }
    const MessageTable messages;

    scan::TMBusScanDecode worker(scan::ScanTransport{}, timingFromEnvironment());
    // Each key is preset in the slave list so decryption works from the first telegram. The local
    // copy is then wiped.
    for (MeterKey& key : options.keys) {
        // The handler decrypts a meter with its key from the first telegram on.
        worker.wirelessSlaveList().presetKey({key.manufacturer, key.address, key.key});
        Aes128::wipe(key.key);
    }

    // Telegrams arrive on the listener thread; this thread prints them and installs keys.
    std::mutex mutex;
    // Shared between the progress callback on the listener thread and this thread; every access
    // holds mutex.
    std::deque<std::pair<int, TSlave_wMBus>> heard;
    const auto progress = [&](int index, const TSlave_wMBus& meter) {
        std::lock_guard lock(mutex);
        heard.emplace_back(index, meter);
        // The queued copy's key is wiped at once, so printed meters never carry it.
        Aes128::wipe(heard.back().second.Key);
    };

    // Ctrl-C and SIGTERM only raise the counter while listening; the earlier handlers are saved
    // and restored after the loop.
    g_interrupts.store(0);
    struct sigaction action {};
    action.sa_handler = onListenSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction previousInt {
    }, previousTerm{};
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);

    worker.setRunEvent(true);
    worker.Start_Scan_Wireless(scan::shEthernet, options.ip, options.port, options.modeCode, options.channel,
                               options.remote, progress, false, {{}, options.localPort});

    const auto started = std::chrono::steady_clock::now();
    int telegrams = 0;
    bool receivingNoted = false, ending = false;
    std::optional<std::chrono::steady_clock::time_point> doneAt;
    std::set<int> keyPending;  // meters heard whose key is still to be installed
    std::set<int> seenMeters;
    // The loop keeps draining after Stop_Scan, until the worker reports that its run has ended.
    while (!worker.waitForRunEnd(std::chrono::milliseconds(20))) {
        std::deque<std::pair<int, TSlave_wMBus>> batch;
        {
            std::lock_guard lock(mutex);
            // The swap keeps the lock short; printing happens outside it.
            batch.swap(heard);
        }
        for (const auto& [index, meter] : batch) {
            // A key install is queued only on a meter's first telegram, and only if it has a key
            // enabled. This and seenMeters still update after --count is reached.
            if (seenMeters.insert(index).second && meter.Enable_Key) keyPending.insert(index);
            // Telegrams beyond --count are not printed or counted, while the module is kept
            // running for pending keys.
            if (options.count && telegrams >= *options.count) continue;
            ++telegrams;
            if (options.json) {
                printWirelessMeterJson(std::cout, meter, meter.RSSI, meter.Cripted_Reason);
                std::cout << '\n';
            } else {
                printTelegramText(std::cout, meter);
            }
            std::cout.flush();
        }
        const bool receiving = worker.wirelessReceiving();
        if (receiving && !receivingNoted) {
            receivingNoted = true;
            std::cerr << "Receiving (" << scan::wirelessModuleInfo(worker.radioModule()).title
                      << " module); Ctrl-C to end\n";
        }
        // Keys are installed only while receiving. The first refusal stops this pass and leaves
        // the rest pending.
        for (auto it = keyPending.begin(); receiving && it != keyPending.end();) {
            const auto meter = worker.wirelessSlaveList().meter(static_cast<std::size_t>(*it));
            Aes128::Key key{};
            // The key comes from the slave list's entry for that meter and is wiped straight after
            // the install attempt.
            if (meter) std::copy_n(meter->Key.begin(), key.size(), key.begin());
            const bool installed = meter && worker.Insert_Wireless_Key(*it, key);
            Aes128::wipe(key);
            if (!installed) break;  // the module is being programmed: try again on a later pass
            it = keyPending.erase(it);
        }
        const auto now = std::chrono::steady_clock::now();
        const bool done = (options.count && telegrams >= *options.count) ||
                          (options.seconds && now - started >= std::chrono::seconds(*options.seconds));
        // doneAt marks the first pass that reached the limit, and the grace period is measured
        // from it. For example, with --count 5 reached at 30 s and keys pending, the scan stops at
        // 40 s at the latest.
        if (done && !doneAt) doneAt = now;
        // The keys given go into the module before the end, unless that takes too long or the
        // user interrupts: then the warning below says which were left out.
        const bool keysDone = keyPending.empty() && worker.wirelessKeysSettled();
        // An interrupt stops at once, without waiting for keys.
        const bool stop = g_interrupts.load(std::memory_order_relaxed) > 0 ||
                          (doneAt && (keysDone || now - *doneAt >= kKeyInstallGrace));
        // ending makes sure Stop_Scan is requested only once.
        if (stop && !ending) {
            ending = true;
            worker.Stop_Scan();  // leaves configuration mode
        }
    }
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    // The preset keys and collected meters are cleared before the function returns.
    worker.wirelessSlaveList().clearPresetKeys();
    worker.wirelessSlaveList().clear();

    // A worker result of 2 is reported as an unreachable converter, with the transport's error
    // text when there is one.
    if (worker.result() == 2) {
        std::cerr << messages[429] << '\n';
        if (!worker.transportError().empty()) std::cerr << "cardenor-cli listen: " << worker.transportError() << '\n';
        return kExitNoConverter;
    }
    // Meters left in keyPending never had their key programmed into the module.
    if (!keyPending.empty()) {
        std::cerr << "Warning: " << keyPending.size()
                  << " meter key(s) were not installed in the radio module before the end (the telegrams were "
                     "decrypted here)\n";
    }
    std::cerr << telegrams << " telegram(s) from " << seenMeters.size() << " meter(s); configuration mode left\n";
    // Any signal received makes the exit status kInterrupted, even when the limit was also
    // reached.
    return g_interrupts.load() > 0 ? exit_status::kInterrupted : exit_status::kDone;
}

}  // namespace cardenor::cli
