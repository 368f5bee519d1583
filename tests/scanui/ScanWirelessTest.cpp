// Wireless reception in the Scan & Decode window: the grid fed from the listener's thread, the
// meter tree with its ticks, the key dialog, saving the wireless network, and closing.
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <thread>

#include "network/NetworkDocument.h"
#include "scanui/ScanWindowDriver.h"
#include "scanui/TFInsertKeyWireless.h"
#include "scanui/TFTelegramView.h"
#include "support/UiTest.h"

using namespace cardenor;
using cardenor::test::ScanWindowDriver;
using cardenor::test::wirelessMeter;

namespace {

// Background expected on every coloured cell of a row whose meter stays unreadable, such as the
// encrypted meter 87654321 or a meter whose telegram reports a wrong key.
const QColor kLightRed(255, 187, 185);
// Background expected on every coloured cell of a row whose meter reads, such as 12345678 or a
// meter whose latest telegram was decrypted.
const QColor kLightGreen(168, 255, 168);

// Reads each column's display text through the model, so the result matches what the grid shows
// for that row.
QStringList rowTexts(QTableView* grid, int row) {
    QStringList texts;
    for (int c = 0; c < grid->model()->columnCount(); ++c) texts << grid->model()->index(row, c).data().toString();
    return texts;
}

}  // namespace

// Each slot drives a Scan & Decode window through ScanWindowDriver and checks what the window
// shows and what it hands to the recorded engine. Wireless telegrams arrive by calling the
// progress callback captured from the engine's wireless start.
class ScanWirelessTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScanWindowDriver> d;

    // Rows follow from the assertions below: row 0 is the readable meter 12345678 and row 1 the
    // encrypted meter 87654321, both reported as manufacturer KAM.
    void receiveTwoMeters() { cardenor::test::receiveTwoWirelessMeters(*d); }

