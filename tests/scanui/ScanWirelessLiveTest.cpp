// The Scan & Decode window receiving wireless meters from the converter simulator over real UDP on
// 127.0.0.1, bound to the real scan worker and network generation: the grid and tree of a plain
// and an encrypted meter, the key dialog (wrong length, wrong characters, a wrong key, the right
// key), Stop, and the network saved from it read back with the network editor's reader and checks.
#include <unistd.h>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "base/Settings.h"
#include "converter-sim/ConverterSim.h"
#include "converter-sim/SimLineFile.h"
#include "i18n/MessageTable.h"
#include "network/NetworkChecker.h"
#include "network/NetworkDocument.h"
#include "network/NodePanel.h"
#include "network/VariablePanel.h"
#include "params/ParGenDocument.h"
#include "scanui/ScanEngineBinding.h"
#include "scanui/ScanWindowDriver.h"
#include "scanui/TFTelegramView.h"
#include "support/UiTest.h"

using namespace cardenor;
using cardenor::test::ScanWindowDriver;

namespace {

const QColor kLightRed(255, 187, 185);
const QColor kLightGreen(168, 255, 168);
constexpr int kWaitMs = 15000;
constexpr int kAlaAddressColumn = 8;

// A radio of two meters (tests/data/scanui/wireless-window-line.json): a plain water meter and a gas
// meter in security mode 5.
const QString kWaterAddress = QStringLiteral("00123456");
const QString kGasAddress = QStringLiteral("12345678");
const QString kGasKey = QStringLiteral("4b1d0a5e2f3c6d7e8f90a1b2c3d4e5f6");  // typed in lower case
const QString kWrongGasKey = QStringLiteral("4B1D0A5E2F3C6D7E8F90A1B2C3D4E5F7");
const std::array<std::string, 16> kGasKeyBytes = {"75",  "29",  "10",  "94",  "47",  "60",  "109", "126",
                                                  "143", "144", "161", "178", "195", "212", "229", "246"};

scan::ScanTiming fastTiming() {
    scan::ScanTiming timing;
    timing.busyTick = timing.idleTick = std::chrono::milliseconds(1);
    // Every command here is answered: a long time-out costs nothing, and keeps a loaded machine's
    // slow answer from ending the reception.
    timing.commandTimeout = 3000;
    return timing;
}

QStringList childTexts(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
    return texts;
}

}  // namespace

class ScanWirelessLiveTest : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::ConverterSim> m_converter;
    std::unique_ptr<ScanWindowDriver> d;

    // The demo radio behind a simulated converter, faster than its own rate, and the window of a
    // wireless model bound to a worker that talks to it.
    void makeWindow() {
        auto line =
            sim::loadSimLine(std::filesystem::path(CARDENOR_TEST_DATA_DIR) / "scanui/wireless-window-line.json");
        QVERIFY2(line.line, line.error.c_str());
        line.line->radioRate = 40;
        m_converter = std::make_unique<sim::ConverterSim>(*line.line);
        QCOMPARE(m_converter->start("127.0.0.1", 0), std::string());

        d = std::make_unique<ScanWindowDriver>(QTest::currentTestFunction());
        d->makeState(7);
        d->state->App_Dir = d->dir;
        QVERIFY(Is_Wireless_Model(7) == 1);

        scanui::ScanEngineSetup setup;
        setup.transport.localAddress = "127.0.0.1";
        setup.timing = fastTiming();
        setup.wirelessLocalPort = 0;  // the simulator holds the wireless port of this host
        d->makeWindow(scanui::bindScanEngine(7, setup));
    }
    // Opens the window and points it at the simulator's radio as a user does.
    void startReception() {
        d->open();
        d->choose("CB_ScanMethod", "M-Bus Wireless");
        d->typeAddress("127.0.0.1");
        d->type("E_Port", QString::number(m_converter->port()));
        d->choose("CB_wMBus_Mode", "T");
        d->click("Btn_StartScan");
        QCOMPARE(d->window->currentStyle(), 4);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(kWaterAddress) >= 0 && rowOf(kGasAddress) >= 0, kWaitMs);
    }
    int rowOf(const QString& address) const {
        for (int row = 0; row < d->gridRows(); ++row)
            if (d->cellText(row, kAlaAddressColumn) == address) return row;
        return -1;
    }
    QColor rowColour(const QString& address) const { return d->cellColour(rowOf(address), 1); }
    int configurationLeft() const {
        int count = 0;
        for (const auto& r : m_converter->requests())
            if (std::string(r.begin(), r.end()) == "ATO\r") ++count;
        return count;
    }
    // Double-clicks the gas meter's row and types `key` into the key dialog, then OK.
    void enterGasKey(const QString& key) {
        d->whenShown<ui::TFInsertKeyWireless>([key](ui::TFInsertKeyWireless* dialog) {
            ScanWindowDriver::typeInto(dialog->findChild<QLineEdit*>("E_Key"), key);
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
        });
        const int before = configurationLeft();
        d->doubleClickRow(rowOf(kGasAddress));
        QVERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == d->window.get());
        // The module is programmed with the key and receives again; then a few more telegrams.
        QTRY_VERIFY_WITH_TIMEOUT(configurationLeft() == before + 1 && m_converter->radioReceiving(), kWaitMs);
        const auto sent = m_converter->radioTelegramsSent();
        QTRY_VERIFY_WITH_TIMEOUT(m_converter->radioTelegramsSent() >= sent + 6, kWaitMs);
        QTest::qWait(50);
    }
    void stopReception() {
        d->click("Btn_StopScan");
        QTRY_VERIFY_WITH_TIMEOUT(d->window->currentStyle() == 5, kWaitMs);
        QVERIFY(!m_converter->configurationMode());
        const auto last = m_converter->requests().back();
        QCOMPARE(std::string(last.begin(), last.end()), std::string("Tarvix_Disable_Configuration_Mode"));
    }

