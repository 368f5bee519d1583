// Writes docs/scan-decode-wireless.png: the Scan & Decode window of the shipped model receiving the
// demo radio (data/sim/demo-line.json) played by the converter simulator on 127.0.0.1: the plain
// water meter open in the tree, the encrypted heat and gas meters waiting for their keys.
//
//   screenshot_scan_window_wireless OUT.png [LINE.json]
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableWidget>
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

    cardenor::scanui::ScanEngineSetup setup;
    setup.timing.busyTick = setup.timing.idleTick = std::chrono::milliseconds(1);
    setup.wirelessLocalPort = 0;  // the simulator holds the wireless port of this host
    cardenor::AppState state(7);
    cardenor::ui::TFScanDecode window(state, cardenor::scanui::bindScanEngine(7, setup));
    window.XML_Code_Dev = cardenor::Scan_Device_Code(7);
    window.Form_Type = cardenor::Is_Wireless_Model(7);
    window.show();
    window.findChild<QComboBox*>("CB_ScanMethod")->setCurrentIndex(1);
    window.findChild<QComboBox*>("CB_wMBus_Mode")->setCurrentIndex(1);  // T
    const char* names[] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
    const char* parts[] = {"127", "0", "0", "1"};
    for (int i = 0; i < 4; ++i) window.findChild<QLineEdit*>(names[i])->setText(parts[i]);
    window.findChild<QLineEdit*>("E_Port")->setText(QString::number(converter.port()));
    window.Btn_StartScanClick();

    auto* grid = window.findChild<QTableWidget*>("ASG_Wireless");
    const auto heard = [grid] {
        int rows = 0;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 8) && !grid->item(r, 8)->text().isEmpty()) ++rows;
        return rows;
    };
    QElapsedTimer waited;
    waited.start();
    while ((window.currentStyle() != 4 || heard() < 2) && waited.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (heard() < 2) {
        std::fprintf(stderr, "the radio's meters were not heard\n");
        return 1;
    }
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 8)->text() == QLatin1String("11111111")) {
            grid->setCurrentCell(r, 2);
            emit grid->cellClicked(r, 2);  // as the user's click
        }
    auto* tree = window.findChild<QTreeWidget*>("VST_Wireless");
    if (tree->topLevelItemCount() > 0 && tree->topLevelItem(0)->childCount() > 0)
        tree->topLevelItem(0)->child(0)->setExpanded(true);
    QApplication::processEvents();
    return window.grab().save(argv[1]) ? 0 : 1;
}
