// The Scan & Decode window driven as a user drives it: options, layout per model and scan
// method, the styles of a run, the input checks, the wired progress list and result tree.
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <thread>

#include "params/ParGenDocument.h"
#include "scanui/ScanWindowDriver.h"
#include "support/KeyboardOrder.h"
#include "support/UiTest.h"

using namespace cardenor;
using cardenor::test::ScanWindowDriver;

namespace {

// The option controls the user sees, in reading order (top to bottom, left to right).
QStringList visibleOptions(const ScanWindowDriver& d) {
    auto* panel = d.find<QWidget>("P_Options");
    std::vector<QWidget*> shown;
    // Only widgets directly under P_Options are collected, so any control nested in a sub-panel
    // would not appear in the list.
    for (auto* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QString name = w->objectName();
        // A control is any CB_ checkbox or combo, any E_ edit, or one of the two section labels;
        // other direct children such as plain labels are ignored.
        const bool control =
            name.startsWith("CB_") || name.startsWith("E_") || name == "L_MBus_ParGen" || name == "L_Option_Scan";
        // Hidden controls are dropped, so the result changes with the model and scan method the
        // window is laid out for.
        if (control && w->isVisible()) shown.push_back(w);
    }
    // Reading order is row first, then column: two widgets with the same y, such as E_IP1 to E_IP4
    // on one line, are ordered by x.
    std::sort(shown.begin(), shown.end(),
              [](QWidget* a, QWidget* b) { return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x(); });
    QStringList names;
    for (auto* w : shown) names << w->objectName();
    return names;
}

// Expected reading order of the wired layout without CB_ScanMethod, which the tests prepend only
// for a model that shows the scan method; it has no E_Port, unlike the wireless rows.
const QStringList kWiredRows = {"CB_ScanBy",
                                "CB_HardwareType",
                                "E_IP1",
                                "E_IP2",
                                "E_IP3",
                                "E_IP4",
                                "L_MBus_ParGen",
                                "CB_MBus_Baud",
                                "CB_MBus_Parity",
                                "L_Option_Scan",
                                "CB_Opt_App_Reset",
                                "E_Opt_App_Reset_Byte",
                                "CB_Opt_SND_NKE",
                                "E_Opt_Cut_After",
                                "CB_Opt_Use_Fix_C_Field",
                                "CB_Opt_Use_Fix_C_Field_Value",
                                "CB_Opt_Check_BCD_to_Int",
                                "CB_Opt_Enable_Remote_Scan"};
// Expected wireless order: it begins with CB_ScanMethod itself, adds E_Port, replaces baud and
// parity with mode and radio channel, and keeps only the BCD and remote scan options.
const QStringList kWirelessRows = {"CB_ScanMethod",
                                   "CB_HardwareType",
                                   "E_IP1",
                                   "E_IP2",
                                   "E_IP3",
                                   "E_IP4",
                                   "E_Port",
                                   "L_MBus_ParGen",
                                   "CB_wMBus_Mode",
                                   "CB_wMBus_Radio_Channel",
                                   "L_Option_Scan",
                                   "CB_Opt_Check_BCD_to_Int",
                                   "CB_Opt_Enable_Remote_Scan"};

}  // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after every one, so each
// test starts from a fresh driver and a newly made window.
class ScanWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScanWindowDriver> d;

    // The tests rely on this order: top-level row 0 is the tecson meter and row 1 has primary
    // address 1.
    std::vector<scan::TSlave_MBus> threeMeters() const {
        return test::decodedMeters({"tecson", "abb_delta", "kamstrup_382_005"});
    }
    // Communication parameters with the wired M-Bus port present: the converter reads the wired meters.
    static ParGenFields wiredPortOn() {
        // Only Sel_Dev_MBus_Present is set; the other fields keep their default values.
        ParGenFields parameters;
        parameters.Sel_Dev_MBus_Present = 1;
        return parameters;
    }
    // Binary mode writes the text byte for byte and replaces any existing file; the tests use it
    // to place a project file before the window reads it.
    void writeFile(const std::filesystem::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

private slots:
    void init() {
        // Every test starts from a window made with 7, the value the save tests also pass to
        // saveParGen and Scan_Device_Code.
        d = std::make_unique<ScanWindowDriver>("window");
        d->make(7);
    }
    // Resetting the pointer destroys the driver and its window, so no state carries over into the
    // next test.
    void cleanup() { d.reset(); }

    void captionsDefaultsAndShowing() {
        // Showing the window is what fills the captions and defaults checked below.
        d->open();
        QCOMPARE(d->window->windowTitle(), QStringLiteral("Scan & Decode"));
        QCOMPARE(d->find<QLabel>("L_Title")->text(), QStringLiteral("SCAN & DECODE"));
        QCOMPARE(d->find<QLabel>("L_SubTitle")->text(), QStringLiteral("Scan & Decode M-Bus Network"));
        QCOMPARE(d->find<QLabel>("L_ScanMethod")->text(), QStringLiteral("Scan Method"));
        QCOMPARE(d->find<QLabel>("L_Option_Scan")->text(), QStringLiteral("Option for Scan "));
        QCOMPARE(d->find<QCheckBox>("CB_Opt_Enable_Remote_Scan")->text(),
                 QStringLiteral("Enable Remote Scan (Enlarge TimeOut)"));
        QCOMPARE(d->find<QPushButton>("Btn_SaveConfManual")->text(), QStringLiteral("Save Node Add. Conf."));
        QCOMPARE(d->find<QToolButton>("Btn_COM_List")->toolTip(), QStringLiteral("Update COM Ports List"));
        // The lists filled from the message table start on their first entry.
        for (const auto& [combo, first] :
             {std::pair{"CB_ScanMethod", "M-Bus Wired"}, std::pair{"CB_ScanBy", "Primary Address"},
              std::pair{"CB_HardwareType", "Ethernet"}})
            QCOMPARE(d->find<QComboBox>(combo)->currentText(), QString::fromLatin1(first));
        // The second scan method is the one that switches the window to the wireless layout in
        // later tests.
        QCOMPARE(d->find<QComboBox>("CB_ScanMethod")->itemText(1), QStringLiteral("M-Bus Wireless"));
        // The hardware choice is locked; every start checked below carries
        // HardwareChoice::Ethernet.
        QVERIFY(!d->find<QComboBox>("CB_HardwareType")->isEnabled());
        QCOMPARE(d->find<QComboBox>("CB_MBus_Baud")->currentText(), QStringLiteral("2400"));
        // The baud list has eight entries and starts at 2400, which is also the Baud value a start
        // carries when left alone.
        QCOMPARE(d->find<QComboBox>("CB_MBus_Baud")->count(), 8);
        QCOMPARE(d->find<QComboBox>("CB_MBus_Parity")->currentText(), QStringLiteral("EVEN"));
        // Only the channel text is checked here; the start test shows what a chosen channel text
        // becomes.
        QCOMPARE(d->find<QComboBox>("CB_wMBus_Radio_Channel")->itemText(6), QStringLiteral("0 @ 19200 bps"));
        QCOMPARE(d->find<QLineEdit>("E_Opt_Cut_After")->text(), QStringLiteral("3"));
        QCOMPARE(d->find<QLineEdit>("E_Port")->text(), QStringLiteral("502"));
        // An empty reset byte is allowed, and a start with it empty carries -1.
        QCOMPARE(d->find<QLineEdit>("E_Opt_App_Reset_Byte")->text(), QString());
        const char* ip[] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
        const char* defaults[] = {"192", "168", "2", "205"};
        for (int i = 0; i < 4; ++i) QCOMPARE(d->find<QLineEdit>(ip[i])->text(), QString::fromLatin1(defaults[i]));
        // T_InScan ticks every 1000 ms but stays stopped until a run starts, when
        // stylesFollowTheRun sees it active.
        auto* timer = d->window->findChild<QTimer*>("T_InScan");
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 1000);
        QVERIFY(!timer->isActive());
        // The grid starts with the given widths, or wider where a header needs more.
        const int widths[] = {40, 65, 90, 120, 90, 85, 110, 120, 90, 85, 110, 50, 70, 70, 70};
        // Each of the 15 columns must be at least its listed width; a header may widen it.
        QCOMPARE(d->grid()->model()->columnCount(), 15);
        for (int c = 0; c < 15; ++c) {
            QVERIFY(d->grid()->columnWidth(c) >= widths[c]);
            // headerWhole checks that a header's text is not cut off, and QVERIFY2 prints that
            // header's text when it fails.
            QVERIFY2(d->headerWhole(c), qPrintable(d->headerText(c)));
        }
        QCOMPARE(d->headerText(0), QStringLiteral("N"));
        QCOMPARE(d->headerText(12), QStringLiteral("Encrypted"));
        // The engine logs each call by name, and showing the window makes exactly one "open" call.
        QCOMPARE(d->engine->count("open"), 1);  // showing signals the worker's run event
    }

    void showingTakesTheConverterAddressFromTheProject() {
        // IP_3 is missing: its part stays as it was.
        writeFile(d->state->File_ParGen, "<ParGen><IP_1>10</IP_1><IP_2>1</IP_2><IP_4>77</IP_4></ParGen>");
        d->open();
        QCOMPARE(d->find<QLineEdit>("E_IP1")->text(), QStringLiteral("10"));
        QCOMPARE(d->find<QLineEdit>("E_IP2")->text(), QStringLiteral("1"));
        QCOMPARE(d->find<QLineEdit>("E_IP3")->text(), QStringLiteral("2"));
        QCOMPARE(d->find<QLineEdit>("E_IP4")->text(), QStringLiteral("77"));
        d->startRun();
        QCOMPARE(d->engine->wiredStarts.back().IP_COM, std::string("10.1.2.77"));
    }

    void layoutPerModelAndScanMethod() {
        d->open();
        // With model 7 the window is 571 pixels high for both scan methods, since switching the
        // method leaves the height unchanged.
        QCOMPARE(d->window->height(), 571);
        QCOMPARE(visibleOptions(*d), QStringList{"CB_ScanMethod"} + kWiredRows);
        d->choose("CB_ScanMethod", "M-Bus Wireless");
        QCOMPARE(visibleOptions(*d), kWirelessRows);
        QCOMPARE(d->window->height(), 571);
        d->choose("CB_ScanMethod", "M-Bus Wired");
        QCOMPARE(visibleOptions(*d), QStringList{"CB_ScanMethod"} + kWiredRows);
        // The COM port list is hidden in the wired layout, including after switching back from
        // wireless.
        QVERIFY(!d->shown("CB_ComPort"));

        // A wired-only model: no scan method, a shorter window.
        d->make(2);
        // Model 2 gives Form_Type 0, the form without a scan method; it is 48 pixels shorter, at
        // 523.
        QCOMPARE(d->window->Form_Type, 0);
        d->open();
        QCOMPARE(d->window->height(), 523);
        QCOMPARE(visibleOptions(*d), kWiredRows);
        QVERIFY(!d->shown("L_ScanMethod"));
    }

    void invalidAddressSaysWhichPartAndStartsNothing_data() {
        // Each row gives the address as typed and the part the message must name: its number
        // counted from 1 and its text in quotes, even when that text is empty.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("said");
        QTest::newRow("above 255") << "192.300.2.205"
                                   << "part 2 (\"300\")";
        QTest::newRow("empty") << "192.168..205"
                               << "part 3 (\"\")";
        QTest::newRow("letters") << "ab.168.2.205"
                                 << "part 1 (\"ab\")";
        QTest::newRow("negative") << "192.168.2.-5"
                                  << "part 4 (\"-5\")";
    }
    void invalidAddressSaysWhichPartAndStartsNothing() {
        QFETCH(QString, address);
        QFETCH(QString, said);
        d->open();
        // The whole dotted address is typed into the four fields; only the part named in the
        // message is out of range.
        d->typeAddress(address);
        // The log size is taken before the click, so any engine call caused by the refused start
        // would make it grow.
        const auto calls = d->engine->log.size();
        d->click("Btn_StartScan");
        QCOMPARE(d->boxes->texts(), QStringList{QStringLiteral("The converter's IP address is not valid: ") + said +
                                                QStringLiteral(" must be a number from 0 to 255.")});
        QCOMPARE(d->engine->log.size(), calls);
        // Style 1 is the idle style shown before any run; a refused start stays on it.
        QCOMPARE(d->window->currentStyle(), 1);
    }

    void windowGrowsAndTheListsTakeTheSpace() {
        d->open();
        d->startRun();
        const int listHeight = d->find<QWidget>("LB_AvailableDevice")->height();
        // The window is 200 pixels wider and grows from 571 to 900, so 329 extra pixels are
        // available.
        d->window->resize(d->window->width() + 200, 900);
        // Layout is applied through the event loop, so the sizes are polled with QTRY until they
        // settle.
        QTRY_COMPARE(d->window->height(), 900);
        // The list must gain more than 250 of the 329 added pixels, meaning the lists take most of
        // the extra height.
        QTRY_VERIFY(d->find<QWidget>("LB_AvailableDevice")->height() > listHeight + 250);
        // Ending the run leaves the window out of its running state before cleanup.
        d->endRun(1);
    }

    // The list follows the newest line only while the user is at its bottom; the bar counts the
    // addresses done, the time line shows the time elapsed and the time left.
    void progressKeepsTheUsersPlaceAndShowsTheTimeLeft() {
        d->open();
        d->startRun();
        auto* list = d->find<QListWidget>("LB_AvailableDevice");
        // Each call reports one address: the 2 marks a per-address line, the 0 means not found and
        // the 1 is the primary-scan flag, paired as in the worker-thread test below.
        auto progressTo = [&](int from, int to) {
            for (int a = from; a <= to; ++a) d->window->wiredProgress(2, a, 0, 1);
            // Lines arrive through the event loop; addresses start at 0, so reporting up to
            // address `to` gives `to` + 1 lines.
            QTRY_COMPARE(list->count(), to + 1);
        };
        progressTo(0, 99);
        auto* bar = list->verticalScrollBar();
        // After 100 lines the list has followed the newest one, so the scroll bar is at its
        // maximum.
        QCOMPARE(bar->value(), bar->maximum());
        bar->setValue(10);  // the user scrolls up to read
        progressTo(100, 149);
        // With the user scrolled away from the bottom, 50 new lines leave the position at 10
        // instead of jumping down.
        QCOMPARE(bar->value(), 10);
        bar->setValue(bar->maximum());
        progressTo(150, 159);
        // Returning to the bottom makes the list follow new lines again.
        QCOMPARE(bar->value(), bar->maximum());
        auto* progress = d->find<QProgressBar>("PB_Scan");
        // Addresses 0 to 159 are done, so 160 of 251 addresses in total (0 to 250); the bar text
        // shows both numbers.
        QCOMPARE(progress->value(), 160);
        QCOMPARE(progress->maximum(), 251);
        QCOMPARE(progress->text(), QStringLiteral("160 of 251 addresses"));
        // Only the shape of the time text is checked, because the elapsed time depends on how fast
        // the test runs.
        QVERIFY2(d->find<QLabel>("L_ScanTime")->text().startsWith(QStringLiteral("Elapsed 0:")),
                 qPrintable(d->find<QLabel>("L_ScanTime")->text()));
        QVERIFY(d->find<QLabel>("L_ScanTime")->text().endsWith(QStringLiteral(" left")));
        d->click("Btn_StopScan");
        d->endRun(1, threeMeters());
        // The end text names the last address reported, 159, against the highest address, 250, and
        // the number of meters passed to endRun.
        QCOMPARE(d->find<QLabel>("L_ScanEnd")->text(),
                 QStringLiteral("Scan stopped at address 159 of 250: 3 meters found"));
    }

    void stylesFollowTheRun() {
        d->open();
        // Lists which of the six run buttons are currently shown, in a fixed order, so each style
        // can be compared as one list.
        const auto buttons = [this] {
            QStringList on;
            for (const char* b : {"Btn_StartScan", "Btn_StopScan", "Btn_AbortScan", "Btn_NewScan", "Btn_SaveConf",
                                  "Btn_SaveConfManual"})
                if (d->shown(b)) on << b;
            return on;
        };
        QCOMPARE(buttons(), QStringList{"Btn_StartScan"});
        // Before a run, neither the progress list, the wired result tree nor the wireless grid is
        // shown.
        QVERIFY(!d->shown("LB_AvailableDevice") && !d->shown("VST") && !d->shown("ASG_Wireless"));

        d->startRun();
        // A wired run uses style 2; a wireless run uses style 4 below.
        QCOMPARE(d->window->currentStyle(), 2);
        QCOMPARE(buttons(), (QStringList{"Btn_StopScan", "Btn_AbortScan"}));
        QVERIFY(d->shown("LB_AvailableDevice") && d->shown("L_AvailableDevice") && d->shown("L_ScanProgress"));
        QCOMPARE(d->find<QLabel>("L_ScanProgress")->text(), QStringLiteral("Scan in Progress..."));
        QVERIFY(!d->find<QWidget>("CB_Opt_SND_NKE")->isEnabled());  // options are locked during a run
        QVERIFY(d->window->findChild<QTimer*>("T_InScan")->isActive());
        d->click("Btn_StopScan");
        d->click("Btn_AbortScan");
        // Each click reaches the engine exactly once, under its own name.
        QCOMPARE(d->engine->count("stop"), 1);
        QCOMPARE(d->engine->count("abort"), 1);

        // End code 1 with three meters moves to style 3, the wired results; the count label shows
        // the size of the meter list passed in.
        d->endRun(1, threeMeters());
        QCOMPARE(d->window->currentStyle(), 3);
        QCOMPARE(buttons(), (QStringList{"Btn_NewScan", "Btn_SaveConf", "Btn_SaveConfManual"}));
        QCOMPARE(d->find<QLabel>("L_ScanProgress")->text(), QStringLiteral("Number of Slaves"));
        QCOMPARE(d->find<QLabel>("L_Num_Slave")->text(), QStringLiteral("3"));
        QVERIFY(d->shown("VST") && !d->shown("LB_AvailableDevice"));
        QVERIFY(d->find<QWidget>("CB_Opt_SND_NKE")->isEnabled());

        // The scan was stopped and aborted: the window says so where the results are.
        QVERIFY(d->shown("L_ScanEnd"));
        // The text says aborted because Abort was clicked, and "before the first address" because
        // no address progress was reported in this run.
        QCOMPARE(d->find<QLabel>("L_ScanEnd")->text(),
                 QStringLiteral("Scan aborted before the first address: 3 meters found"));

        // New Scan asks before it discards results that were not saved; No keeps them.
        const int cleared = d->engine->count("clearSlaves");
        // No answer is queued for this first question, so the window stays on style 3 and
        // clearSlaves is not called.
        d->click("Btn_NewScan");
        QCOMPARE(d->boxes->texts(),
                 QStringList{"The meters found have not been saved. Start a new scan and discard them?"});
        QCOMPARE(d->window->currentStyle(), 3);
        QCOMPARE(d->engine->count("clearSlaves"), cleared);
        // With Yes queued, New Scan returns to style 1, hides the end text and calls clearSlaves
        // once.
        d->boxes->answers = {ui::MsgAnswer::Yes};
        d->click("Btn_NewScan");
        QCOMPARE(d->window->currentStyle(), 1);
        QVERIFY(!d->shown("L_ScanEnd"));
        d->boxes->clear();
        QCOMPARE(d->engine->count("clearSlaves"), cleared + 1);
        QCOMPARE(buttons(), QStringList{"Btn_StartScan"});

        d->choose("CB_ScanMethod", "M-Bus Wireless");
        d->startRun();
        // A wireless run uses style 4, showing the wireless grid and tree in place of VST, with
        // the splitter's first pane at 200 pixels.
        QCOMPARE(d->window->currentStyle(), 4);
        QCOMPARE(buttons(), (QStringList{"Btn_StopScan", "Btn_AbortScan"}));
        QVERIFY(d->shown("ASG_Wireless") && d->shown("VST_Wireless") && !d->shown("VST"));
        QCOMPARE(d->find<QSplitter>("Splitter_Wireless")->sizes().front(), 200);
        // One wireless meter is reported before the run ends normally; end code 1 then moves to
        // style 5.
        d->window->wirelessProgress(0, test::wirelessMeter(0x12345678, false));
        d->endRun(1);
        QCOMPARE(d->window->currentStyle(), 5);
        QCOMPARE(buttons(), (QStringList{"Btn_NewScan", "Btn_SaveConf", "Btn_SaveConfManual"}));
        QVERIFY(d->shown("ASG_Wireless") && d->shown("VST_Wireless"));
        // No message box appears at any point of the wireless run.
        QVERIFY(d->boxes->boxes.empty());
    }

    void analyzerNotFoundReturnsToIdle() {
        d->open();
        d->startRun();
        // End code 2 is the not-found outcome: an Error box is shown and the window returns to
        // idle so a new start is possible.
        d->endRun(2);
        QCOMPARE(d->boxes->texts(), QStringList{"Error! Device Analyzer not found"});
        QCOMPARE(d->boxes->boxes.front().kind, ui::MsgKind::Error);
        QCOMPARE(d->window->currentStyle(), 1);
        QVERIFY(d->shown("Btn_StartScan"));
    }

    void inputErrorsChangeNothing_data() {
        // The wireless flag decides the layout, since the reset byte field belongs to the wired
        // layout and the port field to the wireless one.
        QTest::addColumn<bool>("wireless");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The reset byte must be a decimal number from 0 to 255 or empty; "1A" fails as well as
        // the out-of-range values.
        const QString reset = "Send Reset Application Byte must be between 0 and 255 or empty";
        const QString port = "Port must be between 0 and 65535";
        QTest::newRow("reset byte 256") << false << "E_Opt_App_Reset_Byte"
                                        << "256" << reset;
        QTest::newRow("reset byte -1") << false << "E_Opt_App_Reset_Byte"
                                       << "-1" << reset;
        QTest::newRow("reset byte text") << false << "E_Opt_App_Reset_Byte"
                                         << "1A" << reset;
        QTest::newRow("port 70000") << true << "E_Port"
                                    << "70000" << port;
        QTest::newRow("port abc") << true << "E_Port"
                                  << "abc" << port;
        QTest::newRow("port -1") << true << "E_Port"
                                 << "-1" << port;
    }
    void inputErrorsChangeNothing() {
        QFETCH(bool, wireless);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        d->open();
        // A first run left results behind; the refused start keeps them.
        d->wiredScanFinding(threeMeters());
        d->boxes->answers = {ui::MsgAnswer::Yes};
        d->click("Btn_NewScan");
        d->boxes->clear();
        if (wireless)
            d->choose("CB_ScanMethod", "M-Bus Wireless");
        else
            d->tick("CB_Opt_App_Reset", true);
        d->type(qPrintable(field), text);
        const auto calls = d->engine->log.size();
        d->click("Btn_StartScan");
        QCOMPARE(d->boxes->texts(), QStringList{message});
        QCOMPARE(d->boxes->boxes.front().kind, ui::MsgKind::Error);
        // The error keeps the window idle; because the check runs before anything is emptied or
        // started, the log size is unchanged.
        QCOMPARE(d->engine->log.size(), calls);  // nothing emptied, nothing started
        QCOMPARE(d->window->currentStyle(), 1);
    }

    void anotherRunInProgressRefusesTheStart() {
        d->open();
        // The engine fake reports that it is busy, so the window refuses before calling any start.
        d->engine->running = true;  // the worker is still busy with a run
        d->click("Btn_StartScan");
        QCOMPARE(d->boxes->texts(), QStringList{"Another Scan Operation in Progress. Try again when finish"});
        QVERIFY(d->engine->wiredStarts.empty());
        QCOMPARE(d->window->currentStyle(), 1);
        // A start the worker refuses gets the same answer.
        d->boxes->clear();
        d->engine->running = false;
        // Here the window does try to start, but the engine returns a refusal, which is reported
        // with the same text and leaves style 1.
        d->engine->acceptStart = false;
        d->click("Btn_StartScan");
        QCOMPARE(d->boxes->texts(), QStringList{"Another Scan Operation in Progress. Try again when finish"});
        QCOMPARE(d->window->currentStyle(), 1);
    }

    void wiredStartPassesEveryOption() {
        d->open();
        d->choose("CB_ScanBy", "Secondary Address");
        d->choose("CB_MBus_Baud", "9600");
        d->choose("CB_MBus_Parity", "ODD");
        d->tick("CB_Opt_App_Reset", true);
        d->type("E_Opt_App_Reset_Byte", "255");
        d->tick("CB_Opt_SND_NKE", true);
        d->type("E_Opt_Cut_After", "5");
        d->tick("CB_Opt_Use_Fix_C_Field", true);
        d->choose("CB_Opt_Use_Fix_C_Field_Value", "0x7X");
        d->tick("CB_Opt_Enable_Remote_Scan", true);
        d->startRun();
        // The order matters: a start empties the previous results, then starts the wired scan.
        QCOMPARE(d->engine->log, (std::vector<std::string>{"open", "clearSlaves", "startWired"}));
        const auto& r = d->engine->wiredStarts.back();
        QCOMPARE(r.ScanT, scanui::ScanByChoice::SecondaryAddress);
        QCOMPARE(r.SelHard, scanui::HardwareChoice::Ethernet);
        // The address is taken from the four default parts, since none was typed.
        QCOMPARE(r.IP_COM, std::string("192.168.2.205"));
        QCOMPARE(r.Baud, 9600);
        // ODD is passed as Par 2; the default EVEN is passed as 1 in the next test.
        QCOMPARE(r.Par, 2);
        QVERIFY(r.AppReset && r.SNDNKE && r.FixCField && r.RemoteTimeout);
        QCOMPARE(r.AppResetByte, 255);
        QCOMPARE(r.CutAfter, 5);
        // The chosen fixed C-field entry "0x7X" is passed as the value 1.
        QCOMPARE(int(r.FixCFieldValue), 1);
        // The progress callback must be set; the thread tests call it to report lines.
        QVERIFY(r.Proc_Slave_List);
    }

    void wiredStartDefaultsForEmptyOrUnusedEntries() {
        d->open();
        // Ticked with an empty byte, or a byte without the tick: no reset byte. Cut After that is
        // not a number reads as 3.
        d->tick("CB_Opt_App_Reset", true);
        d->type("E_Opt_Cut_After", "many");
        d->startRun();
        // A ticked reset with an empty byte is passed as -1, with no byte to send.
        QCOMPARE(d->engine->wiredStarts.back().AppResetByte, -1);
        // "many" is not a number, so Cut After falls back to 3, the field's default.
        QCOMPARE(d->engine->wiredStarts.back().CutAfter, 3);
        QCOMPARE(d->engine->wiredStarts.back().ScanT, scanui::ScanByChoice::PrimaryAddress);
        QCOMPARE(d->engine->wiredStarts.back().Par, 1);
        QCOMPARE(d->engine->wiredStarts.back().Baud, 2400);
        d->endRun(1);
        // The run ended without meters, so New Scan has nothing unsaved to ask about and goes
        // straight back to idle.
        d->click("Btn_NewScan");
        d->tick("CB_Opt_App_Reset", false);
        // 999 is out of range, but with the reset unticked the byte is not checked, so no error
        // box appears and -1 is passed.
        d->type("E_Opt_App_Reset_Byte", "999");
        d->startRun();
        QCOMPARE(d->engine->wiredStarts.back().AppResetByte, -1);
        QVERIFY(!d->engine->wiredStarts.back().AppReset);
        QVERIFY(d->boxes->boxes.empty());
    }

    void wirelessStartPassesModeChannelAndPort_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("code");
        // Each row pairs a mode letter with the integer code the wireless start must carry for it.
        QTest::newRow("S") << "S" << 1;
        QTest::newRow("T") << "T" << 5;
        QTest::newRow("N1") << "N1" << 15;
        QTest::newRow("N2") << "N2" << 17;
        QTest::newRow("C") << "C" << 11;
    }
    void wirelessStartPassesModeChannelAndPort() {
        QFETCH(QString, mode);
        QFETCH(int, code);
        d->open();
        d->choose("CB_ScanMethod", "M-Bus Wireless");
        d->choose("CB_wMBus_Mode", mode);
        d->choose("CB_wMBus_Radio_Channel", "2b @ 4800 bps");
        d->type("E_Port", "10001");
        d->tick("CB_Opt_Enable_Remote_Scan", true);
        d->startRun();
        // The wireless start empties the wireless results, not the wired ones, before it starts.
        QCOMPARE(d->engine->log, (std::vector<std::string>{"open", "clearWirelessSlaves", "startWireless"}));
        const auto& r = d->engine->wirelessStarts.back();
        QCOMPARE(r.wMBus_Mode, code);
        // The channel text "2b @ 4800 bps" reaches the start as 8.
        QCOMPARE(r.wMBus_Radio_Channel, 8);
        QCOMPARE(int(r.Port), 10001);
        QCOMPARE(r.IP_COM, std::string("192.168.2.205"));
        QCOMPARE(r.SelHard, scanui::HardwareChoice::Ethernet);
        QVERIFY(r.RemoteTimeout);
        // A start made from this window leaves FromDLL false and sets the wireless progress
        // callback.
        QVERIFY(!r.FromDLL);
        QVERIFY(r.Proc_Wireless);
    }

    void keyboardAlone_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("start");
        QTest::newRow("wired") << "M-Bus Wired"
                               << "startWired";
        QTest::newRow("wireless") << "M-Bus Wireless"
                                  << "startWireless";
    }
    // Tab visits the controls in the order they are laid out; Enter in an option starts the scan,
    // and a second Enter while it runs starts nothing.
    void keyboardAlone() {
        QFETCH(QString, method);
        QFETCH(QString, start);
        d->open();
        d->choose("CB_ScanMethod", method);
        // The expected order is the visual layout order; Tab is then walked from its first widget.
        const QList<QWidget*> expected = test::visualOrder(d->window.get());
        QVERIFY(expected.size() >= 10);
        const QList<QWidget*> actual = test::tabOrder(d->window.get(), expected.front());
        // The names are joined into one string so a failure prints both whole sequences.
        QCOMPARE(test::names(actual).join(", "), test::names(expected).join(", "));

        auto* address = d->find<QLineEdit>("E_IP4");
        address->setFocus();
        // Return in an address field starts the scan; the engine fake then reports running.
        QTest::keyClick(address, Qt::Key_Return);
        QVERIFY(d->engine->running);
        // A second Return while running must not start another scan, so the start count stays at
        // 1.
        QTest::keyClick(address, Qt::Key_Return);
        QCOMPARE(d->engine->count(start.toStdString()), 1);

        // With the results shown, Tab reaches them and the save buttons in their order as well.
        d->endRun(1, method == "M-Bus Wired" ? threeMeters() : std::vector<scan::TSlave_MBus>{});
        const QList<QWidget*> shown = test::visualOrder(d->window.get());
        QVERIFY(shown.contains(d->find<QWidget>("Btn_NewScan")));
        QCOMPARE(test::names(test::tabOrder(d->window.get(), shown.front())).join(", "), test::names(shown).join(", "));
    }

    void dotMovesThroughTheAddressParts() {
        d->open();
        auto* ip1 = d->find<QLineEdit>("E_IP1");
        // The dot is not kept: "10." leaves "10" and moves focus to the next part.
        ScanWindowDriver::typeInto(ip1, "10.");
        QCOMPARE(ip1->text(), QStringLiteral("10"));
        QCOMPARE(QApplication::focusWidget(), d->find<QWidget>("E_IP2"));
        // Focus selects the field's default text, so typing replaces it rather than appending to
        // it.
        QTest::keyClicks(d->find<QLineEdit>("E_IP2"), "0.");  // replaces the selected part
        QCOMPARE(QApplication::focusWidget(), d->find<QWidget>("E_IP3"));
        QTest::keyClicks(d->find<QLineEdit>("E_IP3"), "1.");
        QCOMPARE(QApplication::focusWidget(), d->find<QWidget>("E_IP4"));
        QTest::keyClicks(d->find<QLineEdit>("E_IP4"), "7.");
        // In the last part the dot is dropped and focus stays, because there is no next part.
        QCOMPARE(d->find<QLineEdit>("E_IP4")->text(), QStringLiteral("7"));
        QCOMPARE(QApplication::focusWidget(), d->find<QWidget>("E_IP4"));
        d->type("E_Opt_App_Reset_Byte", "2.5");
        // The reset byte field drops the dot as well, so "2.5" becomes "25".
        QCOMPARE(d->find<QLineEdit>("E_Opt_App_Reset_Byte")->text(), QStringLiteral("25"));
        d->startRun();
        QCOMPARE(d->engine->wiredStarts.back().IP_COM, std::string("10.0.1.7"));
    }

    void primaryScanFindingAddressFiveDrawsTheList() {
        d->open();
        d->startRun();
        const auto proc = d->engine->wiredStarts.back().Proc_Slave_List;
        // The worker reports from its own thread.
        std::thread worker([&] {
            proc(1, 0, 0, 1);
            for (int id = 0; id <= 250; ++id) proc(2, id, id == 5 ? 1 : 0, 1);
            proc(3, 0, 0, 1);
        });
        // After join every call has been made, but the lines appear only once the event loop runs,
        // hence QTRY.
        worker.join();
        auto* list = d->find<QListWidget>("LB_AvailableDevice");
        // In a primary scan only the 251 address lines are added; the start and finish calls add
        // no lines.
        QTRY_COMPARE(list->count(), 251);
        QCOMPARE(list->item(0)->text(), QStringLiteral("ID = 0\t[NOT FOUND]"));
        QCOMPARE(list->item(5)->text(), QStringLiteral("ID = 5\t"));
        QCOMPARE(list->item(250)->text(), QStringLiteral("ID = 250\t[NOT FOUND]"));
        // Scrolled to the last line.
        QVERIFY(list->viewport()->rect().intersects(list->visualItemRect(list->item(250))));

        list->scrollToItem(list->item(0), QAbstractItemView::PositionAtTop);
        // The first rows are scrolled into view and the viewport is grabbed as an image so the
        // text colours can be checked.
        const QImage image = list->viewport()->grab().toImage();
        // Counts the pixels in a rectangle for which the given colour test holds.
        const auto count = [&](const QRect& rect, auto match) {
            int n = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x) n += match(image.pixelColor(x, y)) ? 1 : 0;
            return n;
        };
        // These are loose bounds so that anti-aliased text still counts as clearly red or clearly
        // blue.
        const auto red = [](const QColor& c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
        const auto blue = [](const QColor& c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; };
        const QRect notFound = list->visualItemRect(list->item(0));
        const QRect found = list->visualItemRect(list->item(5));
        // "ID = 0" in the first 70 pixels, "[NOT FOUND]" after them, both red.
        QVERIFY(count(notFound.adjusted(0, 0, -(notFound.width() - 70), 0), red) > 0);
        QVERIFY(count(notFound.adjusted(70, 0, 0, 0), red) > 0);
        QCOMPARE(count(notFound, blue), 0);
        // The found line is drawn in blue only, with no red pixels.
        QVERIFY(count(found, blue) > 0);
        QCOMPARE(count(found, red), 0);
    }

    void secondaryScanLines() {
        d->open();
        d->choose("CB_ScanBy", "Secondary Address");
        d->startRun();
        const auto proc = d->engine->wiredStarts.back().Proc_Slave_List;
        std::thread worker([&] {
            // The last argument is 2 here, the secondary mode; the IDs are reported as numbers
            // with found set.
            proc(1, 0, 0, 2);
            proc(2, 0x78563412, 1, 2);
            proc(2, 0x00000042, 1, 2);
            proc(3, 0, 0, 2);
        });
        worker.join();
        auto* list = d->find<QListWidget>("LB_AvailableDevice");
        QTRY_COMPARE(list->count(), 4);
        QStringList lines;
        for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
        // In a secondary scan the start and finish calls add lines of their own, and each ID is
        // printed as eight hex digits, so 0x42 reads "00000042".
        QCOMPARE(lines, (QStringList{"Start Scan By Secondary Address", "ID = 78563412", "ID = 00000042",
                                     "Finish Scan By Secondary Address"}));
    }

    void resultTreeShowsEveryRecord() {
        d->open();
        d->wiredScanFinding(threeMeters());
        auto* tree = d->tree();
        // Each decoded meter becomes one top-level row, in the order given.
        QCOMPARE(tree->topLevelItemCount(), 3);
        auto* tecson = tree->topLevelItem(0);
        QCOMPARE(tecson->text(0), QStringLiteral("Primary Address = 0 - Secondary Address = 78563412 - "
                                                 "Manufacturer = TEC(20643) - Version = 16 - Type = 1 (oil)"));
        // Meters and their variables start ticked, so a save includes everything unless the user
        // unticks it.
        QCOMPARE(tecson->checkState(0), Qt::Checked);
        QCOMPARE(tecson->childCount(), 3);
        QCOMPARE(tecson->child(0)->text(0), QStringLiteral("Value = 9 - Type = External Temperature °C"));
        QCOMPARE(tecson->child(1)->text(0), QStringLiteral("Value = 45.6 - Type = Volume m3"));
        auto* maximum = tecson->child(2);
        // A variable that is not a plain value shows its function and tariff in brackets after the
        // type.
        QCOMPARE(maximum->text(0), QStringLiteral("Value = 50 - Type = Volume m3 (maximum, tariff 1)"));
        QCOMPARE(maximum->checkState(0), Qt::Checked);
        QStringList details;
        for (int i = 0; i < maximum->childCount(); ++i) {
            details << maximum->child(i)->text(0);
            // The detail lines under a variable are plain text with no check box.
            QVERIFY(!maximum->child(i)->data(0, Qt::CheckStateRole).isValid());  // no box on details
        }
        // Twelve detail lines spell out the variable's record fields, from storage number to the
        // raw data bytes.
        QCOMPARE(details, (QStringList{"Storage Number = 0", "Tariff = 1", "Unit = 0", "Data Field = 16 Bit Integer",
                                       "Function Field = Maximum value", "Type = Volume m3", "Value = 50", "DIF = $92",
                                       "VIF = $14", "DIFE = $10 ", "VIFE = ", "DATA = $8813"}));
        // One image per level.
        const qint64 keys[] = {tecson->icon(0).cacheKey(), maximum->icon(0).cacheKey(),
                               maximum->child(0)->icon(0).cacheKey()};
        // Different cache keys show that meter, variable and detail rows use three distinct
        // images.
        QVERIFY(keys[0] != keys[1] && keys[1] != keys[2] && keys[0] != keys[2]);
        QVERIFY(!tecson->icon(0).isNull());
        QVERIFY(tree->topLevelItem(1)->text(0).startsWith("Primary Address = 1 - Secondary Address = 78563412"));
        // The second meter starts at primary address 1 and has more than ten variable rows.
        QVERIFY(tree->topLevelItem(1)->childCount() > 10);
    }

    void untickedRowsReachTheSave() {
        d->open();
        d->wiredScanFinding(threeMeters());
        auto* tree = d->tree();
        // The meter in row 1 and the second variable of the meter in row 0 are unticked through
        // the same toggle the user would use.
        ScanWindowDriver::toggle(tree, tree->topLevelItem(1));
        ScanWindowDriver::toggle(tree, tree->topLevelItem(0)->child(1));
        QCOMPARE(tree->topLevelItem(1)->checkState(0), Qt::Unchecked);
        QCOMPARE(tree->topLevelItem(0)->child(1)->checkState(0), Qt::Unchecked);
        d->click("Btn_SaveConf");
        QCOMPARE(d->engine->wiredSaves.size(), std::size_t(1));
        const auto& meters = d->engine->wiredSaves.back().meters;
        // Unticked rows are still passed to the save, with Enable false, so the save receives all
        // three meters.
        QCOMPARE(meters.size(), std::size_t(3));
        QVERIFY(meters[0].Enable && !meters[1].Enable && meters[2].Enable);
        QVERIFY(meters[0].List_Var[0].Enable && !meters[0].List_Var[1].Enable && meters[0].List_Var[2].Enable);
        // Unticking a meter does not untick its variables, so each keeps Enable true.
        for (const auto& v : meters[1].List_Var) QVERIFY(v.Enable);  // a meter's tick leaves its variables
        // Without ParGen.xml the converter would not read them: said with the confirmation.
        QCOMPARE(d->boxes->boxes.size(), std::size_t(1));
        QCOMPARE(d->boxes->boxes.back().kind, ui::MsgKind::Confirmation);
        // No ParGen.xml was written in this test, so the confirmation adds that it is missing.
        QVERIFY(d->boxes->last().contains("ParGen.xml is missing"));
    }

    void theConfirmationSaysWhatWasWritten() {
        // saveParGen returns an empty string when it succeeds; the file is written with the wired
        // port on before the window opens.
        QCOMPARE(saveParGen(d->state->File_ParGen, wiredPortOn(), 7), std::string());
        d->open();
        d->wiredScanFinding(threeMeters());
        // The fields are success, error text, note, then 3 meters, 41 variables and registers 7 to
        // 60, which appear in that order in the message below.
        d->engine->saveResult = {true, {}, "1 node(s) saved without variables.", 3, 41, 7, 60};
        d->click("Btn_SaveConf");
        // The message joins the fixed text, the counts and register range from the result, the
        // File_MBus path and the note on its own line.
        QCOMPARE(d->boxes->texts(),
                 QStringList{"Configuration saved! To do a new Scan press \"New Scan\" button otherwise press "
                             "top-right \"X\" to close the page\nSaved: 3 meter(s) and 41 variable(s) on Modbus "
                             "registers 7 to 60, in " +
                             QString::fromStdString(d->state->File_MBus.string()) +
                             ".\n1 node(s) saved without variables."});
        QCOMPARE(d->boxes->boxes.back().kind, ui::MsgKind::Information);
        // Information boxes here offer no Cancel; no M-Bus file exists, so no "already exists"
        // question comes first.
        QVERIFY(!d->boxes->boxes.back().withCancel);
    }

    void saveConfIntoANewDocument() {
        d->open();
        d->choose("CB_ScanBy", "Secondary Address");
        d->choose("CB_MBus_Baud", "4800");
        d->choose("CB_MBus_Parity", "NONE");
        d->tick("CB_Opt_SND_NKE", true);
        d->tick("CB_Opt_App_Reset", true);
        d->type("E_Opt_Cut_After", "7");
        d->tick("CB_Opt_Check_BCD_to_Int", true);
        d->wiredScanFinding(threeMeters());
        // The options are read again when saving, so the "x" typed after the run becomes 3, not
        // the 7 used for the run.
        d->type("E_Opt_Cut_After", "x");  // read again at saving: not a number is 3
        d->click("Btn_SaveConf");
        QCOMPARE(d->engine->wiredSaves.size(), std::size_t(1));
        const auto& save = d->engine->wiredSaves.back();
        QVERIFY(save.checkBcd);
        QCOMPARE(save.data.Append, 0);
        QCOMPARE(save.data.XML_Code_Dev, Scan_Device_Code(7));
        QCOMPARE(save.data.Mod_Start, 1);
        // 4800 is saved as baud index 4, NONE as parity index 0 and Secondary Address as node ID
        // type 1.
        QCOMPARE(save.data.Index_Baud, 4);
        QCOMPARE(save.data.Index_Par, 0);
        QCOMPARE(save.data.Node_ID_Type, 1);
        QCOMPARE(save.data.SND_NKE, 1);
        QCOMPARE(save.data.Reset_App, 1);
        QCOMPARE(save.data.Cut_After, 3);
        // A plain save into a new document starts at register 1 with no per-node starts.
        QCOMPARE(save.data.StartModnode, 0);
        QVERIFY(save.data.SMN_Array.empty());
        QCOMPARE(save.data.File_Name, d->state->File_MBus);
        // The only box is the save result, with no question first because there was no document to
        // add to.
        QCOMPARE(d->boxes->boxes.size(), std::size_t(1));  // no question without a document
    }

    void saveConfOverAnExistingDocument() {
        writeFile(d->state->File_MBus, "<M-Bus_Network/>");
        d->open();
        d->wiredScanFinding(threeMeters());

        // Cancel on the question saves nothing, and the question is the one box that offers
        // Cancel.
        d->boxes->answers = {ui::MsgAnswer::Cancel};
        d->click("Btn_SaveConf");
        QCOMPARE(d->boxes->texts(), QStringList{"File XML already exists. Do you want to add to this file?"});
        QVERIFY(d->boxes->boxes.front().withCancel);
        QVERIFY(d->engine->wiredSaves.empty());

        d->boxes->clear();
        d->boxes->answers = {ui::MsgAnswer::No};
        d->click("Btn_SaveConf");
        // No overwrites the document: Append 0 and registers from 1, with no start register
        // dialog.
        QCOMPARE(d->engine->wiredSaves.size(), std::size_t(1));
        QCOMPARE(d->engine->wiredSaves.back().data.Append, 0);
        QCOMPARE(d->engine->wiredSaves.back().data.Mod_Start, 1);

        // Yes: the start register dialog, which refuses 0 and takes 500.
        d->boxes->clear();
        d->boxes->answers = {ui::MsgAnswer::Yes};
        // The handler runs when the modal dialog appears, and drives it before the click below
        // returns.
        d->whenShown<ui::TFScanModbusStart>([this](ui::TFScanModbusStart* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Start Modbus Register"));
            auto* edit = dialog->findChild<QLineEdit*>("E_StartModAdd");
            ScanWindowDriver::typeInto(edit, "0");
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
            // 0 is refused with an error box and the dialog stays open.
            QCOMPARE(d->boxes->last(), QStringLiteral("Error!! The Star Modbus Address must be between 1 and 65535"));
            QVERIFY(dialog->isVisible());
            // 65536 is refused with the same text, which is why the text is counted twice below.
            ScanWindowDriver::typeInto(edit, "65536");
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
            QVERIFY(dialog->isVisible());
            ScanWindowDriver::typeInto(edit, "500");
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
        });
        d->click("Btn_SaveConf");
        // 500 is accepted, the dialog closes and the save appends starting at register 500.
        QCOMPARE(d->engine->wiredSaves.size(), std::size_t(2));
        QCOMPARE(d->engine->wiredSaves.back().data.Append, 1);
        QCOMPARE(d->engine->wiredSaves.back().data.Mod_Start, 500);
        QCOMPARE(d->boxes->texts().count("Error!! The Star Modbus Address must be between 1 and 65535"), 2);

        // Yes, then Cancel in the start register dialog: nothing saved.
        d->boxes->clear();
        d->boxes->answers = {ui::MsgAnswer::Yes};
        d->whenShown<ui::TFScanModbusStart>([](ui::TFScanModbusStart* dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_Cancel"), Qt::LeftButton);
        });
        d->click("Btn_SaveConf");
        // Cancel in the start register dialog saves nothing, and only the question box was shown.
        QCOMPARE(d->engine->wiredSaves.size(), std::size_t(2));
        QCOMPARE(d->boxes->boxes.size(), std::size_t(1));
    }

    void saveNodeAddConfChecksEveryRow() {
        writeFile(d->state->File_MBus, "<M-Bus_Network/>");
        d->open();
        d->wiredScanFinding(threeMeters());
        d->boxes->answers = {ui::MsgAnswer::Yes};
        d->whenShown<ui::TFModbusStartAdd_SD>([this](ui::TFModbusStartAdd_SD* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Modbus Start Address"));
            auto* grid = dialog->findChild<QTableWidget*>("ASG_ModStartAdd");
            QCOMPARE(grid->rowCount(), 3);
            QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("M-Bus ID"));
            // Each row names a meter as primary address, then secondary address.
            QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("0 - 78563412"));
            QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("1 - 78563412"));
            // Each meter starts after the one before it, the first at the network's first free register.
            QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("1"));
            // The presets count up from 1, each meter after the one before.
            QVERIFY(grid->item(1, 1)->text().toInt() > 1);
            QVERIFY(grid->item(2, 1)->text().toInt() > grid->item(1, 1)->text().toInt());
            const auto setCell = [grid](int row, const QString& text) {
                // The final false is passed through to the driver's typeIntoCell unchanged.
                ScanWindowDriver::typeIntoCell(grid, row, 1, text, false);
            };
            auto* ok = dialog->findChild<QPushButton*>("Btn_OK");
            setCell(0, "100");
            setCell(1, "60000");
            setCell(2, "");
            // Rows are checked in order and counted from 1: row 2 holds 60000, above the 59999
            // limit, so it is reported before the empty row 3.
            QTest::mouseClick(ok, Qt::LeftButton);
            QCOMPARE(d->boxes->last(),
                     QStringLiteral("Error row 2!! Modbus Start Address must be between 1 and 59999"));
            QVERIFY(dialog->isVisible());
            setCell(1, "200");
            QTest::mouseClick(ok, Qt::LeftButton);
            // Once row 2 is 200, the empty row 3 is reported, and the dialog stays open after each
            // error.
            QCOMPARE(d->boxes->last(), QStringLiteral("Error row 3!! Modbus Start Address cannot be empty"));
            QVERIFY(dialog->isVisible());
            setCell(2, "300");
            for (const char* name : {"CB_En_NodeState", "CB_En_IdeNum"}) {
                auto* box = dialog->findChild<QCheckBox*>(name);
                // The click lands 6 pixels from the left, on the box itself, so the click ticks
                // it.
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
                QVERIFY(box->isChecked());
            }
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        d->click("Btn_SaveConfManual");
        QCOMPARE(d->engine->wiredSaves.size(), std::size_t(1));
        const auto& data = d->engine->wiredSaves.back().data;
        QCOMPARE(data.Append, 1);
        QCOMPARE(data.StartModnode, 1);
        // The per-node save appends, turns per-node starts on and keeps the typed registers in row
        // order, with Mod_Start left at 1.
        QCOMPARE(data.SMN_Array, (std::vector<int>{100, 200, 300}));
        QVERIFY(data.En_NodeState && data.En_IdeNum);
        QCOMPARE(data.Mod_Start, 1);
        // The result box begins with the message table's text at index 430.
        QVERIFY(d->boxes->texts().back().startsWith(QString::fromStdString(d->state->Messages[430])));

        // Without a document, Cancel in the per-node dialog saves nothing and asks nothing.
        std::filesystem::remove(d->state->File_MBus);
        d->boxes->clear();
        d->whenShown<ui::TFModbusStartAdd_SD>([](ui::TFModbusStartAdd_SD* dialog) {
            // Every showing presets the start registers again; the ticks stay as left.
            auto* grid = dialog->findChild<QTableWidget*>("ASG_ModStartAdd");
            // The first row's preset is 1 again rather than the 100 typed before, while the tick
            // set last time is still on.
            QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("1"));
            QVERIFY(dialog->findChild<QCheckBox*>("CB_En_NodeState")->isChecked());
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_Cancel"), Qt::LeftButton);
        });
        d->click("Btn_SaveConfManual");
        QCOMPARE(d->engine->wiredSaves.size(), std::size_t(1));
        // Cancel in the dialog saves nothing and shows no box.
        QVERIFY(d->boxes->boxes.empty());
    }

    void modelWithoutStartDialogsSavesWithDefaults() {
        // Scan device code 5: the dialogs are passed as if confirmed, registers from 1.
        writeFile(d->state->File_MBus, "<M-Bus_Network/>");
        writeFile(d->state->File_ParGen, parGenToXml(wiredPortOn(), 7));
        // XML_Code_Dev is set before open; the ParGen.xml written above has the wired port on.
        d->window->XML_Code_Dev = 5;
        d->open();
        d->wiredScanFinding(threeMeters());
        // Two Yes answers are queued, one for each save's "add to this file" question.
        d->boxes->answers = {ui::MsgAnswer::Yes, ui::MsgAnswer::Yes};
        d->click("Btn_SaveConfManual");
        d->click("Btn_SaveConf");
        QCOMPARE(d->engine->wiredSaves.size(), std::size_t(2));
        // The per-node starts follow one another from the network's first free register.
        const auto& starts = d->engine->wiredSaves[0].data.SMN_Array;
        QCOMPARE(starts.size(), std::size_t(3));
        // The per-node starts are filled without a dialog: 1 first, each later one higher.
        QVERIFY(starts[0] == 1 && starts[1] > starts[0] && starts[2] > starts[1]);
        QCOMPARE(d->engine->wiredSaves[0].data.StartModnode, 1);
        QCOMPARE(d->engine->wiredSaves[0].data.XML_Code_Dev, 5);
        QCOMPARE(d->engine->wiredSaves[1].data.Append, 1);
        QCOMPARE(d->engine->wiredSaves[1].data.Mod_Start, 1);
        // The plain save appends from register 1 without per-node starts.
        QCOMPARE(d->engine->wiredSaves[1].data.StartModnode, 0);
    }

    void saveFailureIsShown() {
        d->open();
        d->wiredScanFinding(threeMeters());
        // A failed save carries only its error text; the counts are zero.
        d->engine->saveResult = {false, "cannot write M_Bus.xml: disk full", {}, 0, 0, 0, 0};
        d->click("Btn_SaveConf");
        QCOMPARE(d->boxes->texts(), QStringList{"cannot write M_Bus.xml: disk full"});
        // The error text is shown on its own, in an Error box.
        QCOMPARE(d->boxes->boxes.front().kind, ui::MsgKind::Error);
    }

    void nothingFoundCannotBeSaved() {
        d->open();
        d->wiredScanFinding({});
        QCOMPARE(d->find<QLabel>("L_Num_Slave")->text(), QStringLiteral("0"));
        // With no meters found, the count reads 0 and both save buttons are disabled, so no empty
        // configuration can be saved.
        QVERIFY(!d->find<QPushButton>("Btn_SaveConf")->isEnabled());
        QVERIFY(!d->find<QPushButton>("Btn_SaveConfManual")->isEnabled());
    }
};

CARDENOR_UI_TEST(ScanWindowTest);

#include "ScanWindowTest.moc"