private slots:
    void init() {
        // A new driver per test, so nothing one test records on the driver carries into the next.
        d = std::make_unique<ScanWindowDriver>("wireless");
        d->make(7);
    }
    // Destroys the driver, and with it the window, before the next test's init builds a new one.
    void cleanup() { d.reset(); }

    void gridStartsWithOneWhiteRow() {
        d->open();
        d->choose("CB_ScanMethod", "M-Bus Wireless");
        d->startRun();
        QCOMPARE(d->gridRows(), 1);
        // Only the first 13 columns are checked for the empty row. Later tests use 15 columns.
        for (int c = 0; c < 13; ++c) {
            QCOMPARE(d->cellText(0, c), QString());
            QCOMPARE(d->cellColour(0, c), QColor(Qt::white));
        }
    }

    void gridRowsAndColours() {
        receiveTwoMeters();
        auto* grid = d->grid();
        // Columns 3–6 hold the LLA manufacturer, address, version and type, and columns 7–10
        // repeat them for the ALA. Column 11 is the RSSI. Column 12 stays empty for a readable
        // meter.
        QCOMPARE(rowTexts(grid, 0).mid(0, 13),
                 (QStringList{"1", "14/03/2024 12:34:56", "0x44", "KAM(2C2D)", "12345678", "27 (1B)", "22 (16)",
                              "KAM(2C2D)", "12345678", "27 (1B)", "22 (16)", "-82", ""}));
        QCOMPARE(rowTexts(grid, 1).mid(7, 2), (QStringList{"KAM(2C2D)", "87654321"}));
        // Colouring covers columns 1 to 14. Column 0, the running number, is checked separately
        // below.
        for (int c = 1; c < 15; ++c) {
            QCOMPARE(d->cellColour(0, c), kLightGreen);
            QCOMPARE(d->cellColour(1, c), kLightRed);
        }
        QVERIFY(d->cellColour(0, 0) != kLightGreen);  // the number column keeps its colour
        QVERIFY(d->cellColour(1, 0) != kLightRed);
        // The "Encrypted" column shows image 0 for the encrypted meter, image 1 otherwise.
        QCOMPARE(d->cell(1, 12).data(Qt::UserRole).toInt(), 0);
        QCOMPARE(d->cell(0, 12).data(Qt::UserRole).toInt(), 1);
        // The icons are compared by cacheKey, so the two rows must show different images, not just
        // differently tagged cells.
        const auto icon = [&](int row) { return d->cell(row, 12).data(Qt::DecorationRole).value<QIcon>(); };
        QVERIFY(!icon(0).isNull());
        QVERIFY(icon(0).cacheKey() != icon(1).cacheKey());
    }

    void burstOfTelegramsIsOneRefresh() {
        d->open();
        d->choose("CB_ScanMethod", "M-Bus Wireless");
        d->startRun();
        // This callback is what the window gave the engine. Calling it from another thread stands
        // in for the radio listener.
        const auto proc = d->engine->wirelessStarts.back().Proc_Wireless;
        constexpr int kTelegrams = 3000;
        constexpr int kMeters = 40;
        // Meter index is i % 40 and RSSI is -(i % 100), so each meter's row must end on the values
        // of its last telegram, not its first.
        std::thread listener([&] {
            for (int i = 0; i < kTelegrams; ++i) {
                auto meter = wirelessMeter(0x1000 + i % kMeters, false);
                meter.RSSI = static_cast<std::int8_t>(-(i % 100));
                proc(i % kMeters, meter);
            }
        });
        // The GUI thread cannot run its event loop while join blocks. All 3000 calls therefore
        // land before any refresh, and exactly one refresh must pick them all up.
        listener.join();  // the GUI thread was busy: every telegram waits for the same refresh
        QElapsedTimer clock;
        clock.start();
        // QTRY_ spins the event loop until the deferred refresh has run.
        QTRY_COMPARE(d->gridRows(), kMeters);
        QTRY_COMPARE(d->window->wirelessRefreshes(), 1);
        qInfo("%d telegrams of %d meters reached the grid in one refresh, %lld ms after the burst", kTelegrams, kMeters,
              static_cast<long long>(clock.elapsed()));
        for (int m = 0; m < kMeters; ++m) {
            // Worked example: for m = 0 the last telegram is i = 3000 - 40 + 0 = 2960. That gives
            // RSSI -(2960 % 100) = -60 and address "00001000", eight uppercase hex digits.
            const int last = kTelegrams - kMeters + m;  // the newest telegram of meter m
            QCOMPARE(d->cellText(m, 11), QString::number(-(last % 100)));
            QCOMPARE(d->cellText(m, 4), QStringLiteral("%1").arg(0x1000 + m, 8, 16, QLatin1Char('0')).toUpper());
        }
        // Later telegrams make a later refresh.
        proc(3, wirelessMeter(0x1003, true));
        QTRY_COMPARE(d->window->wirelessRefreshes(), 2);
        QCOMPARE(d->cellColour(3, 1), kLightRed);
    }

    void clickShowsTheMeterTree() {
        receiveTwoMeters();
        d->clickRow(0);
        auto* tree = d->wirelessTree();
        // The tree shows only the clicked meter, as a single top-level item that starts ticked.
        QCOMPARE(tree->topLevelItemCount(), 1);
        auto* meter = tree->topLevelItem(0);
        QCOMPARE(meter->text(0),
                 QStringLiteral(
                     "Manufacturer = KAM - Address = 12345678 - Version = 27 - Device Type = 22 (cold water) - "));
        QCOMPARE(meter->checkState(0), Qt::Checked);
        // The three records of the telegram; its idle filler is no reading and has no row.
        QCOMPARE(meter->childCount(), 3);
        QCOMPARE(meter->child(2)->text(0), QStringLiteral("Value = 50 - Type = Volume m3 (maximum, tariff 1)"));
        // Each record expands into 12 detail rows. The last one is the raw data.
        QCOMPARE(meter->child(2)->childCount(), 12);
        QCOMPARE(meter->child(2)->child(11)->text(0), QStringLiteral("DATA = $8813"));
        for (int c = 0; c < meter->childCount(); ++c) QVERIFY(meter->child(c)->text(0) != "Idle Filler");

        d->clickRow(1);
        QCOMPARE(tree->topLevelItem(0)->text(0),
                 QStringLiteral("Manufacturer = KAM - Address = 87654321 - Version = "
                                "27 - Device Type = 22 (cold water) - ENCRYPTED!! (no key)"));
        QCOMPARE(tree->topLevelItem(0)->childCount(), 0);

        // A new telegram of the meter shown refreshes the tree.
        auto decrypted = wirelessMeter(0x87654321, false);
        decrypted.List_Var[0].ValueStr = "12";
        d->engine->wirelessStarts.back().Proc_Wireless(1, decrypted);
        QTRY_COMPARE(tree->topLevelItem(0)->childCount(), 3);
        QCOMPARE(tree->topLevelItem(0)->child(0)->text(0),
                 QStringLiteral("Value = 12 - Type = External Temperature °C"));
    }

    void ticksReachTheWirelessSave() {
        receiveTwoMeters();
        d->clickRow(0);
        auto* tree = d->wirelessTree();
        // Unticks the second variable of meter 12345678. The next toggle unticks the whole of
        // meter 87654321.
        ScanWindowDriver::toggle(tree, tree->topLevelItem(0)->child(1));
        d->clickRow(1);
        ScanWindowDriver::toggle(tree, tree->topLevelItem(0));
        // The unticked variable stays unticked when the meter's next telegram arrives.
        d->engine->wirelessStarts.back().Proc_Wireless(0, wirelessMeter(0x12345678, false));
        QTRY_COMPARE(d->window->wirelessRefreshes(), 2);
        d->clickRow(0);
        QCOMPARE(tree->topLevelItem(0)->child(1)->checkState(0), Qt::Unchecked);

        // Wired options do not reach a wireless save.
        d->endRun(1);
        // BCD is ticked while still wireless. The wired controls are changed only after switching
        // to wired, and none of them may leak into the wireless save.
        d->tick("CB_Opt_Check_BCD_to_Int", true);
        d->choose("CB_ScanMethod", "M-Bus Wired");
        d->tick("CB_Opt_SND_NKE", true);
        // The cut length is typed as 9, yet the save below must still carry 3.
        d->type("E_Opt_Cut_After", "9");
        d->choose("CB_ScanBy", "Secondary Address");
        d->click("Btn_SaveConf");
        QCOMPARE(d->engine->wirelessSaves.size(), std::size_t(1));
        QVERIFY(d->engine->wiredSaves.empty());
        const auto& save = d->engine->wirelessSaves.back();
        QVERIFY(save.checkBcd);
        QCOMPARE(save.meters.size(), std::size_t(2));
        // Saved meters follow grid order. Meter 87654321's untick gives Enable false, and meter
        // 12345678's second variable is disabled.
        QVERIFY(save.meters[0].Enable && !save.meters[1].Enable);
        QVERIFY(save.meters[0].List_Var[0].Enable && !save.meters[0].List_Var[1].Enable);
        QCOMPARE(save.data.Index_Baud, 0);
        QCOMPARE(save.data.Index_Par, 0);
        QCOMPARE(save.data.Node_ID_Type, 1);
        QCOMPARE(save.data.SND_NKE, 0);
        QCOMPARE(save.data.Reset_App, 0);
        QCOMPARE(save.data.Cut_After, 3);
        QCOMPARE(save.data.Append, 0);
    }

    void perNodeDialogListsWirelessAddresses() {
        receiveTwoMeters();
        d->endRun(1);
        // Runs once the per-node dialog is shown. It checks the list, then confirms so the save
        // can go on.
        d->whenShown<ui::TFModbusStartAdd_SD>([](ui::TFModbusStartAdd_SD* dialog) {
            auto* grid = dialog->findChild<QTableWidget*>("ASG_ModStartAdd");
            QCOMPARE(grid->rowCount(), 2);
            QCOMPARE(grid->item(0, 0)->text(), QString::number(0x12345678));
            // 0x87654321 is above INT32_MAX, so it would print negative as a signed 32-bit value.
            // The dialog must show it unsigned, in decimal.
            QCOMPARE(grid->item(1, 0)->text(), QString::number(0x87654321u));  // never negative
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
        });
        d->click("Btn_SaveConfManual");
        QCOMPARE(d->engine->wirelessSaves.size(), std::size_t(1));
        // The second meter starts after the first one's registers.
        const auto& starts = d->engine->wirelessSaves.back().data.SMN_Array;
        QCOMPARE(starts.size(), std::size_t(2));
        // Numbering starts at 1 for the first meter. The second meter's start only has to lie past
        // the first's registers.
        QCOMPARE(starts[0], 1);
        QVERIFY(starts[1] > 1);
        QCOMPARE(d->engine->wirelessSaves.back().data.StartModnode, 1);
    }

    void aMeterTheNetworkHoldsIsSkippedWhenAdding() {
        // The network holds the first meter (manufacturer 2C2D, identification 12345678) with a
        // value at register 10.
        TNodo radio;
        // A network node that matches meter 12345678, so the adding path finds it already present.
        radio.Enable = 1;
        radio.Description = "KAM";
        radio.MBus_Type = 0;
        // Manufacturer and address are stored as decimal strings of the codes. For example,
        // 0x12345678 becomes "305419896", the number the duplicate warning quotes.
        radio.wMBus_ManID = std::to_string(0x2C2D);
        radio.wMBus_Add = std::to_string(0x12345678);
        TVariabile volume;
        volume.Enable = true;
        volume.Description = "Volume";
        volume.Dimension = 1;
        // A one-register variable at register 10 puts the network's next free register at 10 + 1 =
        // 11. That is the start the dialog below must propose.
        volume.Modbus_Register = 10;
        radio.Var_List = {volume};
        QCOMPARE(WriteNetworkDocument(d->state->File_MBus, {radio}, 7), std::string());
        receiveTwoMeters();
        d->endRun(1);

        // Both queued boxes are answered Yes. The outcome below, only meter 87654321 saved with
        // Append 1, shows that Yes on the duplicate question skips the held meter.
        d->boxes->answers = {ui::MsgAnswer::Yes, ui::MsgAnswer::Yes};
        d->whenShown<ui::TFScanModbusStart>([](ui::TFScanModbusStart* dialog) {
            QCOMPARE(dialog->findChild<QLineEdit*>("E_StartModAdd")->text(), QStringLiteral("11"));
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
        });
        d->click("Btn_SaveConf");
        QCOMPARE(d->boxes->texts()[1],
                 QStringLiteral("The network already holds these meters:\n- 305419896: node 1 "
                                "\"KAM\"\nSkip them, add them again anyway, or cancel the save?"));
        // The duplicate is skipped, but the save still happens once, in append mode, starting at
        // 11.
        QCOMPARE(d->engine->wirelessSaves.size(), std::size_t(1));
        const auto& save = d->engine->wirelessSaves.back();
        QCOMPARE(save.data.Append, 1);
        QCOMPARE(save.data.Mod_Start, 11);
        QCOMPARE(save.meters.size(), std::size_t(1));
        // ALA_Address keeps the address as a signed 32-bit value, hence the cast for the
        // comparison.
        QCOMPARE(save.meters[0].ALA_Address, static_cast<std::int32_t>(0x87654321));
    }

    void keyDialogChecksAndSendsTheKey() {
        receiveTwoMeters();
        d->whenShown<ui::TFInsertKeyWireless>([this](ui::TFInsertKeyWireless* dialog) {
            // The dialog must be frameless, 481×47, and lie fully inside the scan window's screen
            // rectangle.
            QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
            QCOMPARE(dialog->size(), QSize(481, 47));
            const QRect window(d->window->mapToGlobal(QPoint(0, 0)), d->window->size());
            QVERIFY(window.contains(dialog->geometry()));
            QCOMPARE(dialog->findChild<QLabel*>("L_Key")->text(), QStringLiteral("Insert Key (HEX)"));
            auto* key = dialog->findChild<QLineEdit*>("E_Key");
            auto* ok = dialog->findChild<QPushButton*>("Btn_OK");
            // Typed lowercase hex comes back uppercase, so the field converts as it accepts input.
            ScanWindowDriver::typeInto(key, "2b7e1516");
            QCOMPARE(key->text(), QStringLiteral("2B7E1516"));
            QTest::mouseClick(ok, Qt::LeftButton);
            // An 8-digit key is refused with a length message, and the dialog stays open for
            // another try.
            QCOMPARE(d->boxes->last(), QStringLiteral("Error!! The Key must contain 16 bytes (32 characters in HEX)"));
            QVERIFY(dialog->isVisible());
            // Exactly 32 characters, but the last one, 'g', is not hex. That gives the character
            // error rather than the length error.
            ScanWindowDriver::typeInto(key, "2b7e151628aed2a6abf7158809cf4f3g");
            QTest::mouseClick(ok, Qt::LeftButton);
            QCOMPARE(d->boxes->last(), QStringLiteral("Error!! Acceptable characters are from 0 to 9 and from A to F"));
            QVERIFY(dialog->isVisible());
            // The field holds at most 32 characters. The two extra digits are dropped before OK is
            // pressed, so this key passes.
            ScanWindowDriver::typeInto(key, "2b7e151628aed2a6abf7158809cf4f3c99");  // two too many
            QCOMPARE(key->text(), QStringLiteral("2B7E151628AED2A6ABF7158809CF4F3C"));
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        d->doubleClickRow(1);
        // Only the accepted key reaches the engine, tagged with the meter's index 1. The two
        // refusals sent nothing.
        QCOMPARE(d->engine->keys.size(), std::size_t(1));
        QCOMPARE(d->engine->keys.back().index, 1);
        // The sixteen bytes parsed from the 32 hex digits typed, two digits per byte, in order.
        const std::array<std::uint8_t, 16> fips197{0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6,
                                                   0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C};
        QVERIFY(d->engine->keys.back().bytes == fips197);
        // The two error boxes are the only ones. Accepting the key raises no box.
        QCOMPARE(d->boxes->boxes.size(), std::size_t(2));

        // Until the meter's next telegram the row says the key waits for it.
        QCOMPARE(d->cellText(1, 12), QStringLiteral("key entered, waiting for the next telegram"));

        // Cancel sends nothing; the next opening shows the key the meter has now.
        d->whenShown<ui::TFInsertKeyWireless>([](ui::TFInsertKeyWireless* dialog) {
            // The dialog reopens prefilled with the key the meter now has.
            QCOMPARE(dialog->findChild<QLineEdit*>("E_Key")->text(),
                     QStringLiteral("2B7E151628AED2A6ABF7158809CF4F3C"));
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_Cancel"), Qt::LeftButton);
        });
        d->doubleClickRow(1);
        QCOMPARE(d->engine->keys.size(), std::size_t(1));
    }

    // Why a meter stays unreadable, in the grid and in the tree, before and after a key.
    void reasonsAndTheOutcomeOfAKeyAreShown() {
        receiveTwoMeters();
        // The status column gives the reason a meter is unreadable. "no key" is the one for an
        // encrypted meter before any key is entered.
        QCOMPARE(d->cellText(1, 12), QStringLiteral("no key"));
        QCOMPARE(d->cellText(0, 12), QString());  // a plain meter needs no word
        d->whenShown<ui::TFInsertKeyWireless>([](ui::TFInsertKeyWireless* dialog) {
            QCOMPARE(dialog->findChild<QLineEdit*>("E_Key")->text(), QString());  // no key yet
            ScanWindowDriver::typeInto(dialog->findChild<QLineEdit*>("E_Key"), "000102030405060708090A0B0C0D0E0F");
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
        });
        d->doubleClickRow(1);
        QCOMPARE(d->cellText(1, 12), QStringLiteral("key entered, waiting for the next telegram"));

        const auto proc = d->engine->wirelessStarts.back().Proc_Wireless;
        auto wrong = wirelessMeter(0x87654321, true);
        // A telegram still encrypted after the key, flagged as a wrong key and as using a key.
        // Both the status text and the red colour must follow.
        wrong.Cripted_Reason = scan::WirelessUnreadable::WrongKey;
        wrong.Enable_Key = true;
        proc(1, wrong);
        QTRY_COMPARE(d->cellText(1, 12), QStringLiteral("wrong key"));
        QCOMPARE(d->cellColour(1, 3), kLightRed);
        d->clickRow(1);
        QCOMPARE(
            d->wirelessTree()->topLevelItem(0)->text(0),
            QStringLiteral("Manufacturer = KAM - Address = 87654321 - Version = 27 - Device Type = 22 (cold water) - "
                           "ENCRYPTED!! (wrong key)"));

        // The other unreadable reasons and the text each must show. Each one is fed in turn and
        // checked both in column 12 and at the end of the tree's meter line.
        const struct {
            scan::WirelessUnreadable reason;
            const char* text;
        } reasons[] = {{scan::WirelessUnreadable::MacFailed, "MAC failed"},
                       {scan::WirelessUnreadable::NotDecrypted, "not decrypted by the radio module"},
                       {scan::WirelessUnreadable::UnknownCI, "unknown layout"},
                       {scan::WirelessUnreadable::TooShort, "too short"},
                       {scan::WirelessUnreadable::Unsupported, "security mode not supported"}};
        for (const auto& r : reasons) {
            auto m = wirelessMeter(0x87654321, true);
            m.Cripted_Reason = r.reason;
            proc(1, m);
            // Each telegram needs its own refresh before the next reason is fed, hence the wait.
            QTRY_COMPARE(d->cellText(1, 12), QString::fromLatin1(r.text));
            QVERIFY(d->wirelessTree()->topLevelItem(0)->text(0).endsWith(QStringLiteral("(%1)").arg(r.text)));
        }

        auto opened = wirelessMeter(0x87654321, false);
        // A readable telegram marked as decrypted shows "decrypted" rather than an empty status,
        // turns green, and brings its three records into the tree.
        opened.Decrypted = true;
        proc(1, opened);
        QTRY_COMPARE(d->cellText(1, 12), QStringLiteral("decrypted"));
        QCOMPARE(d->cellColour(1, 3), kLightGreen);
        QCOMPARE(d->wirelessTree()->topLevelItem(0)->childCount(), 3);
    }

    void keyTheWorkerRefusesIsReported() {
        receiveTwoMeters();
        // The engine is told to refuse the key. The window still hands it over once, then reports
        // the refusal.
        d->engine->acceptKey = false;
        d->whenShown<ui::TFInsertKeyWireless>([](ui::TFInsertKeyWireless* dialog) {
            ScanWindowDriver::typeInto(dialog->findChild<QLineEdit*>("E_Key"), "000102030405060708090A0B0C0D0E0F");
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
        });
        d->doubleClickRow(1);
        QCOMPARE(d->engine->keys.size(), std::size_t(1));
        // The refusal must be the only box shown, with message 445's text.
        QCOMPARE(d->boxes->texts(), QStringList{QString::fromStdString(d->state->Messages[445])});
    }

    void doubleClickOnAReadableMeterDoesNothing() {
        receiveTwoMeters();
        bool opened = false;
        // If a double click wrongly opened a modal dialog, this timer records it and rejects the
        // dialog so the test cannot hang. Firing at 300 ms falls inside the 400 ms wait below.
        QTimer::singleShot(300, d->window.get(), [&] {
            if (auto* w = QApplication::activeModalWidget(); w && w != d->window.get()) {
                opened = true;
                static_cast<QDialog*>(w)->reject();
            }
        });
        d->doubleClickRow(0);
        QTest::qWait(400);
        QVERIFY(!opened);
        QVERIFY(d->engine->keys.empty());
    }

    void closingEndsTheRun() {
        d->open();
        d->startRun();
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(d->window.get(), Qt::Key_Escape);
        // Escape closes the window.
        QVERIFY(!d->window->isVisible());
        // Abort, up to 100 ms for the run to end, then the worker idles.
        QCOMPARE(d->engine->log, (std::vector<std::string>{"open", "clearSlaves", "startWired", "abort", "close"}));
        // Closing blocked for the whole 100 ms because this engine does not end its run when
        // aborted.
        QVERIFY(clock.elapsed() >= 100);
        // The run-polling timer must be stopped once the window has closed.
        QVERIFY(!d->window->findChild<QTimer*>("T_InScan")->isActive());

        // A worker that ends its run when aborted is not waited for; the next showing is idle.
        d->open();
        QCOMPARE(d->window->currentStyle(), 1);
        d->startRun();
        // From now on an abort ends the run at once, so the close needs only one poll.
        d->engine->abortEndsRun = true;
        const int polls = d->engine->inScanPolls;
        d->window->close();
        // One poll after the abort finds the run ended, so closing does not wait the 100 ms again.
        QCOMPARE(d->engine->inScanPolls - polls, 1);  // asked once, found the run ended, waited no more
        QCOMPARE(d->engine->count("close"), 2);
    }

    // ---- the grid's columns, its filter and a meter's telegrams

    // Starts reception and hands the listener's progress call back.
    scanui::WirelessProgressProc startReception() {
        // Opens the window, picks wireless, starts a run and returns the callback of that latest
        // start.
        d->open();
        d->choose("CB_ScanMethod", "M-Bus Wireless");
        d->startRun();
        return d->engine->wirelessStarts.back().Proc_Wireless;
    }

    void headersFollowTheLanguage() {
        startReception();
        QCOMPARE(d->headerText(3), QStringLiteral("Manufacturer (LLA)"));
        QCOMPARE(d->headerText(13), QStringLiteral("Telegrams"));
        QCOMPARE(d->headerText(14), QStringLiteral("Last Heard"));
        QCOMPARE(d->find<QLabel>("L_Filter")->text(), QStringLiteral("Filter"));
        // The main window switches the language: the messages change, then the window's texts.
        d->state->Messages.set(788, "Costruttore");
        d->state->Messages.set(790, "Telegrammi ricevuti dal contatore");
        d->state->Messages.set(793, "Leggibile");
        d->window->Set_Lang();
        QCOMPARE(d->headerText(3), QStringLiteral("Costruttore (LLA)"));
        QCOMPARE(d->headerText(7), QStringLiteral("Costruttore (ALA)"));
        QCOMPARE(d->headerText(13), QStringLiteral("Telegrammi ricevuti dal contatore"));
        // Set_Lang also widens a column whose new header is longer, unless the user has sized that
        // column.
        QVERIFY(d->headerWhole(13));  // the longer header is not cut
        QCOMPARE(d->find<QCheckBox>("CB_Filter_Readable")->text(), QStringLiteral("Leggibile"));
        d->state->Messages.set(795, "Copia");
        d->window->Set_Lang();
        QCOMPARE(d->window->findChild<QPushButton*>("Btn_CopyTelegrams")->text(), QStringLiteral("Copia"));
    }

    void telegramCountAndTimeSinceLastHeard() {
        const auto proc = startReception();
        auto meter = wirelessMeter(0x12345678, false);
        meter.Telegram_Count = 3;
        // Heard 125 s ago, which is 2 min 5 s and shows as "2:05". One second of slack allows for
        // the time the refresh takes.
        meter.DateTime = std::chrono::system_clock::now() - std::chrono::seconds(125);
        proc(0, meter);
        QTRY_COMPARE(d->cellText(0, 13), QStringLiteral("3"));
        const QString heard = d->cellText(0, 14);
        QVERIFY2(heard == "2:05" || heard == "2:06", qPrintable(heard));
        // The column counts on with the window's clock while nothing more is heard.
        QTRY_VERIFY_WITH_TIMEOUT(d->cellText(0, 14) == "2:07" || d->cellText(0, 14) == "2:08", 5000);
        // A new telegram: one more, heard just now.
        meter.Telegram_Count = 4;
        meter.DateTime = std::chrono::system_clock::now();
        proc(0, meter);
        QTRY_COMPARE(d->cellText(0, 13), QStringLiteral("4"));
        // A fresh telegram resets the elapsed time to zero, again with one second of slack.
        QVERIFY(d->cellText(0, 14) == "0:00" || d->cellText(0, 14) == "0:01");
    }

    // Drags the right edge of a column's header by `dx` pixels, as a user widens or narrows it.
    void dragColumnEdge(int column, int dx) {
        auto* header = d->grid()->horizontalHeader();
        // The last pixel of the section in viewport coordinates, where the header starts a resize
        // drag.
        const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
        const QPoint from(edge, header->height() / 2);
        const QPoint to(edge + dx, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(header->viewport(), to);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
    }

    void columnsFitTheFirstMetersAndKeepTheUsersWidths() {
        auto proc = startReception();
        // Before any telegram, every header already fits.
        for (int c = 0; c < 15; ++c) QVERIFY2(d->headerWhole(c), qPrintable(d->headerText(c)));
        auto encrypted = wirelessMeter(0x87654321, true);
        encrypted.Cripted_Reason = scan::WirelessUnreadable::WrongKey;
        proc(0, wirelessMeter(0x12345678, false));
        proc(1, encrypted);
        QTRY_COMPARE(d->gridRows(), 2);
        // The first meters size the columns: nothing is cut, neither the cells nor the headers.
        auto* grid = d->grid();
        // QTableView declares sizeHintForColumn protected. Calling it through the base-class
        // pointer uses the public declaration in QAbstractItemView.
        const QAbstractItemView* view = grid;  // the widths the cells need
        for (int c = 0; c < 15; ++c) {
            QVERIFY2(grid->columnWidth(c) >= view->sizeHintForColumn(c), qPrintable(d->headerText(c)));
            QVERIFY2(d->headerWhole(c), qPrintable(d->headerText(c)));
        }
        // The user narrows the date column and widens the address column.
        const int date = grid->columnWidth(1);
        dragColumnEdge(1, -40);
        // The drag must change the width by exactly the distance dragged.
        QCOMPARE(grid->columnWidth(1), date - 40);
        const int address = grid->columnWidth(4);
        dragColumnEdge(4, 30);
        QCOMPARE(grid->columnWidth(4), address + 30);

        // Later telegrams, a new reception and a language switch leave the user's widths alone.
        proc(2, wirelessMeter(0x11112222, false));
        QTRY_COMPARE(d->gridRows(), 3);
        d->endRun(1);
        // The window asks before discarding unsaved results. This queued Yes lets the new scan go
        // ahead.
        d->boxes->answers.push_back(ui::MsgAnswer::Yes);  // the results were not saved: start anew anyway
        d->click("Btn_NewScan");
        // The window is already open, so only a new run is started and its fresh callback taken.
        proc = startReceptionAgain();
        proc(0, wirelessMeter(0x12345678, false));
        // A new scan empties the grid and restarts numbering at 1.
        QTRY_COMPARE(d->gridRows(), 1);
        QTRY_COMPARE(d->cellText(0, 0), QStringLiteral("1"));
        d->state->Messages.set(786, "Data e ora dell'ultimo telegramma ricevuto");
        d->window->Set_Lang();
        QCOMPARE(grid->columnWidth(1), date - 40);
        QCOMPARE(grid->columnWidth(4), address + 30);
        // The date header is now longer than the width the user chose, and it stays cut.
        QVERIFY(!d->headerWhole(1));  // the user's choice, even over a longer header
        // A column the user left alone keeps its header whole.
        d->state->Messages.set(790, "Telegrammi ricevuti dal contatore");
        d->window->Set_Lang();
        QVERIFY(d->headerWhole(13));
    }
    // Starts another run in the open window, keeping the scan method already chosen.
    scanui::WirelessProgressProc startReceptionAgain() {
        d->startRun();
        return d->engine->wirelessStarts.back().Proc_Wireless;
    }

    void filterShowsTheMatchingMeters() {
        const auto proc = startReception();
        auto els = wirelessMeter(0x11112222, false);
        // A third meter from another manufacturer, so text filters can single one meter out.
        els.ALA_Manu_str = els.LLA_Manu_str = "ELS";
        els.ALA_Manufacturer = els.LLA_Manufacturer = 0x1593;
        proc(0, wirelessMeter(0x12345678, false));
        proc(1, wirelessMeter(0x87654321, true));
        proc(2, els);
        QTRY_COMPARE(d->gridRows(), 3);
        struct Case {
            const char* text;
            bool readable, encrypted;
            QStringList shown;  // the application-layer addresses, in the grid's order
        };
        // Filter text is trimmed and matched without regard to case against names, addresses and
        // the hex manufacturer code. The two ticks choose readable and encrypted meters, and with
        // neither ticked no row shows.
        const Case cases[] = {
            {"", true, true, {"12345678", "87654321", "11112222"}},
            {"els", true, true, {"11112222"}},
            {"  ELS ", true, true, {"11112222"}},
            {"1593", true, true, {"11112222"}},  // the manufacturer's code
            {"8765", true, true, {"87654321"}},
            {"kam", true, true, {"12345678", "87654321"}},
            {"kam", true, false, {"12345678"}},
            {"kam", false, true, {"87654321"}},
            {"", false, false, {}},
            {"nothing", true, true, {}},
        };
        for (const auto& c : cases) {
            d->type("E_Filter", QString::fromLatin1(c.text));
            d->tick("CB_Filter_Readable", c.readable);
            d->tick("CB_Filter_Cripted", c.encrypted);
            QStringList shown;
            // Column 8 is the ALA address, used here as each row's identity.
            for (int row = 0; row < d->gridRows(); ++row) shown << d->cellText(row, 8);
            QCOMPARE(shown, c.shown);
        }
        // A click on a row of the filtered grid shows that meter.
        d->type("E_Filter", "8765");
        d->tick("CB_Filter_Readable", true);
        d->tick("CB_Filter_Cripted", true);
        // Row 0 of the filtered grid is meter 87654321. The click must map back through the filter
        // to that meter, not to the first row before filtering.
        d->clickRow(0);
        QVERIFY(d->wirelessTree()->topLevelItem(0)->text(0).contains("87654321"));
        // A meter whose next telegram reads moves to the readable ones at once.
        d->type("E_Filter", "");
        d->tick("CB_Filter_Readable", false);
        // With only encrypted meters shown and no text, meter 87654321 is the one row left.
        QCOMPARE(d->gridRows(), 1);
        // Its next telegram reads, so the filter drops it on the following refresh.
        proc(1, wirelessMeter(0x87654321, false));
        QTRY_COMPARE(d->gridRows(), 0);
    }

    void aMetersTelegramsInHexadecimal() {
        const auto proc = startReception();
        auto meter = wirelessMeter(0x12345678, false);
        scan::ReceivedTelegram telegram;
        telegram.when = meter.DateTime;
        telegram.bytes = {0x0E, 0x44, 0x2D, 0x2C, 0x78, 0x56, 0x34, 0x12, 0x1B, 0x16, 0x78, 0x02, 0x6C, 0x21, 0x28};
        // One record that starts at byte 11 and spans 4 bytes. The dump below puts it on its own
        // line at offset 000B, in brackets, after the first 11 bytes.
        telegram.records = {{11, 4, "Time Point = 01/08/17"}};
        // The same telegram is kept twice, the second copy marked decrypted. The view lists both,
        // numbered in the order they were kept.
        scan::keepTelegram(meter.Telegrams, telegram, 20);
        telegram.decrypted = true;
        scan::keepTelegram(meter.Telegrams, telegram, 20);
        proc(0, meter);
        // Meter 87654321 is heard but carries no kept telegrams.
        proc(1, wirelessMeter(0x87654321, true));  // heard, nothing kept
        QTRY_COMPARE(d->gridRows(), 2);

        QString shown, title;
        int marks = 0;
        d->whenShown<ui::TFTelegramView>([&](ui::TFTelegramView* view) {
            title = view->windowTitle();
            auto* text = view->findChild<QPlainTextEdit*>("M_Telegrams");
            shown = text->toPlainText();
            marks = static_cast<int>(text->extraSelections().size());
            QVERIFY(text->isReadOnly());
            // The clipboard is emptied first, so a matching clipboard afterwards shows that the
            // copy button put the text there.
            QGuiApplication::clipboard()->clear();
            QTest::mouseClick(view->findChild<QPushButton*>("Btn_CopyTelegrams"), Qt::LeftButton);
            QTest::mouseClick(view->findChild<QPushButton*>("Btn_Close"), Qt::LeftButton);
        });
        // The context menu action on row 0 opens the telegram view for that row's meter.
        d->chooseFromContextMenu(d->grid(), d->grid()->visualRect(d->cell(0, 2)).center(), "A_ShowTelegrams");
        QCOMPARE(title, QStringLiteral("Received Telegrams"));
        const QString hex =
            "0E 44 2D 2C 78 56 34 12 1B 16 78 02 6C 21 28\n"
            "0000  0E 44 2D 2C 78 56 34 12 1B 16 78\n"
            "000B  [02 6C 21 28]  Time Point = 01/08/17\n";
        QCOMPARE(shown, QStringLiteral("Manufacturer = KAM - Address = 12345678 - Version = 27 - Device Type = 22 "
                                       "(cold water) - \n\n#1  2024-03-14 12:34:56.000\n") +
                            hex + "\n#2  2024-03-14 12:34:56.000  (decrypted)\n" + hex);
        // One highlight per record per kept telegram: one record times two telegrams gives 2.
        QCOMPARE(marks, 2);  // each record's bytes highlighted
        QCOMPARE(QGuiApplication::clipboard()->text(), shown);
    }
};

CARDENOR_UI_TEST(ScanWirelessTest);

#include "ScanWirelessTest.moc"
