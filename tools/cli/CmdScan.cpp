// cardenor-cli scan: a wired scan through a converter, as the Scan & Decode window runs it.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "CommandHelp.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "RecordOutput.h"
#include "ScanOptions.h"
#include "ScanTimingOption.h"
#include "i18n/MessageTable.h"
#include "mbusprotocol/MediumName.h"
#include "scan/ScanEndText.h"
#include "scan/TMBusScanDecode.h"

namespace cardenor::cli {

namespace {

using scan::MeterReadOut;
using scan::RecordStop;
using scan::TSlave_MBus;

std::atomic<int> g_interrupts{0};

extern "C" void onInterrupt(int) { g_interrupts.fetch_add(1, std::memory_order_relaxed); }

const char* selectionText(scan::SelectionAnswer answer) {
    switch (answer) {
        case scan::SelectionAnswer::Single:
            return "one meter";
        case scan::SelectionAnswer::None:
            return "none";
        case scan::SelectionAnswer::Collision:
            return "collision";
        case scan::SelectionAnswer::NoAnswer:
            return "no answer";
    }
    return "";
}

// A parse that ended before the telegram's last record for a reason other than its normal end.
bool endedEarly(RecordStop stop) {
    return stop != RecordStop::EndOfData && stop != RecordStop::ManufacturerData && stop != RecordStop::MoreTelegrams;
}

std::string telegramsText(const MeterReadOut& readOut, int cutAfter) {
    std::string text = std::to_string(readOut.telegrams.size());
    if (readOut.cutShort) {
        text += " (the next telegram did not arrive)";
    } else if (readOut.moreAnnounced) {
        text += " (the meter announces more; read up to --cut-after " + std::to_string(cutAfter) + ")";
    }
    return text;
}

void printMeterText(std::ostream& out, std::size_t number, const TSlave_MBus& slave, const MeterReadOut& readOut,
                    int cutAfter) {
    out << "Meter " << number << '\n'
        << "  Primary address:   " << slave.Primary_Addresss << '\n'
        << "  Secondary address: " << slave.Secondary_Addresss << '\n'
        << "  Manufacturer:      " << slave.descManufacture << " (" << slave.Manufacture << ")\n"
        << "  Version:           " << slave.Version << '\n'
        << "  Medium:            " << scan::mediumText(slave.Medium) << '\n'
        << "  Telegrams:         " << telegramsText(readOut, cutAfter) << '\n'
        << "  Records:           " << slave.List_Var.size() << '\n';
    for (std::size_t i = 0; i < readOut.telegrams.size(); ++i) {
        if (endedEarly(readOut.telegrams[i].stop)) {
            out << "  Telegram " << i + 1 << " decoded in part: " << stopText(readOut.telegrams[i].stop) << '\n';
        }
    }
    printRecordsText(out, slave.List_Var);
}

}  // namespace

int cmdScan(CliArgs& args) {
    ScanOptions options;
    std::string error;
    if (!parseScanOptions(args.args, options, error)) {
        std::cerr << "cardenor-cli scan: " << error << '\n';
        printCommandUsage(std::cerr, *findCommandHelp("scan"));
        return exit_status::kUsage;
    }
    const MessageTable messages;

    scan::ScanTransport transport;
    transport.converterPort = options.port;
    scan::TMBusScanDecode worker(transport, timingFromEnvironment());

    // Progress goes to stderr from the worker thread; the results go to stdout once the run ended.
    std::mutex progressMutex;
    int lastPrimary = -1;
    // What the secondary search passed over, told at the end: a meter that acknowledged its
    // selection but sent no data, and meters that share all eight digits.
    std::vector<std::string> passedOver;
    std::string selectedUnread;
    const auto noteUnread = [&] {
        if (selectedUnread.empty()) return;
        passedOver.push_back("the meter selected by " + selectedUnread +
                             " acknowledged but sent no valid telegram; it is not listed");
        selectedUnread.clear();
    };
    const auto progress = [&](int op, int value, int found, int kind) {
        std::lock_guard lock(progressMutex);
        if (op == 1) {
            std::cerr << (kind == 2 ? messages[427] : std::string("Start Scan By Primary Address")) << '\n';
        } else if (op == 2 && kind == 1) {
            lastPrimary = value;
            std::cerr << "ID = " << value << (found ? "" : " [NOT FOUND]") << '\n';
        } else if (op == 2) {
            selectedUnread.clear();
            char id[9];
            std::snprintf(id, sizeof id, "%08X", static_cast<unsigned>(value));
            std::cerr << "ID = " << id << '\n';
        } else if (op == 3) {
            noteUnread();
            std::cerr << (kind == 2 ? messages[428] : std::string("Finish Scan By Primary Address")) << '\n';
        }
    };
    worker.setSelectionProgress([&](std::string_view mask, scan::SelectionAnswer answer) {
        std::lock_guard lock(progressMutex);
        // A read-out that was not a telegram refines the search one digit deeper under the same
        // digits: that meter is still to be found.
        const std::string fixed = selectedUnread.substr(0, selectedUnread.find('F'));
        if (!selectedUnread.empty() && mask.size() > fixed.size() && mask.substr(0, fixed.size()) == fixed &&
            mask[fixed.size()] != 'F') {
            selectedUnread.clear();
        }
        noteUnread();
        std::cerr << "select " << mask << ": " << selectionText(answer) << '\n';
        if (answer == scan::SelectionAnswer::Single) selectedUnread = mask;
        if (answer == scan::SelectionAnswer::Collision && mask.find('F') == std::string_view::npos) {
            passedOver.push_back("several meters share the identification " + std::string(mask) +
                                 "; they answer together and cannot be read by secondary address");
        }
    });

    g_interrupts.store(0);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    sigaction(SIGINT, &action, &previous);

    worker.setRunEvent(true);
    worker.Start_Scan(options.scanType, scan::shEthernet, options.ip, options.baudrate, options.parity,
                      options.appReset, options.sndNke, options.cutAfter, options.fixCField, options.fixCFieldValue,
                      options.remote, options.appResetByte, progress);

    // Ctrl-C once: stop after the current device; twice: abort at once. Either way the converter
    // leaves analyzer mode before the scan ends.
    int handled = 0;
    while (!worker.waitForRunEnd(std::chrono::milliseconds(50))) {
        const int interrupts = g_interrupts.load(std::memory_order_relaxed);
        if (interrupts == handled) continue;
        handled = interrupts;
        std::lock_guard lock(progressMutex);
        if (handled == 1) {
            worker.Stop_Scan();
            std::cerr << "Stopping after the current device (Ctrl-C again to abort)\n";
        } else {
            worker.Abort_Scan();
            std::cerr << "Aborting\n";
        }
    }
    sigaction(SIGINT, &previous, nullptr);

    if (worker.result() == 2) {
        std::cerr << messages[429] << '\n';
        if (!worker.transportError().empty()) std::cerr << "cardenor-cli scan: " << worker.transportError() << '\n';
        return exit_status::kNoConverter;
    }

    const auto& slaves = worker.slaveList();
    const auto& readOuts = worker.readOuts();
    if (options.json) {
        std::cout << scan::wiredMetersJson(slaves, readOuts);
    } else {
        std::cout << slaves.size() << " meter(s) found\n";
        for (std::size_t i = 0; i < slaves.size(); ++i) {
            std::cout << '\n';
            printMeterText(std::cout, i + 1, slaves[i], readOuts[i], options.cutAfter);
        }
    }
    std::cout.flush();

    noteUnread();
    for (const std::string& note : passedOver) std::cerr << "Warning: " << note << '\n';

    if (worker.result() == 3) {
        std::cerr << scan::converterLostText(messages, options.scanType, worker.lostAfter(), slaves.size()) << '\n';
        return exit_status::kNoConverter;
    }

    if (handled > 0) {
        std::cerr << "Scan interrupted: only the meters found before the interruption are listed";
        if (options.scanType == scan::saPrimaryAddress && lastPrimary < 250) {
            std::cerr << " (addresses " << lastPrimary + 1 << "..250 were not scanned)";
        }
        std::cerr << '\n';
        return exit_status::kInterrupted;
    }
    return exit_status::kDone;
}

}  // namespace cardenor::cli
