// Every dialog with the keyboard alone: Tab visits the fields in the order the user reads them,
// Enter presses the default button (OK), Escape closes like Cancel and saves nothing.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/TFCardenoreFirmWare.h"
#include "base/AppState.h"
#include "network/TFMeter_Bus.h"
#include "params/TFParGen.h"
#include "scanui/TFInsertKeyWireless.h"
#include "scanui/TFModbusStartAdd_SD.h"
#include "scanui/TFScanModbusStart.h"
#include "support/KeyboardOrder.h"
#include "support/MessageBoxRecorder.h"
#include "support/UiTest.h"
#include "update/TFBootSer.h"
#include "update/TFBootTCP.h"

using namespace cardenor;
using namespace cardenor::ui;
using test::names;
using test::tabOrder;
using test::visualOrder;
namespace fs = std::filesystem;

class KeyboardTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<test::MessageBoxRecorder> m_boxes;

    fs::path dir() const { return fs::path(m_dir.path().toStdString()); }

    void show(QWidget& window) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    // Tab from the first field visits every field once, in reading order, and comes back.
    void checkTabOrder(QWidget& window) {
        const QList<QWidget*> expected = visualOrder(&window);
        QVERIFY2(expected.size() >= 2, qPrintable(window.objectName() + ": fewer than two fields"));
        const QList<QWidget*> actual = tabOrder(&window, expected.front());
        QCOMPARE(names(actual).join(", "), names(expected).join(", "));
    }

    // Escape closes the dialog as Cancel does.
    void checkEscape(QDialog& dialog) {
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // Enter in the first field (a line edit where there is one) presses OK and closes the dialog.
    void checkEnterIsOk(QDialog& dialog) {
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QWidget* field = visualOrder(&dialog).front();
        for (QWidget* w : visualOrder(&dialog)) {
            if (qobject_cast<QLineEdit*>(w)) {
                field = w;
                break;
            }
        }
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY2(m_boxes->boxes.empty(), qPrintable(m_boxes->texts().join("; ")));
    }

    // The dialog's OK is its default button: Enter in a field presses it.
    static QPushButton* defaultButton(QDialog& dialog) {
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->isDefault()) return button;
        return nullptr;
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_state = std::make_unique<AppState>(7);
        m_state->Project_Dir = dir();
        m_state->File_ParGen = dir() / "ParGen.xml";
        m_state->File_MBus = dir() / "M_Bus.xml";
        m_boxes = std::make_unique<test::MessageBoxRecorder>();
    }
    void cleanup() {
        m_boxes.reset();
        m_state.reset();
    }

    void insertKeyWireless() {
        TFInsertKeyWireless dialog(*m_state);
        dialog.prepare();
        show(dialog);
        checkTabOrder(dialog);
        checkEscape(dialog);

        dialog.prepare();
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* edit = dialog.findChild<QLineEdit*>();
        QVERIFY(edit);
        QCOMPARE(QApplication::focusWidget(), edit);  // the key can be typed at once
        QTest::keyClicks(edit, "000102030405060708090a0b0c0d0e0f");
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.keyText(), QString("000102030405060708090A0B0C0D0E0F"));
    }

    void scanModbusStart() {
        TFScanModbusStart dialog(*m_state);
        show(dialog);
        checkTabOrder(dialog);
        checkEscape(dialog);

        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* edit = dialog.findChild<QLineEdit*>();
        QVERIFY(edit);
        QCOMPARE(QApplication::focusWidget(), edit);
        edit->selectAll();
        QTest::keyClicks(edit, "120");
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.StartModAdd(), 120);
    }

    void modbusStartAdd() {
        TFModbusStartAdd_SD dialog(*m_state);
        dialog.fill({"Meter 1", "Meter 2"});
        show(dialog);
        checkTabOrder(dialog);
        checkEscape(dialog);

        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(defaultButton(dialog));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void parGen() {
        TFParGen dialog(*m_state);
        show(dialog);
        checkTabOrder(dialog);
        checkEscape(dialog);
        QVERIFY2(!fs::exists(m_state->File_ParGen), "Escape saved the parameters");
        checkEnterIsOk(dialog);
        QVERIFY2(fs::exists(m_state->File_ParGen), "Enter did not save the parameters");
    }

    void meterBus() {
        TFMeter_Bus window(*m_state);
        show(window);
        checkTabOrder(window);
        checkEscape(window);
        QVERIFY2(!fs::exists(m_state->File_MBus), "Escape saved the network");
        checkEnterIsOk(window);
        QVERIFY2(fs::exists(m_state->File_MBus), "Enter did not save the network");
    }

    void bootTcp() {
        TFBootTCP dialog(*m_state);
        show(dialog);
        checkTabOrder(dialog);
        checkEscape(dialog);
    }

    void bootSer() {
        TFBootSer dialog(*m_state);
        show(dialog);
        checkTabOrder(dialog);
        checkEscape(dialog);
    }

    void mainWindow() {
        TFCardenoreFirmWare window(7, dir());
        show(window);
        checkTabOrder(window);
    }
};

CARDENOR_UI_TEST(KeyboardTest);
#include "KeyboardTest.moc"
