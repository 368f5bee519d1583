// Wireless reception in the Scan & Decode window: the grid fed from the listener's thread, the
// meter tree with its ticks, the key dialog, saving the wireless network, and closing.
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <thread>

#include "network/NetworkDocument.h"
#include "scanui/ScanWindowDriver.h"
#include "scanui/TFInsertKeyWireless.h"
#include "support/UiTest.h"

using namespace cardenor;
using cardenor::test::ScanWindowDriver;
using cardenor::test::wirelessMeter;

namespace {

const QColor kLightRed(255, 187, 185);
const QColor kLightGreen(168, 255, 168);

QStringList rowTexts(QTableWidget* grid, int row) {
    QStringList texts;
    for (int c = 0; c < grid->columnCount(); ++c) texts << (grid->item(row, c) ? grid->item(row, c)->text() : "-");
    return texts;
}

}  // namespace

class ScanWirelessTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScanWindowDriver> d;

    // Starts reception and lets the listener report a readable meter (index 0) and an
    // encrypted one (index 1) from its own thread.
    void receiveTwoMeters() {
        d->open();
        d->choose("CB_ScanMethod", "M-Bus Wireless");
        d->startRun();
        const auto proc = d->engine->wirelessStarts.back().Proc_Wireless;
        std::thread listener([&] {
            proc(0, wirelessMeter(0x12345678, false));
            proc(1, wirelessMeter(0x87654321, true));
        });
        listener.join();
        QTRY_COMPARE(d->grid()->rowCount(), 2);
        QTRY_VERIFY(d->grid()->item(1, 0) && d->grid()->item(1, 0)->text() == "2");
    }

