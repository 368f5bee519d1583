// Writes docs/scan-decode-wired.png: the Scan & Decode window of the shipped model after a primary
// scan of the demo line (data/sim/demo-line.json) played by the converter simulator on 127.0.0.1.
//
//   screenshot_scan_window OUT.png [LINE.json]
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTreeWidget>
#include <cstdio>

#include "base/AppState.h"
#include "base/DeviceCatalog.h"
#include "converter-sim/ConverterSim.h"
#include "converter-sim/SimLineFile.h"
#include "scanui/ScanEngineBinding.h"
#include "scanui/TFScanDecode.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const auto line = cardenor::sim::loadSimLine(argc > 2 ? argv[2] : CARDENOR_SOURCE_DIR "/data/sim/demo-line.json");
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
    cardenor::AppState state(7);
    cardenor::ui::TFScanDecode window(state, cardenor::scanui::bindScanEngine(7, setup));
    window.XML_Code_Dev = cardenor::Scan_Device_Code(7);
    window.Form_Type = cardenor::Is_Wireless_Model(7);
    window.show();
    const char* names[] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
    const char* parts[] = {"127", "0", "0", "1"};
    for (int i = 0; i < 4; ++i) window.findChild<QLineEdit*>(names[i])->setText(parts[i]);
    window.Btn_StartScanClick();
    QElapsedTimer waited;
    waited.start();
    while (window.currentStyle() == 2 && waited.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (window.currentStyle() != 3) {
        std::fprintf(stderr, "the scan did not end with its results\n");
        return 1;
    }
    // The tank sensor open with its records, the others closed: the tree reads like a user's.
    auto* tree = window.findChild<QTreeWidget*>("VST");
    for (int i = 1; i < tree->topLevelItemCount(); ++i) tree->topLevelItem(i)->setExpanded(false);
    tree->topLevelItem(0)->child(0)->setExpanded(true);
    QApplication::processEvents();
    return window.grab().save(argv[1]) ? 0 : 1;
}
