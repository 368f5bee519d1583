// The Scan & Decode window against the converter simulator over real UDP on 127.0.0.1, bound to
// the real scan worker and network generation: the demo line scanned by primary and secondary
// address, the user's ticks, the networks saved from it (new, appended, per-node starts) opened
// with the network editor's reader and checks and compiled into bank files; stop, abort, close,
// a converter that does not answer, and the converter address remembered for the next scan.
#include <unistd.h>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "base/Settings.h"
#include "converter-sim/ConverterSim.h"
#include "converter-sim/SimLineFile.h"
#include "i18n/MessageTable.h"
#include "image/ProjectImageBuild.h"
#include "network/NetworkChecker.h"
#include "network/NetworkDocument.h"
#include "network/NodePanel.h"
#include "network/VariablePanel.h"
#include "params/ParGenDocument.h"
#include "scanui/ScanEngineBinding.h"
#include "scanui/ScanWindowDriver.h"
#include "support/UiTest.h"

using namespace cardenor;
using cardenor::test::ScanWindowDriver;

namespace {

// The protocol's waits shortened: the simulated line answers at once.
scan::ScanTiming fastTiming(std::chrono::milliseconds primarySleep = std::chrono::milliseconds(0)) {
    scan::ScanTiming timing;
    timing.busyTick = timing.idleTick = std::chrono::milliseconds(1);
    timing.primarySleep = primarySleep;
    timing.secondarySleep = std::chrono::milliseconds(0);
    timing.commandTimeout = 300;
    timing.wireShortBits = timing.wireReadoutBits = 0;
    timing.wireMargin = 300;
    return timing;
}

constexpr int kScanWaitMs = 60000;
const std::vector<int> kDemoPrimaries = {1, 2, 5, 11, 120};  // address 3 never answers

QStringList listLines(const ScanWindowDriver& d) {
    QStringList lines;
    auto* list = d.find<QListWidget>("LB_AvailableDevice");
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
}

// Every node passes the network editor's checks as if the user pressed Modify on it, and every
// ticked variable of a ticked node as well.
void expectEditorAccepts(const std::vector<TNodo>& nodes) {
    static const MessageTable messages;
    NetworkChecker checker(messages, nodes, 7, 0);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        checker.setSelection(static_cast<int>(i), -1);
        const auto node = checker.Controllo_Dati_New_Nodo(NodePanel::fromNode(nodes[i], 7));
        QVERIFY2(node.ok, qPrintable(QString("node %1: %2")
                                         .arg(i)
                                         .arg(node.messages.empty() ? QString()
                                                                    : QString::fromStdString(node.messages[0].text))));
        if (nodes[i].Enable != 1) continue;
        for (std::size_t j = 0; j < nodes[i].Var_List.size(); ++j) {
            if (!nodes[i].Var_List[j].Enable) continue;
            checker.setSelection(static_cast<int>(i), static_cast<int>(j));
            const auto var = checker.Controllo_Dati_New_Var(VariablePanel::fromVariable(nodes[i].Var_List[j]), false);
            QVERIFY2(var.ok, qPrintable(QString("node %1 variable %2").arg(i).arg(j)));
        }
    }
}

}  // namespace