private slots:
    void init() {
        d = std::make_unique<ScanWindowDriver>("wireless");
        d->make(7);
    }
    void cleanup() { d.reset(); }

    void gridStartsWithOneWhiteRow() {
        d->open();
        d->choose("CB_ScanMethod", "M-Bus Wireless");
        d->startRun();
        QCOMPARE(d->grid()->rowCount(), 1);
        for (int c = 0; c < 13; ++c) {
            QCOMPARE(d->grid()->item(0, c)->text(), QString());
            QCOMPARE(d->grid()->item(0, c)->background().color(), QColor(Qt::white));
        }
    }

    void gridRowsAndColours() {
        receiveTwoMeters();
        auto* grid = d->grid();
        QCOMPARE(rowTexts(grid, 0), (QStringList{"1", "14/03/2024 12:34:56", "0x44", "KAM(2C2D)", "12345678", "27 (1B)",
                                                 "22 (16)", "KAM(2C2D)", "12345678", "27 (1B)", "22 (16)", "-82", ""}));
        QCOMPARE(rowTexts(grid, 1).mid(7, 2), (QStringList{"KAM(2C2D)", "87654321"}));
        for (int c = 1; c < 13; ++c) {
            QCOMPARE(grid->item(0, c)->background().color(), kLightGreen);
            QCOMPARE(grid->item(1, c)->background().color(), kLightRed);
        }
        QVERIFY(grid->item(0, 0)->background().color() != kLightGreen);  // the number column keeps its colour
        QVERIFY(grid->item(1, 0)->background().color() != kLightRed);
        // The "Cripted" column shows image 0 for the encrypted meter, image 1 otherwise.
        QCOMPARE(grid->item(1, 12)->data(Qt::UserRole).toInt(), 0);
        QCOMPARE(grid->item(0, 12)->data(Qt::UserRole).toInt(), 1);
        QVERIFY(!grid->item(0, 12)->icon().isNull());
        QVERIFY(grid->item(0, 12)->icon().cacheKey() != grid->item(1, 12)->icon().cacheKey());
    }

    void burstOfTelegramsIsOneRefresh() {
        d->open();
        d->choose("CB_ScanMethod", "M-Bus Wireless");
        d->startRun();
        const auto proc = d->engine->wirelessStarts.back().Proc_Wireless;
        constexpr int kTelegrams = 3000;
        constexpr int kMeters = 40;
        std::thread listener([&] {
            for (int i = 0; i < kTelegrams; ++i) {
                auto meter = wirelessMeter(0x1000 + i % kMeters, false);
                meter.RSSI = static_cast<std::int8_t>(-(i % 100));
                proc(i % kMeters, meter);
            }
        });
        listener.join();  // the GUI thread was busy: every telegram waits for the same refresh
        QElapsedTimer clock;
        clock.start();
        QTRY_COMPARE(d->grid()->rowCount(), kMeters);
        QTRY_COMPARE(d->window->wirelessRefreshes(), 1);
        qInfo("%d telegrams of %d meters reached the grid in one refresh, %lld ms after the burst", kTelegrams, kMeters,
              static_cast<long long>(clock.elapsed()));
        for (int m = 0; m < kMeters; ++m) {
            const int last = kTelegrams - kMeters + m;  // the newest telegram of meter m
            QCOMPARE(d->grid()->item(m, 11)->text(), QString::number(-(last % 100)));
            QCOMPARE(d->grid()->item(m, 4)->text(),
                     QStringLiteral("%1").arg(0x1000 + m, 8, 16, QLatin1Char('0')).toUpper());
        }
        // Later telegrams make a later refresh.
        proc(3, wirelessMeter(0x1003, true));
        QTRY_COMPARE(d->window->wirelessRefreshes(), 2);
        QCOMPARE(d->grid()->item(3, 1)->background().color(), kLightRed);
    }

    void clickShowsTheMeterTree() {
        receiveTwoMeters();
        d->clickRow(0);
        auto* tree = d->wirelessTree();
        QCOMPARE(tree->topLevelItemCount(), 1);
        auto* meter = tree->topLevelItem(0);
        QCOMPARE(meter->text(0),
                 QStringLiteral(
                     "Manufacturer = KAM - Address = 12345678 - Version = 27 - Device Type = 22 (cold water) - "));
        QCOMPARE(meter->checkState(0), Qt::Checked);
        // The three records of the telegram; its idle filler is no reading and has no row.
        QCOMPARE(meter->childCount(), 3);
        QCOMPARE(meter->child(2)->text(0), QStringLiteral("Value = 50 - Type = Volume m3 (maximum, tariff 1)"));
        QCOMPARE(meter->child(2)->childCount(), 12);
        QCOMPARE(meter->child(2)->child(11)->text(0), QStringLiteral("DATA = $8813"));
        for (int c = 0; c < meter->childCount(); ++c) QVERIFY(meter->child(c)->text(0) != "Idle Filler");

        d->clickRow(1);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Manufacturer = KAM - Address = 87654321 - Version = "
                                                                "27 - Device Type = 22 (cold water) - CRIPTED!! (no key)"));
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
        d->tick("CB_Opt_Check_BCD_to_Int", true);
        d->choose("CB_ScanMethod", "M-Bus Wired");
        d->tick("CB_Opt_SND_NKE", true);
        d->type("E_Opt_Cut_After", "9");
        d->choose("CB_ScanBy", "Secondary Address");
        d->click("Btn_SaveConf");
        QCOMPARE(d->engine->wirelessSaves.size(), std::size_t(1));
        QVERIFY(d->engine->wiredSaves.empty());
        const auto& save = d->engine->wirelessSaves.back();
        QVERIFY(save.checkBcd);
        QCOMPARE(save.meters.size(), std::size_t(2));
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
        d->whenShown<ui::TFModbusStartAdd_SD>([](ui::TFModbusStartAdd_SD* dialog) {
            auto* grid = dialog->findChild<QTableWidget*>("ASG_ModStartAdd");
            QCOMPARE(grid->rowCount(), 2);
            QCOMPARE(grid->item(0, 0)->text(), QString::number(0x12345678));
            QCOMPARE(grid->item(1, 0)->text(), QString::number(0x87654321u));  // never negative
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
        });
        d->click("Btn_SaveConfManual");
        QCOMPARE(d->engine->wirelessSaves.size(), std::size_t(1));
        // The second meter starts after the first one's registers.
        const auto& starts = d->engine->wirelessSaves.back().data.SMN_Array;
        QCOMPARE(starts.size(), std::size_t(2));
        QCOMPARE(starts[0], 1);
        QVERIFY(starts[1] > 1);
        QCOMPARE(d->engine->wirelessSaves.back().data.StartModnode, 1);
    }

    void aMeterTheNetworkHoldsIsSkippedWhenAdding() {
        // The network holds the first meter (manufacturer 2C2D, identification 12345678) with a
        // value at register 10.
        TNodo radio;
        radio.Enable = 1;
        radio.Description = "KAM";
        radio.MBus_Type = 0;
        radio.wMBus_ManID = std::to_string(0x2C2D);
        radio.wMBus_Add = std::to_string(0x12345678);
        TVariabile volume;
        volume.Enable = true;
        volume.Description = "Volume";
        volume.Dimension = 1;
        volume.Modbus_Register = 10;
        radio.Var_List = {volume};
        QCOMPARE(WriteNetworkDocument(d->state->File_MBus, {radio}, 7), std::string());
        receiveTwoMeters();
        d->endRun(1);

        d->boxes->answers = {ui::MsgAnswer::Yes, ui::MsgAnswer::Yes};
        d->whenShown<ui::TFScanModbusStart>([](ui::TFScanModbusStart* dialog) {
            QCOMPARE(dialog->findChild<QLineEdit*>("E_StartModAdd")->text(), QStringLiteral("11"));
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
        });
        d->click("Btn_SaveConf");
        QCOMPARE(d->boxes->texts()[1],
                 QStringLiteral("The network already holds these meters:\n- 305419896: node 1 "
                                "\"KAM\"\nSkip them, add them again anyway, or cancel the save?"));
        QCOMPARE(d->engine->wirelessSaves.size(), std::size_t(1));
        const auto& save = d->engine->wirelessSaves.back();
        QCOMPARE(save.data.Append, 1);
        QCOMPARE(save.data.Mod_Start, 11);
        QCOMPARE(save.meters.size(), std::size_t(1));
        QCOMPARE(save.meters[0].ALA_Address, static_cast<std::int32_t>(0x87654321));
    }

    void keyDialogChecksAndSendsTheKey() {
        receiveTwoMeters();
        d->whenShown<ui::TFInsertKeyWireless>([this](ui::TFInsertKeyWireless* dialog) {
            QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
            QCOMPARE(dialog->size(), QSize(481, 47));
            const QRect window(d->window->mapToGlobal(QPoint(0, 0)), d->window->size());
            QVERIFY(window.contains(dialog->geometry()));
            QCOMPARE(dialog->findChild<QLabel*>("L_Key")->text(), QStringLiteral("Insert Key (HEX)"));
            auto* key = dialog->findChild<QLineEdit*>("E_Key");
            auto* ok = dialog->findChild<QPushButton*>("Btn_OK");
            ScanWindowDriver::typeInto(key, "2b7e1516");
            QCOMPARE(key->text(), QStringLiteral("2B7E1516"));
            QTest::mouseClick(ok, Qt::LeftButton);
            QCOMPARE(d->boxes->last(), QStringLiteral("Error!! The Key must contain 16 bytes (32 characters in HEX)"));
            QVERIFY(dialog->isVisible());
            ScanWindowDriver::typeInto(key, "2b7e151628aed2a6abf7158809cf4f3g");
            QTest::mouseClick(ok, Qt::LeftButton);
            QCOMPARE(d->boxes->last(), QStringLiteral("Error!! Acceptable characters are from 0 to 9 and from A to F"));
            QVERIFY(dialog->isVisible());
            ScanWindowDriver::typeInto(key, "2b7e151628aed2a6abf7158809cf4f3c99");  // two too many
            QCOMPARE(key->text(), QStringLiteral("2B7E151628AED2A6ABF7158809CF4F3C"));
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        d->doubleClickRow(1);
        QCOMPARE(d->engine->keys.size(), std::size_t(1));
        QCOMPARE(d->engine->keys.back().index, 1);
        const std::array<std::uint8_t, 16> fips197{0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6,
                                                   0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C};
        QVERIFY(d->engine->keys.back().bytes == fips197);
        QCOMPARE(d->boxes->boxes.size(), std::size_t(2));

        // Until the meter's next telegram the row says the key waits for it.
        QCOMPARE(d->grid()->item(1, 12)->text(), QStringLiteral("key entered, waiting for the next telegram"));

        // Cancel sends nothing; the next opening shows the key the meter has now.
        d->whenShown<ui::TFInsertKeyWireless>([](ui::TFInsertKeyWireless* dialog) {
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
        QCOMPARE(d->grid()->item(1, 12)->text(), QStringLiteral("no key"));
        QCOMPARE(d->grid()->item(0, 12)->text(), QString());  // a plain meter needs no word
        d->whenShown<ui::TFInsertKeyWireless>([](ui::TFInsertKeyWireless* dialog) {
            QCOMPARE(dialog->findChild<QLineEdit*>("E_Key")->text(), QString());  // no key yet
            ScanWindowDriver::typeInto(dialog->findChild<QLineEdit*>("E_Key"), "000102030405060708090A0B0C0D0E0F");
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
        });
        d->doubleClickRow(1);
        QCOMPARE(d->grid()->item(1, 12)->text(), QStringLiteral("key entered, waiting for the next telegram"));

        const auto proc = d->engine->wirelessStarts.back().Proc_Wireless;
        auto wrong = wirelessMeter(0x87654321, true);
        wrong.Cripted_Reason = scan::WirelessUnreadable::WrongKey;
        wrong.Enable_Key = true;
        proc(1, wrong);
        QTRY_COMPARE(d->grid()->item(1, 12)->text(), QStringLiteral("wrong key"));
        QCOMPARE(d->grid()->item(1, 3)->background().color(), kLightRed);
        d->clickRow(1);
        QCOMPARE(d->wirelessTree()->topLevelItem(0)->text(0),
                 QStringLiteral("Manufacturer = KAM - Address = 87654321 - Version = 27 - Device Type = 22 (cold water) - "
                                "CRIPTED!! (wrong key)"));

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
            QTRY_COMPARE(d->grid()->item(1, 12)->text(), QString::fromLatin1(r.text));
            QVERIFY(d->wirelessTree()->topLevelItem(0)->text(0).endsWith(QStringLiteral("(%1)").arg(r.text)));
        }

        auto opened = wirelessMeter(0x87654321, false);
        opened.Decrypted = true;
        proc(1, opened);
        QTRY_COMPARE(d->grid()->item(1, 12)->text(), QStringLiteral("decrypted"));
        QCOMPARE(d->grid()->item(1, 3)->background().color(), kLightGreen);
        QCOMPARE(d->wirelessTree()->topLevelItem(0)->childCount(), 3);
    }

    void keyTheWorkerRefusesIsReported() {
        receiveTwoMeters();
        d->engine->acceptKey = false;
        d->whenShown<ui::TFInsertKeyWireless>([](ui::TFInsertKeyWireless* dialog) {
            ScanWindowDriver::typeInto(dialog->findChild<QLineEdit*>("E_Key"), "000102030405060708090A0B0C0D0E0F");
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
        });
        d->doubleClickRow(1);
        QCOMPARE(d->engine->keys.size(), std::size_t(1));
        QCOMPARE(d->boxes->texts(), QStringList{QString::fromStdString(d->state->Messages[445])});
    }

    void doubleClickOnAReadableMeterDoesNothing() {
        receiveTwoMeters();
        bool opened = false;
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
        QVERIFY(!d->window->isVisible());
        // Abort, up to 100 ms for the run to end, then the worker idles.
        QCOMPARE(d->engine->log, (std::vector<std::string>{"open", "clearSlaves", "startWired", "abort", "close"}));
        QVERIFY(clock.elapsed() >= 100);
        QVERIFY(!d->window->findChild<QTimer*>("T_InScan")->isActive());

        // A worker that ends its run when aborted is not waited for; the next showing is idle.
        d->open();
        QCOMPARE(d->window->currentStyle(), 1);
        d->startRun();
        d->engine->abortEndsRun = true;
        const int polls = d->engine->inScanPolls;
        d->window->close();
        QCOMPARE(d->engine->inScanPolls - polls, 1);  // asked once, found the run ended, waited no more
        QCOMPARE(d->engine->count("close"), 2);
    }
};

CARDENOR_UI_TEST(ScanWirelessTest);

#include "ScanWirelessTest.moc"
