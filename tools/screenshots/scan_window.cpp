// Writes the pictures of the Scan & Decode window of the shipped model in the user guide, with the
// demo line (data/sim/demo-line.json) played by the converter simulator on 127.0.0.1:
//   wired     docs/scan-decode-wired.png: after a primary scan of the demo line;
//   wireless  docs/scan-decode-wireless.png: receiving the demo radio, the plain water meter open
//             in the tree, the encrypted heat and gas meters waiting for their keys.
//
//   screenshot_scan_window wired|wireless OUT.png [LINE.json]
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTreeWidget>
#include <cstdio>
#include <functional>
#include <string_view>

#include "base/AppState.h"
#include "converter-sim/ConverterSim.h"
#include "converter-sim/SimLineFile.h"
#include "scanui/ScanEngineBinding.h"
#include "scanui/TFScanDecode.h"

namespace {

using cardenor::ui::TFScanDecode;

constexpr int kModel = 7;

// Lets the window work until `done` or `limitMs` passed.
void runUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < limitMs) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

void typeConverterAddress(TFScanDecode& window) {
    const char* names[] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
    const char* parts[] = {"127", "0", "0", "1"};
    for (int i = 0; i < 4; ++i) window.findChild<QLineEdit*>(names[i])->setText(parts[i]);
}

bool shootWired(TFScanDecode& window) {
    typeConverterAddress(window);
    window.Btn_StartScanClick();
    runUntil([&] { return window.currentStyle() != 2; }, 120000);
    if (window.currentStyle() != 3) {
        std::fprintf(stderr, "the scan did not end with its results\n");
        return false;
    }
    // The tank sensor open with its records, the others closed: the tree reads like a user's.
    auto* tree = window.findChild<QTreeWidget*>("VST");
    for (int i = 1; i < tree->topLevelItemCount(); ++i) tree->topLevelItem(i)->setExpanded(false);
    tree->topLevelItem(0)->child(0)->setExpanded(true);
    return true;
}

bool shootWireless(TFScanDecode& window, std::uint16_t converterPort) {
    window.findChild<QComboBox*>("CB_ScanMethod")->setCurrentIndex(1);
    window.findChild<QComboBox*>("CB_wMBus_Mode")->setCurrentIndex(1);  // T
    typeConverterAddress(window);
    window.findChild<QLineEdit*>("E_Port")->setText(QString::number(converterPort));
    window.Btn_StartScanClick();

    auto* grid = window.findChild<QTableView*>("ASG_Wireless");
    const auto address = [grid](int row) { return grid->model()->index(row, 8).data().toString(); };
    const auto heard = [grid, address] {
        int rows = 0;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (!address(r).isEmpty()) ++rows;
        return rows;
    };
    runUntil([&] { return window.currentStyle() == 4 && heard() >= 2; }, 20000);
    if (heard() < 2) {
        std::fprintf(stderr, "the radio's meters were not heard\n");
        return false;
    }
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (address(r) == QLatin1String("11111111")) {
            const QModelIndex cell = grid->model()->index(r, 2);
            grid->setCurrentIndex(cell);
            emit grid->clicked(cell);  // as the user's click
        }
    auto* tree = window.findChild<QTreeWidget*>("VST_Wireless");
    if (tree->topLevelItemCount() > 0 && tree->topLevelItem(0)->childCount() > 0)
        tree->topLevelItem(0)->child(0)->setExpanded(true);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    const std::string_view mode = argv[1];
    if (mode != "wired" && mode != "wireless") return 2;
    const auto line = cardenor::sim::loadSimLine(argc > 3 ? argv[3] : CARDENOR_SOURCE_DIR "/data/sim/demo-line.json");
    if (!line.line) {
        std::fprintf(stderr, "%s\n", line.error.c_str());
        return 1;
    }
    cardenor::sim::ConverterSim converter(*line.line);
    if (const auto error = converter.start("127.0.0.1", 0); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    // The simulated line answers at once: the protocol's pauses are left out.
    cardenor::scanui::ScanEngineSetup setup;
    setup.transport.converterPort = converter.port();
    setup.timing.busyTick = setup.timing.idleTick = std::chrono::milliseconds(1);
    setup.timing.primarySleep = setup.timing.secondarySleep = std::chrono::milliseconds(0);
    setup.wirelessLocalPort = 0;  // the simulator holds the wireless port of this host
    cardenor::AppState state(kModel);
    TFScanDecode window(state, cardenor::scanui::bindScanEngine(kModel, setup));
    window.prepareFor(kModel, state.File_MBus);
    window.show();
    if (!(mode == "wired" ? shootWired(window) : shootWireless(window, converter.port()))) return 1;
    QApplication::processEvents();
    return window.grab().save(argv[2]) ? 0 : 1;
}