private slots:
    void cleanup() {
        d.reset();  // the window and its worker first, then the converter
        m_converter.reset();
    }

    void receivesDecryptsWithTheKeyAndSavesTheNetwork() {
        makeWindow();
        startReception();
        QVERIFY(m_converter->configurationMode());

        // The grid: one row per meter; the water meter readable (green), the gas meter not (red).
        QTRY_VERIFY_WITH_TIMEOUT(rowColour(kWaterAddress) == kLightGreen, kWaitMs);
        QCOMPARE(rowColour(kGasAddress), kLightRed);
        const int water = rowOf(kWaterAddress);
        const int gas = rowOf(kGasAddress);
        QCOMPARE(d->gridRows(), 2);
        const QStringList waterRow = {QString::number(water + 1),
                                      QString(),
                                      "0x44",
                                      "TST(5274)",
                                      "00123456",
                                      "1 (01)",
                                      "7 (07)",
                                      "TST(5274)",
                                      "00123456",
                                      "1 (01)",
                                      "7 (07)",
                                      "-82"};
        for (int c = 0; c < waterRow.size(); ++c)
            if (c != 1) QCOMPARE(d->cellText(water, c), waterRow[c]);
        QVERIFY(!d->cellText(water, 1).isEmpty());  // date and time of reception
        QCOMPARE(d->cellText(gas, 7), QStringLiteral("ELS(1593)"));
        QCOMPARE(d->cellText(gas, 10), QStringLiteral("3 (03)"));
        QCOMPARE(d->cellText(gas, 11), QStringLiteral("-98"));
        QCOMPARE(d->cell(water, 12).data(Qt::UserRole).toInt(), 1);
        QCOMPARE(d->cell(gas, 12).data(Qt::UserRole).toInt(), 0);

        // A click shows the meter with its records: volume 12.345 m3 and the error flags.
        d->clickRow(water);
        auto* tree = d->wirelessTree();
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->text(0),
                 QStringLiteral("Manufacturer = TST - Address = 00123456 - Version = 1 - Device Type = 7 (water) - "));
        const auto waterRecords = childTexts(tree->topLevelItem(0));
        QVERIFY2(waterRecords.size() >= 2, qPrintable(waterRecords.join('|')));
        QVERIFY2(waterRecords[0].startsWith(QStringLiteral("Value = 12.345 - ")), qPrintable(waterRecords[0]));
        QCOMPARE(tree->topLevelItem(0)->child(0)->childCount(), 12);

        d->clickRow(gas);
        QCOMPARE(tree->topLevelItem(0)->text(0),
                 QStringLiteral(
                     "Manufacturer = ELS - Address = 12345678 - Version = 51 - Device Type = 3 (gas) - ENCRYPTED!! (no key)"));
        QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
        QCOMPARE(d->cellText(gas, 12), QStringLiteral("no key"));

        // The key dialog refuses a short key and a non-hexadecimal one and stays open.
        d->whenShown<ui::TFInsertKeyWireless>([this](ui::TFInsertKeyWireless* dialog) {
            auto* key = dialog->findChild<QLineEdit*>("E_Key");
            auto* ok = dialog->findChild<QPushButton*>("Btn_OK");
            ScanWindowDriver::typeInto(key, kGasKey.left(30));
            QTest::mouseClick(ok, Qt::LeftButton);
            QCOMPARE(d->boxes->last(), QString::fromStdString(d->state->Messages[604]));
            QVERIFY(dialog->isVisible());
            ScanWindowDriver::typeInto(key, kGasKey.left(31) + "G");
            QTest::mouseClick(ok, Qt::LeftButton);
            QCOMPARE(d->boxes->last(), QString::fromStdString(d->state->Messages[603]));
            QVERIFY(dialog->isVisible());
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_Cancel"), Qt::LeftButton);
        });
        d->doubleClickRow(gas);
        QCOMPARE(d->boxes->boxes.size(), std::size_t(2));

        // A wrong key: the meter stays encrypted and shows no values.
        enterGasKey(kWrongGasKey);
        QCOMPARE(d->boxes->boxes.size(), std::size_t(2));  // the worker took the key
        QCOMPARE(rowColour(kGasAddress), kLightRed);
        QTRY_VERIFY_WITH_TIMEOUT(tree->topLevelItem(0)->text(0).endsWith(QStringLiteral("ENCRYPTED!! (wrong key)")),
                                 kWaitMs);
        QCOMPARE(d->cellText(rowOf(kGasAddress), 12), QStringLiteral("wrong key"));
        QCOMPARE(tree->topLevelItem(0)->childCount(), 0);

        // The right key: after the next telegrams the row turns green and the tree shows the
        // decrypted records of the gas meter: 28504.27 m3, its date and time, its error flags.
        enterGasKey(kGasKey);
        QCOMPARE(d->boxes->boxes.size(), std::size_t(2));
        QTRY_COMPARE_WITH_TIMEOUT(rowColour(kGasAddress), kLightGreen, kWaitMs);
        QCOMPARE(rowOf(kGasAddress), gas);  // the same meter, not a new row
        QCOMPARE(d->cell(gas, 12).data(Qt::UserRole).toInt(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(tree->topLevelItem(0)->childCount() >= 3, kWaitMs);
        QCOMPARE(tree->topLevelItem(0)->text(0),
                 QStringLiteral("Manufacturer = ELS - Address = 12345678 - Version = 51 - Device Type = 3 (gas) - "));
        QCOMPARE(d->cellText(gas, 12), QStringLiteral("decrypted"));
        // The decrypted blocks begin with 2F 2F and are padded with it: no rows for those fillers.
        const QStringList gasRecords = childTexts(tree->topLevelItem(0));
        QCOMPARE(gasRecords, (QStringList{"Value = 28504.27 - Type = Volume m3",
                                          "Value = 31/05/08 23:50 - Type = Time Point Date and Time (Type F)",
                                          "Value = 0 - Type = Error Flag (Binary)"}));

        stopReception();
        QVERIFY(d->shown("Btn_SaveConf"));
        QVERIFY(d->shown("ASG_Wireless"));
        QCOMPARE(rowColour(kGasAddress), kLightGreen);

        // Save Conf.: one node per meter with the wireless address and, for the gas meter, its key.
        d->click("Btn_SaveConf");
        QVERIFY(d->boxes->last().startsWith(QString::fromStdString(d->state->Messages[430]) + "\nSaved: 2 meter(s)"));
        const auto read = ReadNetworkDocument(d->state->File_MBus, 7);
        QVERIFY2(read.ok(), read.error.c_str());
        QCOMPARE(read.nodes.size(), std::size_t(2));
        const auto& gasNode = read.nodes[static_cast<std::size_t>(gas)];
        const auto& waterNode = read.nodes[static_cast<std::size_t>(water)];
        QCOMPARE(gasNode.wMBus_ManID, std::string("5523"));  // ELS
        QCOMPARE(gasNode.wMBus_Add, std::to_string(0x12345678));
        QCOMPARE(gasNode.wMBus_Ver, std::string("51"));
        QCOMPARE(gasNode.wMBus_DevType, std::string("3"));
        QCOMPARE(int(gasNode.wMBus_En_Key), 1);
        QVERIFY(gasNode.wMBus_Key == kGasKeyBytes);
        QVERIFY(gasNode.Var_List.size() >= 3);
        QCOMPARE(waterNode.wMBus_Add, std::to_string(0x00123456));
        QCOMPARE(int(waterNode.wMBus_En_Key), 0);
        QVERIFY(waterNode.Var_List.size() >= 2);
        static const MessageTable messages;
        NetworkChecker checker(messages, read.nodes, 7, 0);
        for (std::size_t i = 0; i < read.nodes.size(); ++i) {
            checker.setSelection(static_cast<int>(i), -1);
            const auto node = checker.Controllo_Dati_New_Nodo(NodePanel::fromNode(read.nodes[i], 7));
            QVERIFY2(node.ok, node.messages.empty() ? "" : node.messages[0].text.c_str());
            for (std::size_t j = 0; j < read.nodes[i].Var_List.size(); ++j) {
                checker.setSelection(static_cast<int>(i), static_cast<int>(j));
                QVERIFY(
                    checker.Controllo_Dati_New_Var(VariablePanel::fromVariable(read.nodes[i].Var_List[j]), false).ok);
            }
        }
    }

    void encryptedMeterSavedWithoutItsKeyIsNamedInTheConfirmation() {
        makeWindow();
        startReception();
        QCOMPARE(rowColour(kGasAddress), kLightRed);
        stopReception();
        d->click("Btn_SaveConf");
        QCOMPARE(d->boxes->boxes.size(), std::size_t(1));
        QCOMPARE(d->boxes->boxes.back().kind, ui::MsgKind::Information);
        QVERIFY(d->boxes->last().startsWith(QString::fromStdString(d->state->Messages[430]) + "\nSaved: 2 meter(s)"));
        QVERIFY(d->boxes->last().endsWith(
            "\n1 node(s) saved without variables: no readable record (an encrypted meter needs its key)."));
        const auto read = ReadNetworkDocument(d->state->File_MBus, 7);
        QVERIFY2(read.ok(), read.error.c_str());
        QCOMPARE(read.nodes.size(), std::size_t(2));
        QVERIFY(read.nodes[static_cast<std::size_t>(rowOf(kGasAddress))].Var_List.empty());
    }

    // A reception the converter answered leaves its address and port for the next time.
    void converterAddressAndPortRememberedAfterReception() {
        makeWindow();
        startReception();
        stopReception();
        d->window->reject();
        AppState read(7);
        read.App_Dir = d->dir;
        readSettings(read);
        QCOMPARE(read.Last_Scan_IP_Address, std::string("127.0.0.1"));
        QCOMPARE(read.Last_Scan_Port, std::to_string(m_converter->port()));
        d->type("E_Port", "9");
        d->open();
        QCOMPARE(d->find<QLineEdit>("E_Port")->text(), QString::number(m_converter->port()));
        QCOMPARE(d->find<QLineEdit>("E_IP1")->text(), QStringLiteral("127"));
    }

    // The telegrams the radio sent, as the meter's menu shows them: each one whole, its records
    // bracketed with their labels; the grid counts them.
    void aMetersReceivedTelegrams() {
        makeWindow();
        startReception();
        stopReception();
        const int water = rowOf(kWaterAddress);
        const int count = d->cellText(water, 13).toInt();
        QVERIFY(count >= 1);
        QString shown;
        d->whenShown<ui::TFTelegramView>([&](ui::TFTelegramView* view) {
            shown = view->findChild<QPlainTextEdit*>("M_Telegrams")->toPlainText();
            QTest::mouseClick(view->findChild<QPushButton*>("Btn_Close"), Qt::LeftButton);
        });
        d->chooseFromContextMenu(d->grid(), d->grid()->visualRect(d->cell(water, 2)).center(), "A_ShowTelegrams");
        QVERIFY(shown.startsWith("Manufacturer = TST - Address = 00123456"));
        QCOMPARE(shown.count(QRegularExpression("^#\\d+  ", QRegularExpression::MultilineOption)), std::min(count, 20));
        // The volume record (VIF 13) in brackets, with its label and value.
        QVERIFY2(shown.contains(QRegularExpression("\\[[0-9A-F]{2} 13 [0-9A-F ]+\\]  Volume[^\\n]*12\\.345")),
                 qPrintable(shown));
    }
};

CARDENOR_UI_TEST(ScanWirelessLiveTest);
#include "ScanWirelessLiveTest.moc"