class ScanWindowLiveTest : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::ConverterSim> m_converter;
    std::unique_ptr<ScanWindowDriver> d;

    // The demo line behind a simulated converter, and the window of model 7 bound to a worker that
    // talks to it; the project has a ParGen.xml naming another converter address.
    void makeWindow(sim::ConverterFaults faults = {}, scan::ScanTiming timing = fastTiming()) {
        const auto line = sim::loadSimLine(std::filesystem::path(CARDENOR_SOURCE_DIR) / "data/sim/demo-line.json");
        QVERIFY2(line.line, line.error.c_str());
        m_converter = std::make_unique<sim::ConverterSim>(*line.line);
        m_converter->setFaults(faults);
        QCOMPARE(m_converter->start("127.0.0.1", 0), std::string());

        d = std::make_unique<ScanWindowDriver>(QTest::currentTestFunction());
        d->makeState(7);
        d->state->App_Dir = d->dir;
        ParGenFields parameters;
        parameters.Sel_Dev_MBus_Present = 1;  // the wired port
        QCOMPARE(saveParGen(d->state->File_ParGen, parameters, 7), std::string());

        scanui::ScanEngineSetup setup;
        setup.transport.converterPort = m_converter->port();
        setup.transport.localAddress = "127.0.0.1";
        setup.timing = timing;
        d->makeWindow(scanui::bindScanEngine(7, setup));
    }
    // Opens the window and types the simulator's address over the project's, part by part.
    void openOnSimulator() {
        d->open();
        QCOMPARE(d->find<QLineEdit>("E_IP4")->text(), QStringLiteral("10"));  // the project's address
        d->typeAddress("127.0.0.1");
    }
    void scanToTheEnd() {
        d->click("Btn_StartScan");
        QCOMPARE(d->window->currentStyle(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(d->window->currentStyle() != 2, kScanWaitMs);
    }
    void expectLeftAnalyzerMode() {
        QTRY_VERIFY_WITH_TIMEOUT(!m_converter->requests().empty() && !m_converter->analyzerMode(), 5000);
        const auto last = m_converter->requests().back();
        QCOMPARE(std::string(last.begin(), last.end()), std::string("Tarvix_Disable_Analyzer_Mode"));
    }
    std::vector<TNodo> savedNetwork() {
        const auto read = ReadNetworkDocument(d->state->File_MBus, 7);
        if (!read.ok()) qWarning("%s", read.error.c_str());
        return read.nodes;
    }
    void expectCompiles() {
        const auto built = image::buildProjectImages(7, 0, d->dir, d->dir / "bin");
        QVERIFY2(built.ok, built.error.c_str());
        QVERIFY(std::filesystem::file_size(d->dir / "bin" / "bank2.bin") > 0);
    }
    QTreeWidgetItem* meterRow(int primary) const {
        for (int i = 0; i < d->tree()->topLevelItemCount(); ++i) {
            auto* item = d->tree()->topLevelItem(i);
            if (item->text(0).startsWith(QStringLiteral("Primary Address = %1 -").arg(primary))) return item;
        }
        return nullptr;
    }

private slots:
    void cleanup() {
        d.reset();  // the window and its worker first, then the converter
        m_converter.reset();
    }

    void primaryScanFillsListAndTreeAndSavesTheNetwork() {
        makeWindow();
        openOnSimulator();
        scanToTheEnd();
        QCOMPARE(d->window->currentStyle(), 3);
        QVERIFY(d->boxes->boxes.empty());
        expectLeftAnalyzerMode();

        // The progress list: every address, the meters found in blue, the others red.
        const auto lines = listLines(*d);
        QCOMPARE(lines.size(), 251);
        for (int a = 0; a <= 250; ++a) {
            const bool found = std::count(kDemoPrimaries.begin(), kDemoPrimaries.end(), a) != 0;
            QCOMPARE(lines[a],
                     QStringLiteral("ID = %1\t").arg(a) + (found ? QString() : QStringLiteral("[NOT FOUND]")));
        }
        auto* list = d->find<QListWidget>("LB_AvailableDevice");
        QVERIFY(!list->isVisible());  // the result tree has taken its place

        // The result tree: one ticked row per meter with its variables and their details.
        QCOMPARE(d->find<QLabel>("L_Num_Slave")->text(), QStringLiteral("5"));
        QCOMPARE(d->tree()->topLevelItemCount(), 5);
        QCOMPARE(d->tree()->topLevelItem(0)->text(0),
                 QStringLiteral("Primary Address = 1 - Secondary Address = 78563412 - Manufacturer = TEC(20643) - "
                                "Version = 16 - Type = 1 (oil)"));
        for (const int primary : kDemoPrimaries) {
            auto* meter = meterRow(primary);
            QVERIFY2(meter, qPrintable(QString::number(primary)));
            QCOMPARE(meter->checkState(0), Qt::Checked);
            QVERIFY(meter->childCount() > 0);
            QCOMPARE(meter->child(0)->childCount(), 12);
        }
        // The sensor at 11 sends three telegrams: Cut After 3 reads all of them.
        const int elvacoRecords = meterRow(11)->childCount();
        QVERIFY(elvacoRecords > 20);

        // The user leaves the meter at 120 out and the second value of the tank sensor.
        d->toggle(d->tree(), meterRow(120));
        QCOMPARE(meterRow(120)->checkState(0), Qt::Unchecked);
        d->toggle(d->tree(), meterRow(1)->child(1));
        QCOMPARE(meterRow(1)->child(1)->checkState(0), Qt::Unchecked);

        // Save Conf. without a network: a new document from register 1.
        d->click("Btn_SaveConf");
        QCOMPARE(d->boxes->boxes.size(), std::size_t(1));
        QVERIFY(d->boxes->last().startsWith(QString::fromStdString(d->state->Messages[430]) + "\nSaved: 5 meter(s)"));
        auto nodes = savedNetwork();
        QCOMPARE(nodes.size(), std::size_t(5));
        std::vector<int> primaries;
        for (const auto& n : nodes) primaries.push_back(n.Node_Pri);
        QCOMPARE(primaries, kDemoPrimaries);
        QCOMPARE(int(nodes[4].Enable), 0);  // left out, kept disabled
        for (int k = 0; k < 4; ++k) QCOMPARE(int(nodes[static_cast<std::size_t>(k)].Enable), 1);
        QCOMPARE(nodes[0].Var_List.size(), std::size_t(meterRow(1)->childCount()));
        QVERIFY(nodes[0].Var_List[0].Enable);
        QVERIFY(!nodes[0].Var_List[1].Enable);
        QCOMPARE(nodes[3].Var_List.size(), std::size_t(elvacoRecords));
        QCOMPARE(int(nodes[3].Cut_After), 2);  // three telegrams
        QCOMPARE(nodes[0].Var_List[0].Modbus_Register, 1);
        int highest = 0;
        for (const auto& n : nodes)
            for (const auto& v : n.Var_List) highest = std::max(highest, v.Modbus_Register);
        expectEditorAccepts(nodes);
        expectCompiles();

        // Save Conf. again, added to the document after its own registers: 437 Yes, the meters the
        // network already holds added anyway, then the first register typed in the start register dialog.
        d->boxes->clear();
        d->boxes->answers = {ui::MsgAnswer::Yes, ui::MsgAnswer::No};
        const int start = highest + 100;
        d->whenShown<ui::TFScanModbusStart>([start](ui::TFScanModbusStart* dialog) {
            ScanWindowDriver::typeInto(dialog->findChild<QLineEdit*>("E_StartModAdd"), QString::number(start));
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
        });
        d->click("Btn_SaveConf");
        QCOMPARE(d->boxes->texts().size(), 3);
        QCOMPARE(d->boxes->texts()[0], QString::fromStdString(d->state->Messages[437]));
        QVERIFY(d->boxes->texts()[1].startsWith("The network already holds these meters:"));
        QVERIFY(d->boxes->texts()[2].startsWith(QString::fromStdString(d->state->Messages[430])));
        const auto appended = savedNetwork();
        QCOMPARE(appended.size(), std::size_t(10));
        for (std::size_t k = 0; k < 5; ++k) QCOMPARE(appended[k], nodes[k]);  // the document's own nodes stay
        QCOMPARE(appended[5].Node_Pri, 1);
        QCOMPARE(appended[5].Var_List[0].Modbus_Register, start);
        QVERIFY(!appended[5].Var_List[1].Enable);
        QCOMPARE(int(appended[9].Enable), 0);
    }

    void saveNodeAddConfWithPerNodeStartsAndBothOptions() {
        makeWindow();
        openOnSimulator();
        scanToTheEnd();
        QCOMPARE(d->window->currentStyle(), 3);
        std::ofstream(d->state->File_MBus) << "<M-Bus_Network/>";

        // 437 No: a new document; the per-node dialog with a start per meter and both ticks.
        const std::vector<int> starts = {100, 300, 500, 700, 900};
        d->boxes->answers = {ui::MsgAnswer::No};
        d->whenShown<ui::TFModbusStartAdd_SD>([starts](ui::TFModbusStartAdd_SD* dialog) {
            auto* grid = dialog->findChild<QTableWidget*>("ASG_ModStartAdd");
            QCOMPARE(grid->rowCount(), 5);
            QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("1 - 78563412"));
            for (int row = 0; row < 5; ++row)
                ScanWindowDriver::typeIntoCell(grid, row, 1, QString::number(starts[static_cast<std::size_t>(row)]),
                                               true);
            for (const char* name : {"CB_En_NodeState", "CB_En_IdeNum"}) {
                auto* box = dialog->findChild<QCheckBox*>(name);
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
                QVERIFY(box->isChecked());
            }
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
        });
        d->click("Btn_SaveConfManual");
        QVERIFY(d->boxes->texts().back().startsWith(QString::fromStdString(d->state->Messages[430])));

        const auto nodes = savedNetwork();
        QCOMPARE(nodes.size(), std::size_t(5));
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            const int from = starts[k];
            const int to = k + 1 < starts.size() ? starts[k + 1] : 60000;
            QVERIFY(nodes[k].Node_State >= from && nodes[k].Node_State < to);
            QVERIFY(nodes[k].Ident_Num >= from && nodes[k].Ident_Num < to);
            for (const auto& v : nodes[k].Var_List)
                QVERIFY2(v.Modbus_Register >= from && v.Modbus_Register < to,
                         qPrintable(QString("node %1 register %2").arg(k).arg(v.Modbus_Register)));
        }
        expectEditorAccepts(nodes);
        expectCompiles();
    }

    void secondaryScanResolvesTheCollision() {
        makeWindow();
        openOnSimulator();
        d->choose("CB_ScanBy", "Secondary Address");
        scanToTheEnd();
        QCOMPARE(d->window->currentStyle(), 3);
        expectLeftAnalyzerMode();
        // The heat meter (31425084) and the electricity meter (30100608) both answer the selection
        // 3FFFFFFF; one digit deeper (30FFFFFF, 31FFFFFF) each answers alone.
        std::set<int> firstDigits;
        for (const auto& r : m_converter->requests())
            if (r.size() == 17 && r[0] == 0x68 && r[6] == 0x52 && r[7] == 0xFF && r[8] == 0xFF && r[9] == 0xFF)
                firstDigits.insert(r[10]);
        QVERIFY(firstDigits.count(0x3F) && firstDigits.count(0x30) && firstDigits.count(0x31));
        QCOMPARE(listLines(*d),
                 (QStringList{"Start Scan By Secondary Address", "ID = 14839120", "ID = 24011561", "ID = 30100608",
                              "ID = 31425084", "ID = 78563412", "Finish Scan By Secondary Address"}));
        QCOMPARE(d->tree()->topLevelItemCount(), 5);
        QStringList ids;
        for (int i = 0; i < d->tree()->topLevelItemCount(); ++i)
            ids << d->tree()->topLevelItem(i)->text(0).section(QStringLiteral("Secondary Address = "), 1).left(8);
        QCOMPARE(ids, (QStringList{"14839120", "24011561", "30100608", "31425084", "78563412"}));
    }

    void stopFinishesTheMeterAndKeepsWhatWasFound() {
        makeWindow({}, fastTiming(std::chrono::milliseconds(10)));
        openOnSimulator();
        d->click("Btn_StartScan");
        auto* list = d->find<QListWidget>("LB_AvailableDevice");
        QTRY_VERIFY_WITH_TIMEOUT(list->count() > 12, kScanWaitMs);
        d->click("Btn_StopScan");
        QTRY_VERIFY_WITH_TIMEOUT(d->window->currentStyle() != 2, kScanWaitMs);
        QCOMPARE(d->window->currentStyle(), 3);
        const auto lines = listLines(*d);
        QVERIFY(lines.size() < 251);
        QVERIFY(lines.size() > 12);
        // The meters up to where the scan stopped: 1, 2, 5 and 11.
        QCOMPARE(d->tree()->topLevelItemCount(), 4);
        expectLeftAnalyzerMode();
    }

    void abortEndsAtOnceAndLeavesAnalyzerMode() {
        makeWindow({}, fastTiming(std::chrono::milliseconds(10)));
        openOnSimulator();
        d->click("Btn_StartScan");
        auto* list = d->find<QListWidget>("LB_AvailableDevice");
        QTRY_VERIFY_WITH_TIMEOUT(list->count() > 6, kScanWaitMs);
        d->click("Btn_AbortScan");
        const int atAbort = list->count();
        QTRY_VERIFY_WITH_TIMEOUT(d->window->currentStyle() != 2, kScanWaitMs);
        QCOMPARE(d->window->currentStyle(), 3);
        QVERIFY(listLines(*d).size() <= atAbort + 1);
        QVERIFY(d->tree()->topLevelItemCount() >= 3);  // 1, 2 and 5 were read before
        QVERIFY(d->tree()->topLevelItemCount() <= 4);
        expectLeftAnalyzerMode();
    }

    void closingMidScanStillLeavesAnalyzerMode() {
        makeWindow({}, fastTiming(std::chrono::milliseconds(10)));
        openOnSimulator();
        d->click("Btn_StartScan");
        QTRY_VERIFY_WITH_TIMEOUT(d->find<QListWidget>("LB_AvailableDevice")->count() > 3, kScanWaitMs);
        QTest::keyClick(d->window.get(), Qt::Key_Escape);
        QVERIFY(!d->window->isVisible());
        expectLeftAnalyzerMode();
    }

    // The simulator killed in the middle of a primary scan: the window does not go on marking
    // address after address "not found", it says the converter stopped answering and keeps the
    // meters found before.
    void converterKilledMidScanIsNoticedAndTheMetersStay() {
        makeWindow();
        openOnSimulator();
        d->click("Btn_StartScan");
        auto readsOf = [this](std::uint8_t address) {
            int n = 0;
            for (const auto& f : m_converter->requests())
                if (f.size() == 5 && f[0] == 0x10 && f[2] == address) ++n;
            return n;
        };
        QTRY_VERIFY_WITH_TIMEOUT(readsOf(3) > 0, kScanWaitMs);
        m_converter->stop();
        QTRY_VERIFY_WITH_TIMEOUT(d->window->currentStyle() != 2, kScanWaitMs);
        QCOMPARE(d->window->currentStyle(), 3);
        QCOMPARE(int(d->boxes->boxes.size()), 1);
        const QString text = d->boxes->last();
        QVERIFY2(text.startsWith(QStringLiteral("The converter stopped answering: 5 requests in a row")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("The last answer was to address ")), qPrintable(text));
        QVERIFY(meterRow(1) != nullptr);  // the Tecson at 1 was read before
        QVERIFY(text.endsWith(QStringLiteral("meters found and kept: %1").arg(d->tree()->topLevelItemCount())));
    }

    void converterThatDoesNotAnswerShows429() {
        sim::ConverterFaults mute;
        mute.mute = true;
        makeWindow(mute);
        openOnSimulator();
        scanToTheEnd();
        QCOMPARE(d->boxes->texts(), QStringList{QStringLiteral("Error! Device Analyzer not found")});
        QCOMPARE(d->window->currentStyle(), 1);
        QVERIFY(d->shown("Btn_StartScan"));
        // Nothing is remembered from a scan nobody answered.
        AppState read(7);
        read.App_Dir = d->dir;
        readSettings(read);
        QCOMPARE(read.Last_Scan_IP_Address, std::string());
    }

    void converterAddressRememberedForTheNextScan() {
        makeWindow();
        openOnSimulator();
        scanToTheEnd();
        QCOMPARE(d->window->currentStyle(), 3);
        d->window->reject();

        // Cardenor.xml keeps the address; the window shows it over the project's the next time.
        AppState read(7);
        read.App_Dir = d->dir;
        readSettings(read);
        QCOMPARE(read.Last_Scan_IP_Address, std::string("127.0.0.1"));
        QCOMPARE(read.Last_Scan_Project_Address, std::string("192.168.0.10"));
        d->state->Last_Scan_IP_Address = read.Last_Scan_IP_Address;
        d->state->Last_Scan_Project_Address = read.Last_Scan_Project_Address;
        for (auto* field : {"E_IP1", "E_IP2", "E_IP3", "E_IP4"}) d->type(field, "9");
        d->open();
        QCOMPARE(d->find<QLineEdit>("E_IP1")->text(), QStringLiteral("127"));
        QCOMPARE(d->find<QLineEdit>("E_IP4")->text(), QStringLiteral("1"));
        d->window->reject();

        // The project's converter address changed since: it is newer, so it is shown.
        ParGenFields parameters;
        parameters.Sel_Dev_MBus_Present = 1;
        parameters.IP_4 = "77";
        QCOMPARE(saveParGen(d->state->File_ParGen, parameters, 7), std::string());
        d->open();
        QCOMPARE(d->find<QLineEdit>("E_IP1")->text(), QStringLiteral("192"));
        QCOMPARE(d->find<QLineEdit>("E_IP4")->text(), QStringLiteral("77"));
    }
};

CARDENOR_UI_TEST(ScanWindowLiveTest);
#include "ScanWindowLiveTest.moc"
