// Export Readings and copying rows in the Scan & Decode window: the file the user names holds the
// readings shown, as comma-separated text or as the command line's JSON; Ctrl+C copies the
// selected rows.
#include <QClipboard>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <fstream>
#include <sstream>
#include <thread>

#include "scan/MeterJson.h"
#include "scanui/ScanWindowDriver.h"
#include "scanui/TFTelegramView.h"
#include "scanui/TelegramHexText.h"
#include "support/UiTest.h"
#include "ui/FileDialog.h"

using namespace cardenor;
using cardenor::test::ScanWindowDriver;
using cardenor::test::wirelessMeter;

namespace {

// Reads the file as raw bytes so the CRLF line ends that csvLines checks reach it unchanged.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every line, the last included, must end in CRLF, or the list is empty and the row-count checks
// fail. The final terminator is chopped before splitting so no empty last element appears:
// "a\r\nb\r\n" gives ["a", "b"].
QStringList csvLines(const std::filesystem::path& path) {
    QString text = QString::fromStdString(readFile(path));
    if (!text.endsWith("\r\n")) return {};
    text.chop(2);
    return text.split("\r\n");
}

// Twelve columns, and each CSV export's first line must equal it exactly.
const QString kHeader = QStringLiteral(
    "Time,Primary address,Identification,Manufacturer,Version,Medium,Description,Value,Unit,Function,"
    "Storage number,Tariff");

}  // namespace

class ScanExportTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ScanWindowDriver> d;
    // Cleared in init, so a test that counts entries sees only its own clicks on Export Readings.
    QStringList m_asked;  // the files the save dialog was asked for: caption | suggested | filter

    // The save dialog answers `answer` (empty: cancelled).
    void answerSaveWith(const std::filesystem::path& answer) {
        // The path is captured by value, so a later call replaces this answer. An empty path gives
        // an empty QString, which the window takes as a cancel.
        ui::FileDialog::setInterceptor(
            [this, answer](const QString& caption, const QString& dir, const QString& filter) {
                m_asked << caption + "|" + dir + "|" + filter;
                return answer.empty() ? QString() : QString::fromStdString(answer.string());
            });
    }
    // The first meter's records fill CSV rows 1 to 3 and the second meter, at primary address 1,
    // starts on row 4; wiredReadingsAsCsv relies on this order.
    std::vector<scan::TSlave_MBus> threeMeters() const {
        return test::decodedMeters({"tecson", "abb_delta", "kamstrup_382_005"});
    }
    // Export writes one CSV row per record, so the row count is the sum of every meter's List_Var
    // sizes.
    std::size_t recordsOf(const std::vector<scan::TSlave_MBus>& meters) const {
        std::size_t n = 0;
        for (const auto& m : meters) n += m.List_Var.size();
        return n;
    }
    // The two wireless meters are a readable one (12345678) and an encrypted one (87654321), as
    // the grid and export checks below expect.
    void receiveTwoMetersAndStop() {
        cardenor::test::receiveTwoWirelessMeters(*d);
        d->endRun(1);
    }

