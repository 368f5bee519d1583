#pragma once

#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/AppState.h"
#include "base/DeviceCatalog.h"
#include "mbusprotocol/WiredTelegramDecoder.h"
#include "scan/ScanTestSupport.h"
#include "scanui/RecordingScanEngine.h"
#include "scanui/TFInsertKeyWireless.h"
#include "scanui/TFModbusStartAdd_SD.h"
#include "scanui/TFScanDecode.h"
#include "scanui/TFScanModbusStart.h"
#include "support/MessageBoxRecorder.h"

namespace cardenor::test {

// The scan window as the main window opens it, a recording engine behind it, and the user's
// hands: find controls by name, click, type, tick, answer dialogs.
struct ScanWindowDriver {
    std::filesystem::path dir;
    std::unique_ptr<AppState> state;
    std::unique_ptr<RecordingScanEngine> engine;
    std::unique_ptr<ui::TFScanDecode> window;
    std::unique_ptr<MessageBoxRecorder> boxes;

    explicit ScanWindowDriver(const std::string& tag) {
        dir = std::filesystem::temp_directory_path() / ("cardenor-scanui-" + tag + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        boxes = std::make_unique<MessageBoxRecorder>();
    }
    ~ScanWindowDriver() {
        window.reset();
        boxes.reset();
        std::filesystem::remove_all(dir);
    }

    // A project of the model in this test's folder.
    void makeState(int deviceType) {
        state = std::make_unique<AppState>(deviceType);
        state->Project_Dir = dir;
        state->File_ParGen = dir / "ParGen.xml";
        state->File_MBus = dir / "M_Bus.xml";
    }
    // The window on `calls`, set up as the main window sets it up before showing.
    void makeWindow(scanui::ScanEngineCalls calls) {
        window = std::make_unique<ui::TFScanDecode>(*state, std::move(calls));
        window->prepareFor(state->DeviceType, state->File_MBus);
    }
    // The window for a model with a recording engine behind it.
    void make(int deviceType = 7) {
        window.reset();
        makeState(deviceType);
        engine = std::make_unique<RecordingScanEngine>();
        makeWindow(engine->calls());
    }
    void open() {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    template <typename W>
    W* find(const char* name) const {
        auto* w = window->findChild<W*>(name);
        if (!w) qFatal("no widget %s", name);
        return w;
    }
    bool shown(const char* name) const { return find<QWidget>(name)->isVisible(); }
    QTreeWidget* tree() const { return find<QTreeWidget>("VST"); }
    QTreeWidget* wirelessTree() const { return find<QTreeWidget>("VST_Wireless"); }
    QTableView* grid() const { return find<QTableView>("ASG_Wireless"); }
    // The wireless grid as the user sees it (the filter applied): its rows, cells and headers.
    int gridRows() const { return grid()->model()->rowCount(); }
    QModelIndex cell(int row, int column) const { return grid()->model()->index(row, column); }
    QString cellText(int row, int column) const { return cell(row, column).data().toString(); }
    QColor cellColour(int row, int column) const { return cell(row, column).data(Qt::BackgroundRole).value<QColor>(); }
    QString headerText(int column) const { return grid()->model()->headerData(column, Qt::Horizontal).toString(); }
    // Whether the header of `column` shows its whole text.
    bool headerWhole(int column) const {
        auto* header = grid()->horizontalHeader();
        return header->sectionSize(column) >= header->sectionSizeHint(column);
    }

    void click(const char* button) {
        auto* b = find<QPushButton>(button);
        QVERIFY2(b->isVisible() && b->isEnabled(), button);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static void typeInto(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    void type(const char* field, const QString& text) { typeInto(find<QLineEdit>(field), text); }
    // Types the converter's address into its four parts, as a user does.
    void typeAddress(const QString& dotted) {
        const QStringList parts = dotted.split('.');
        const char* names[] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
        QCOMPARE(parts.size(), 4);
        for (int i = 0; i < 4; ++i) type(names[i], parts[i]);
    }
    // Opens the editor of a grid cell with a double click and types over its text; Enter ends the
    // edit when `enter`, else the edit stays open until the focus moves on.
    static void typeIntoCell(QTableWidget* grid, int row, int column, const QString& text, bool enter) {
        auto* item = grid->item(row, column);
        QVERIFY(item);
        const QPoint at = grid->visualItemRect(item).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QLineEdit* editor = nullptr;
        for (auto* e : grid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        QVERIFY(editor);
        typeInto(editor, text);
        if (enter) QTest::keyClick(editor, Qt::Key_Return);
    }
    void tick(const char* box, bool on) {
        auto* b = find<QCheckBox>(box);
        if (b->isChecked() != on) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        QCOMPARE(b->isChecked(), on);
    }
    void choose(const char* combo, const QString& entry) {
        auto* box = find<QComboBox>(combo);
        const int index = box->findText(entry);
        QVERIFY2(index >= 0, qPrintable(entry));
        box->setFocus();
        box->setCurrentIndex(index);
    }
    // Ticks or unticks a tree row as a user does: select it, then Space.
    static void toggle(QTreeWidget* tree, QTreeWidgetItem* item) {
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        QCOMPARE(tree->currentItem(), item);
        QTest::keyClick(tree, Qt::Key_Space);
    }
    void clickRow(int row) {
        const QModelIndex item = cell(row, 2);
        QVERIFY(item.isValid());
        grid()->scrollTo(item);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(item).center());
    }
    void doubleClickRow(int row) {
        const QModelIndex item = cell(row, 2);
        QVERIFY(item.isValid());
        grid()->scrollTo(item);
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(item).center());
    }

    // Opens the context menu at `at` (viewport coordinates) of `view`, as a right click does, and
    // clicks its entry `action` once the menu shows.
    static void chooseFromContextMenu(QAbstractScrollArea* view, const QPoint& at, const char* action) {
        std::function<void()> clickEntry;
        clickEntry = [action, &clickEntry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                QTimer::singleShot(10, clickEntry);
                return;
            }
            auto* entry = menu->findChild<QAction*>(action);
            if (!entry) {
                menu->close();
                QFAIL(action);
            }
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        };
        QTimer::singleShot(0, clickEntry);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
    }

    // Runs steps against the modal dialog of type D once it is shown.
    template <typename D>
    void whenShown(std::function<void(D*)> steps) {
        QTimer::singleShot(0, window.get(), [this, steps] {
            auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!dialog) {
                whenShown<D>(steps);
                return;
            }
            steps(dialog);
            if (QTest::currentTestFailed() && dialog->isVisible()) dialog->reject();  // never hang on a failure
        });
    }

    // A wired run: Start Scan, then the worker ends it with FResult `result` and SlaveList `found`.
    void startRun() {
        click("Btn_StartScan");
        QVERIFY(engine->running);
    }
    void endRun(int result, std::vector<scan::TSlave_MBus> found = {}) {
        engine->slaveList = std::move(found);
        engine->fresult = result;
        engine->running = false;
        QTRY_VERIFY_WITH_TIMEOUT(window->currentStyle() != 2 && window->currentStyle() != 4, 3000);
    }
    void wiredScanFinding(std::vector<scan::TSlave_MBus> found) {
        startRun();
        endRun(1, std::move(found));
        QCOMPARE(window->currentStyle(), 3);
    }
};

// Meters decoded from the public wired frames of the test corpus.
inline std::vector<scan::TSlave_MBus> decodedMeters(const std::vector<std::string>& frames) {
    std::vector<scan::TSlave_MBus> meters;
    scan::WiredTelegramDecoder decoder;
    for (const auto& name : frames) {
        const auto result = decoder.decode(scan::test::corpusFrame("wired", name), meters);
        if (!result) qFatal("frame %s does not decode", name.c_str());
    }
    return meters;
}

// A wireless meter as the listener reports it: Kamstrup-like addresses, the records of the
// tecson frame and an idle filler when readable, none (and the reason "no key") when encrypted.
inline scan::TSlave_wMBus wirelessMeter(std::uint32_t address, bool encrypted) {
    scan::TSlave_wMBus m;
    m.Message_Type = 0x44;
    m.LLA_Manufacturer = 0x2C2D;
    m.LLA_Manu_str = "KAM";
    m.LLA_Address = address;
    m.LLA_Version = 0x1B;
    m.LLA_DeviceType = 0x16;
    m.ALA_Manufacturer = 0x2C2D;
    m.ALA_Manu_str = "KAM";
    m.ALA_Address = address;
    m.ALA_Version = 0x1B;
    m.ALA_DeviceType = 0x16;
    m.RSSI = -82;
    m.DateTime = std::chrono::system_clock::time_point(std::chrono::seconds(1710419696));  // 2024-03-14 12:34:56 UTC
    m.Cripted = encrypted;
    if (encrypted) m.Cripted_Reason = scan::WirelessUnreadable::NoKey;
    if (!encrypted) {
        m.List_Var = decodedMeters({"tecson"}).front().List_Var;
        scan::TVariable_MBus filler;
        filler.Real_Wireless_Var = false;
        filler.DIF = "$2F";
        m.List_Var.push_back(filler);
    }
    return m;
}

// Starts reception and lets the listener report a readable meter (index 0) and an encrypted one
// (index 1) from its own thread; returns once the grid shows both.
inline void receiveTwoWirelessMeters(ScanWindowDriver& d) {
    d.open();
    d.choose("CB_ScanMethod", "M-Bus Wireless");
    d.startRun();
    const auto proc = d.engine->wirelessStarts.back().Proc_Wireless;
    std::thread listener([&] {
        proc(0, wirelessMeter(0x12345678, false));
        proc(1, wirelessMeter(0x87654321, true));
    });
    listener.join();
    QTRY_COMPARE(d.gridRows(), 2);
    QTRY_VERIFY(d.cellText(1, 0) == "2");
}

}  // namespace cardenor::test