private slots:
    // Each test gets a fresh driver under the "export" directory, built for model 7.
    void init() {
        d = std::make_unique<ScanWindowDriver>("export");
        d->make(7);
        m_asked.clear();
    }
    // The interceptor is dropped first, so no later test's save dialog is answered with this
    // test's path.
    void cleanup() {
        ui::FileDialog::setInterceptor({});
        d.reset();
    }

    // The button is hidden until a run ends, and a run that found nothing shows it disabled; a new
    // scan that finds meters leaves it shown with its label.
    void theButtonComesWithResults() {
        d->open();
        QVERIFY(!d->shown("Btn_ExportReadings"));
        d->startRun();
        QVERIFY(!d->shown("Btn_ExportReadings"));
        d->endRun(1, {});
        QVERIFY(d->shown("Btn_ExportReadings"));
        QVERIFY(!d->find<QPushButton>("Btn_ExportReadings")->isEnabled());  // nothing found, nothing to export
        d->click("Btn_NewScan");
        d->wiredScanFinding(threeMeters());
        QCOMPARE(d->find<QPushButton>("Btn_ExportReadings")->text(), QStringLiteral("Export Readings"));
        QVERIFY(d->shown("Btn_ExportReadings"));
    }

    // The dialog suggests readings.csv in the project directory and offers CSV before JSON.
    // mid(20) skips the 19-character time "YYYY-MM-DD HH:MM:SS" and its comma.
    void wiredReadingsAsCsv() {
        d->open();
        const auto meters = threeMeters();
        d->wiredScanFinding(meters);
        const auto file = d->dir / "readings-out.csv";
        answerSaveWith(file);
        d->click("Btn_ExportReadings");
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked[0], "Export Readings|" + QString::fromStdString((d->dir / "readings.csv").string()) +
                                 "|CSV, comma-separated (*.csv);;JSON (*.json)");
        const QStringList lines = csvLines(file);
        QCOMPARE(std::size_t(lines.size()), 1 + recordsOf(meters));
        QCOMPARE(lines[0], kHeader);
        // Every row starts with the time of the scan; the meter and its record follow.
        const QRegularExpression time("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,");
        // Each data row is checked on its own, so a failure prints the offending line.
        for (int i = 1; i < lines.size(); ++i) QVERIFY2(time.match(lines[i]).hasMatch(), qPrintable(lines[i]));
        QCOMPARE(lines[1].mid(20), QStringLiteral("0,78563412,TEC,16,1 (oil),External Temperature °C,9,,"
                                                  "Instantaneous value,0,0"));
        QCOMPARE(lines[3].mid(20), QStringLiteral("0,78563412,TEC,16,1 (oil),Volume m3,50,,Maximum value,0,1"));
        QVERIFY(lines[4].mid(20).startsWith("1,78563412,"));  // the second meter, at primary address 1
        // One Information box reports the written count and the chosen path.
        QCOMPARE(d->boxes->boxes.size(), std::size_t(1));
        QCOMPARE(d->boxes->boxes.back().kind, ui::MsgKind::Information);
        QCOMPARE(d->boxes->last(), QString::number(recordsOf(meters)) + " reading(s) written to " +
                                       QString::fromStdString(file.string()));
    }

    // The second meter gets three read telegrams and more announced, so the JSON must carry those
    // per-meter counts. The upper-case ".JSON" extension must still select JSON, and the file must
    // equal wiredMetersJson byte for byte.
    void wiredReadingsAsTheCommandLinesJson() {
        d->open();
        const auto meters = threeMeters();
        d->engine->readOutList.resize(meters.size());
        d->engine->readOutList[1].telegrams.resize(3);
        d->engine->readOutList[1].moreAnnounced = true;
        d->wiredScanFinding(meters);
        const auto file = d->dir / "readings.JSON";
        answerSaveWith(file);
        d->click("Btn_ExportReadings");
        const std::string json = readFile(file);
        QCOMPARE(json, scan::wiredMetersJson(meters, d->engine->readOutList));
        QVERIFY(json.find("\"telegrams\": 3, \"moreAnnounced\": true") != std::string::npos);
    }

    // A name without an extension gains ".csv"; no file is written under the bare name.
    void aNameWithoutExtensionIsCsv() {
        d->open();
        d->wiredScanFinding(threeMeters());
        answerSaveWith(d->dir / "plain");
        d->click("Btn_ExportReadings");
        QVERIFY(!std::filesystem::exists(d->dir / "plain"));
        QCOMPARE(csvLines(d->dir / "plain.csv").value(0), kHeader);
    }

    // Cancel still asks once, but it shows no message and leaves no CSV file in the directory.
    void cancelWritesNothing() {
        d->open();
        d->wiredScanFinding(threeMeters());
        answerSaveWith({});
        d->click("Btn_ExportReadings");
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(d->boxes->boxes.empty());
        for (const auto& entry : std::filesystem::directory_iterator(d->dir))
            QVERIFY2(entry.path().extension() != ".csv", entry.path().c_str());
    }

    // A missing folder makes the write fail, which is reported by a single Error box. The folder
    // is not created along the way.
    void aFileThatCannotBeWrittenIsSaid() {
        d->open();
        d->wiredScanFinding(threeMeters());
        answerSaveWith(d->dir / "no-such-folder" / "out.csv");
        d->click("Btn_ExportReadings");
        QCOMPARE(d->boxes->boxes.size(), std::size_t(1));
        QCOMPARE(d->boxes->boxes.back().kind, ui::MsgKind::Error);
        QVERIFY(d->boxes->last().startsWith("The readings could not be written: "));
        QVERIFY(!std::filesystem::exists(d->dir / "no-such-folder"));
    }

    // A wireless row carries the time the meter was heard rather than the scan time, and its
    // primary address column is empty. The same results are then exported again as JSON.
    void wirelessReadingsAtTheTimeHeard() {
        receiveTwoMetersAndStop();
        QVERIFY(d->shown("Btn_ExportReadings"));
        const auto file = d->dir / "radio.csv";
        answerSaveWith(file);
        d->click("Btn_ExportReadings");
        const QStringList lines = csvLines(file);
        // The readable meter's records without its idle filler; the encrypted meter has none.
        const auto records = test::decodedMeters({"tecson"}).front().List_Var.size();
        QCOMPARE(std::size_t(lines.size()), 1 + records);
        QCOMPARE(lines[1], QStringLiteral("2024-03-14 12:34:56,,12345678,KAM,27,22 (cold water),"
                                          "External Temperature °C,9,,Instantaneous value,0,0"));

        const auto jsonFile = d->dir / "radio.json";
        answerSaveWith(jsonFile);
        d->click("Btn_ExportReadings");
        const std::string json = readFile(jsonFile);
        QCOMPARE(std::count(json.begin(), json.end(), '\n'), 4);  // "[", two meters, "]"
        // Meters appear in the order they were received, and each one carries a "reason" field.
        QVERIFY(json.find("\"ALA_Id\": \"12345678\"") < json.find("\"ALA_Id\": \"87654321\""));
        QVERIFY(json.find("\"reason\": ") != std::string::npos);
    }

    // The meter row is clicked first and its second child is Ctrl+clicked, so both are selected.
    // The copy puts a child on its own line, indented by two spaces.
    void ctrlCCopiesTheSelectedTreeRows() {
        d->open();
        d->wiredScanFinding(threeMeters());
        auto* tree = d->tree();
        auto* meter = tree->topLevelItem(0);
        auto* volume = meter->child(1);
        tree->expandItem(meter);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(meter).center());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, tree->visualItemRect(volume).center());
        // Clearing first keeps stale clipboard text from passing the comparison.
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(tree, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), meter->text(0) + "\n  " + volume->text(0));
    }

    // Row 1 is the encrypted meter. Its cells are copied tab-separated, one per grid column.
    void ctrlCCopiesTheSelectedGridRow() {
        receiveTwoMetersAndStop();
        d->clickRow(1);
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(d->grid(), QKeySequence::Copy);
        const QStringList cells = QGuiApplication::clipboard()->text().split('\t');
        QCOMPARE(cells.size(), d->grid()->model()->columnCount());
        QCOMPARE(cells.value(0), QStringLiteral("2"));
        QCOMPARE(cells.value(4), QStringLiteral("87654321"));
    }

    // Export Readings and Ctrl+C take the meters the filtered grid shows, not the hidden ones.
    void exportAndCopyTakeTheMetersShown() {
        receiveTwoMetersAndStop();
        // Unticking the readable filter leaves only the encrypted meter, so the JSON must equal a
        // one-meter wirelessMetersJson.
        d->tick("CB_Filter_Readable", false);  // only the encrypted meter stays
        QCOMPARE(d->gridRows(), 1);
        const auto json = d->dir / "shown.json";
        answerSaveWith(json);
        d->click("Btn_ExportReadings");
        QCOMPARE(readFile(json), scan::wirelessMetersJson({wirelessMeter(0x87654321, true)}));
        d->tick("CB_Filter_Readable", true);
        // Ticking the filter back and typing part of the readable meter's id hides the encrypted
        // meter, so every CSV row must name 12345678.
        d->type("E_Filter", "1234");  // only the readable meter
        const auto csv = d->dir / "shown.csv";
        answerSaveWith(csv);
        d->click("Btn_ExportReadings");
        const QStringList lines = csvLines(csv);
        QVERIFY(lines.size() > 1);
        for (int i = 1; i < lines.size(); ++i) QVERIFY2(lines[i].contains("12345678"), qPrintable(lines[i]));

        // Row 0 of the filtered grid is the readable meter; a single selected row copies without
        // any newline.
        d->clickRow(0);
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(d->grid(), QKeySequence::Copy);
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(!copied.contains('\n'));
        QCOMPARE(copied.split('\t').value(8), QStringLiteral("12345678"));
    }

    // The wired meter's menu in the result tree shows the telegrams read from it.
    void wiredMetersTelegramsInHexadecimal() {
        // Two wired meters are decoded, and the telegram view opened from the second one's context
        // menu is read here.
        d->open();
        const auto meters = test::decodedMeters({"tecson", "abb_delta"});
        d->wiredScanFinding(meters);
        QString shown;
        // The handler is registered before the menu is used; it copies the text and closes the
        // view so the test can go on.
        d->whenShown<ui::TFTelegramView>([&](ui::TFTelegramView* view) {
            shown = view->findChild<QPlainTextEdit*>("M_Telegrams")->toPlainText();
            QTest::mouseClick(view->findChild<QPushButton*>("Btn_Close"), Qt::LeftButton);
        });
        auto* second = d->tree()->topLevelItem(1);
        // Scrolling first makes sure the item's rectangle lies in the viewport before the
        // right-click lands on it.
        d->tree()->scrollToItem(second);
        d->chooseFromContextMenu(d->tree(), d->tree()->visualItemRect(second).center(), "A_ShowTelegrams");
        const auto& kept = meters[1].Telegrams;
        QCOMPARE(kept.size(), std::size_t(1));
        QVERIFY(kept[0]->records.size() >= 3);
        // The view shows the meter's tree text, a blank line, "#1", then the hex text of its
        // single kept telegram.
        QCOMPARE(shown, second->text(0) + "\n\n#1\n" + QString::fromStdString(scanui::telegramHexText(*kept[0])));
        QVERIFY(shown.contains("]  "));
    }
};

CARDENOR_UI_TEST(ScanExportTest);

#include "ScanExportTest.moc"
