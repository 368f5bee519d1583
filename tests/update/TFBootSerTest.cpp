/*
 * Drives the serial firmware-update dialog TFBootSer through Qt Test, clicking and typing as a
 * user would, and checks its captions, port list, page flow and the updater command it launches.
 * Before each test, init makes a fresh temporary workspace. It holds the three updater programs
 * and a dev folder, and the dialog reads the plain files in that folder as serial ports through
 * setPortSource. Most tests create LaunchRecorder and MessageBoxRecorder objects before the dialog
 * so they can catch launches and boxes. The last test lets the updater really run and reads back
 * what it recorded.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <memory>

#include "base/SerialPorts.h"
#include "support/MessageBoxRecorder.h"
#include "support/UiTest.h"
#include "ui/UiText.h"
#include "update/TFBootSer.h"
#include "update/UpdateTestSupport.h"

using cardenor::AppState;
using cardenor::ui::fromPath;
using cardenor::ui::TFBootSer;
namespace fs = std::filesystem;

namespace {

// Looks a child up by type and object name; callers dereference the result at once, so every name
// used here must exist in the dialog.
template <class T>
T* find(QWidget& dialog, const char* name) {
    return dialog.findChild<T*>(name);
}

// A click on the box itself, where a user clicks.
void clickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

// Creates an empty file, or empties an existing one; the tests only need it to exist, either as a
// port device in the dev folder or as an updater program in the workspace.
void touch(const fs::path& file) { std::ofstream(file) << ""; }

}  // namespace

class TFBootSerTest : public QObject {
    Q_OBJECT

private:
    // Recreated by init before each test, so no test sees files left by another; QTemporaryDir
    // removes the folder when it is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The dev folder inside the workspace; only files a test puts here are offered as ports.
    fs::path m_dev;

    fs::path root() const { return cardenor::ui::toPath(m_dir->path()); }

    // Ports are the serial device files of a folder of our own, read by the real enumeration.
    void usePorts(TFBootSer& dialog) {
        // Captured by value, so the port source keeps its own copy of the folder path.
        const fs::path dev = m_dev;
        // The dialog calls this source again on each show and on each refresh click, as the tests
        // below check, so files added or removed in between show up.
        dialog.setPortSource([dev] { return cardenor::EnumPorts(dev); });
    }
    // The expected command lines rely on firmware lying under MASTER and on the bin folder under
    // PROJECTS/Plant A, a name with a blank.
    AppState stateFor(int type, const fs::path& app) {
        AppState state(type);
        state.App_Dir = app;
        state.Master_Dir = app / "MASTER";
        state.Project_Dir = app / "PROJECTS" / "Plant A";
        return state;
    }
    // The text a port is expected to have in the combo: its full path inside the dev folder, as
    // fromPath writes it.
    QString port(const char* name) const { return fromPath(m_dev / name); }
    // Reads the combo entries in order, so a test can compare the whole list including its sort
    // order.
    QStringList items(TFBootSer& dialog) {
        QStringList out;
        auto* list = find<QComboBox>(dialog, "CB_Com");
        for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
        return out;
    }
    // Reaching page 2 needs at least one port, else Next shows an error and stays on page 1; on
    // page 2 Next and Cancel are hidden. A failing QVERIFY here returns only from this helper, and
    // the caller carries on.
    void goToOptions(TFBootSer& dialog) {
        QTest::mouseClick(find<QPushButton>(dialog, "Btn_Next"), Qt::LeftButton);
        QVERIFY(find<QWidget>(dialog, "Page2")->isVisible());
        QVERIFY(!find<QPushButton>(dialog, "Btn_Next")->isVisible());
        QVERIFY(!find<QPushButton>(dialog, "Btn_Cancel")->isVisible());
    }

private slots:
    // QtTest runs this before every test function; the folder name has a blank, so every path the
    // dialog builds contains one.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/cardenor serial XXXXXX");
        QVERIFY(m_dir->isValid());
        m_dev = root() / "dev";
        fs::create_directories(m_dev);
        // The maker's updaters, put into the workspace.
        for (const char* updater : {"Ser_83230_Update", "Ser_83220_Update", "Ser_83250_Update"})
            touch(root() / updater);
    }

    // Type 4 is expected to show code SW83230 and to start with all four option boxes ticked.
    void createdWithAllBoxesAndCaptions() {
        AppState state = stateFor(4, root());
        TFBootSer dialog(state);
        QCOMPARE(dialog.windowTitle(), QString("Update Device by Serial"));
        QCOMPARE(find<QLabel>(dialog, "L_SW_Code")->text(), QString("SW83230"));
        const char* steps[] = {"L_Steps1", "L_Steps2", "L_Steps3", "L_Steps4", "L_Steps5"};
        const char* texts[] = {"Follow these steps to update from RS232:", "1 - Turn OFF the Device",
                               "2 - Use the Dip-Switch to set the Boot Mode", "3 - Select the COM Port for the Update",
                               "4 - Turn ON the Device"};
        // The steps and texts arrays are compared pairwise, so both must keep five entries in the
        // same order.
        for (int i = 0; i < 5; ++i) QCOMPARE(find<QLabel>(dialog, steps[i])->text(), QString(texts[i]));
        QCOMPARE(find<QPushButton>(dialog, "Btn_COM_List")->toolTip(), QString("Update COM Ports List"));
        QCOMPARE(find<QPushButton>(dialog, "Btn_Update")->text(), QString("Execute Update Firmware"));
        for (const char* name : {"CB_Firmware", "CB_Read_Firm", "CB_Conf", "CB_Read_Conf"})
            QVERIFY2(find<QCheckBox>(dialog, name)->isChecked(), name);
        QCOMPARE(find<QCheckBox>(dialog, "CB_Read_Firm")->text(), QString("Read Firmware After Write"));
    }

    // Ports are created out of order and next to a file named console, to check both the filtering
    // and the sorting of the enumeration.
    void portsReadOnEveryShowAndByTheButton() {
        touch(m_dev / "ttyS4");
        touch(m_dev / "ttyS1");
        touch(m_dev / "console");
        AppState state = stateFor(4, root());
        TFBootSer dialog(state);
        usePorts(dialog);
        dialog.show();
        auto* list = find<QComboBox>(dialog, "CB_Com");
        // ttyS1 comes before ttyS4 although ttyS4 was created first, and console is not offered.
        QCOMPARE(items(dialog), (QStringList{port("ttyS1"), port("ttyS4")}));
        QCOMPARE(list->currentText(), port("ttyS1"));

        touch(m_dev / "ttyUSB7");
        // Selecting ttyS4 before the refresh checks what happens to the choice when the list is
        // read again.
        list->setCurrentIndex(1);
        QTest::mouseClick(find<QPushButton>(dialog, "Btn_COM_List"), Qt::LeftButton);
        QCOMPARE(items(dialog), (QStringList{port("ttyS1"), port("ttyS4"), port("ttyUSB7")}));
        // After the refresh the choice of ttyS4 is not kept: the first entry, ttyS1, is current
        // again.
        QCOMPARE(list->currentText(), port("ttyS1"));

        // Removing ttyS1 and reopening checks that show reads the ports again; ttyS4, now first,
        // becomes current.
        fs::remove(m_dev / "ttyS1");
        dialog.close();
        dialog.show();
        QCOMPARE(items(dialog), (QStringList{port("ttyS4"), port("ttyUSB7")}));
        QCOMPARE(list->currentText(), port("ttyS4"));
    }

    // As the main window uses it: one dialog, opened with exec() after each Update Device.
    void everyExecStartsOnTheFirstPageWithFreshPorts() {
        touch(m_dev / "ttyS2");
        AppState state = stateFor(4, root());
        TFBootSer dialog(state);
        usePorts(dialog);
        QStringList seen;
        // Records the port list and the visible page, then leaves page 1 with Next and closes,
        // which ends exec; the second exec must still start on page 1.
        const auto visit = [&] {
            seen << items(dialog).join(",");
            seen << (find<QWidget>(dialog, "Page1")->isVisible() ? "page 1" : "page 2");
            QTest::mouseClick(find<QPushButton>(dialog, "Btn_Next"), Qt::LeftButton);
            dialog.close();
        };
        // A zero-delay single shot runs only once exec's event loop is running, so the dialog is
        // already shown when visit looks at it.
        QTimer::singleShot(0, &dialog, visit);
        dialog.exec();
        touch(m_dev / "ttyS3");
        QTimer::singleShot(0, &dialog, visit);
        dialog.exec();
        // The second entry list includes ttyS3, created between the two exec calls, so each exec
        // reads the ports afresh.
        QCOMPARE(seen, (QStringList{port("ttyS2"), "page 1", port("ttyS2") + "," + port("ttyS3"), "page 1"}));
    }

    void nextWithoutPortRefuses() {
        cardenor::test::MessageBoxRecorder boxes;
        AppState state = stateFor(4, root());
        TFBootSer dialog(state);
        usePorts(dialog);
        dialog.show();
        // The dev folder is empty here, so the combo has no entry.
        QCOMPARE(find<QComboBox>(dialog, "CB_Com")->count(), 0);
        QTest::mouseClick(find<QPushButton>(dialog, "Btn_Next"), Qt::LeftButton);
        // Exactly one error box, with this text, and the dialog stays on page 1.
        QCOMPARE(boxes.texts(), QStringList{"Error! Select the COM port to use for the Update"});
        QCOMPARE(boxes.boxes.front().kind, cardenor::ui::MsgKind::Error);
        QVERIFY(find<QWidget>(dialog, "Page1")->isVisible());
        QVERIFY(!find<QWidget>(dialog, "Page2")->isVisible());
    }

    // Each row gives a model type, the boxes to untick, the expected updater, the four option
    // words and the firmware file. A ticked box gives its code (FW, FR, PW, PR in box order), and
    // an unticked one gives NO in the same slot.
    void commandLineFollowsTheBoxes_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("untick");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("firmware");
        QTest::newRow("type 4 all") << 4 << QStringList{} << "Ser_83230_Update" << QStringList{"FW", "FR", "PW", "PR"}
                                    << "sim83230.sim";
        QTest::newRow("type 4 none") << 4 << QStringList{"CB_Firmware", "CB_Read_Firm", "CB_Conf", "CB_Read_Conf"}
                                     << "Ser_83230_Update" << QStringList{"NO", "NO", "NO", "NO"} << "sim83230.sim";
        QTest::newRow("type 4 configuration only")
            << 4 << QStringList{"CB_Firmware", "CB_Read_Firm"} << "Ser_83230_Update"
            << QStringList{"NO", "NO", "PW", "PR"} << "sim83230.sim";
        QTest::newRow("type 1 all") << 1 << QStringList{} << "Ser_83220_Update" << QStringList{"FW", "FR", "PW", "PR"}
                                    << "sim83220.sim";
        QTest::newRow("type 1 no read-back") << 1 << QStringList{"CB_Read_Firm", "CB_Read_Conf"} << "Ser_83220_Update"
                                             << QStringList{"FW", "NO", "PW", "NO"} << "sim83220.sim";
        // Unticking only CB_Conf turns just the third slot into NO, so configuration read-back is
        // still sent on its own.
        QTest::newRow("type 5") << 5 << QStringList{"CB_Conf"} << "Ser_83250_Update"
                                << QStringList{"FW", "FR", "NO", "PR"} << "sim83250.sim";
    }
    void commandLineFollowsTheBoxes() {
        QFETCH(int, type);
        QFETCH(QStringList, untick);
        QFETCH(QString, program);
        QFETCH(QStringList, options);
        QFETCH(QString, firmware);
        cardenor::test::LaunchRecorder launches;
        touch(m_dev / "ttyUSB0");
        AppState state = stateFor(type, root());
        TFBootSer dialog(state);
        usePorts(dialog);
        dialog.show();
        goToOptions(dialog);
        // Unticks with a real mouse click through clickBox rather than setChecked, so the dialog
        // gets the same events as from a user.
        for (const auto& name : untick) clickBox(find<QCheckBox>(dialog, qPrintable(name)));
        QTest::mouseClick(find<QPushButton>(dialog, "Btn_Update"), Qt::LeftButton);

        // Exactly one launch, of the updater named for this type, in the workspace root given as
        // App_Dir.
        QCOMPARE(launches.requests.size(), size_t(1));
        QCOMPARE(launches.requests[0].program, fromPath(root() / program.toStdString()));
        // Argument order: port, the four option words, the firmware under MASTER, then the
        // project's bin folder.
        const QStringList expected = QStringList{port("ttyUSB0")} + options +
                                     QStringList{fromPath(root() / "MASTER" / firmware.toStdString()),
                                                 fromPath(root() / "PROJECTS" / "Plant A" / "bin" / "")};
        QCOMPARE(launches.requests[0].arguments, expected);
        // Appending an empty component to a std::filesystem path adds a trailing separator, and
        // the updater must receive the folder with it.
        QVERIFY(launches.requests[0].arguments.last().endsWith("/bin/"));
        QVERIFY(!launches.requests[0].hidden);
        // Starting the update leaves the dialog open and the launch visible.
        QVERIFY(dialog.isVisible());
    }

    // With the keyboard alone: Enter is Next, but never starts the updater, which rewrites the
    // converter's flash; Space on Update does.
    void keyboardEnterGoesOnButNeverStartsTheUpdate() {
        cardenor::test::LaunchRecorder launches;
        touch(m_dev / "ttyUSB0");
        AppState state = stateFor(4, root());
        TFBootSer dialog(state);
        usePorts(dialog);
        dialog.show();
        // Key events only reach focused widgets in an active window, so the test waits for
        // activation before typing.
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* ports = find<QComboBox>(dialog, "CB_Com");
        ports->setFocus();
        // Return in the port combo acts as Next and moves to page 2.
        QTest::keyClick(ports, Qt::Key_Return);
        QVERIFY(find<QWidget>(dialog, "Page2")->isVisible());
        cardenor::test::enterNeverStartsTheUpdate(dialog, "Btn_Update", launches);
    }

    void missingUpdaterSaysWhichProgramAndWhereItBelongs() {
        cardenor::test::LaunchRecorder launches;
        cardenor::test::MessageBoxRecorder boxes;
        // Only the type 4 updater is removed; the message must name it and the workspace folder.
        fs::remove(root() / "Ser_83230_Update");
        touch(m_dev / "ttyUSB0");
        AppState state = stateFor(4, root());
        TFBootSer dialog(state);
        usePorts(dialog);
        dialog.show();
        goToOptions(dialog);
        QTest::mouseClick(find<QPushButton>(dialog, "Btn_Update"), Qt::LeftButton);
        QVERIFY(launches.requests.empty());
        QCOMPARE(boxes.boxes.size(), size_t(1));
        // startsWith, because more text follows the folder in the message.
        QVERIFY(boxes.last().startsWith(QStringLiteral("The updater program \"Ser_83230_Update\" is missing: put it "
                                                       "into the workspace folder ") +
                                        fromPath(root())));
    }

    void ethernetModelsStartNothing() {
        cardenor::test::LaunchRecorder launches;
        touch(m_dev / "ttyUSB0");
        // Type 7 is the model the Ethernet dialog handles in TFBootTCPTest; in this dialog Update
        // must launch nothing, though Next works as for serial types.
        AppState state = stateFor(7, root());
        TFBootSer dialog(state);
        usePorts(dialog);
        dialog.show();
        goToOptions(dialog);
        QTest::mouseClick(find<QPushButton>(dialog, "Btn_Update"), Qt::LeftButton);
        QVERIFY(launches.requests.empty());
    }

    // No interceptor: the stand-in updater really runs, from a folder whose name has blanks,
    // quotes and a semicolon, and sees every argument whole.
    void updaterStartsForRealWithPathsWithBlanks() {
        // Blanks, quotes and a semicolon would split or break the arguments if they were joined
        // into one command string.
        const fs::path app = root() / "Tools dir; 'x' \"y\"";
        // Puts an updater named Ser_83230_Update into app, the App_Dir used below, where the
        // dialog looks for it.
        cardenor::test::installFakeUpdater(app, "Ser_83230_Update");
        touch(m_dev / "ttyACM0");
        AppState state = stateFor(4, app);
        TFBootSer dialog(state);
        usePorts(dialog);
        dialog.show();
        goToOptions(dialog);
        // Unticking Read Firmware makes the second option word NO.
        clickBox(find<QCheckBox>(dialog, "CB_Read_Firm"));
        QTest::mouseClick(find<QPushButton>(dialog, "Btn_Update"), Qt::LeftButton);
        // One line for the program, then one per argument in order; the serial dialog writes no
        // job, so the record ends with job=(none).
        const QStringList expected = {"program=Ser_83230_Update",
                                      "arg=" + port("ttyACM0"),
                                      "arg=FW",
                                      "arg=NO",
                                      "arg=PW",
                                      "arg=PR",
                                      "arg=" + fromPath(app / "MASTER" / "sim83230.sim"),
                                      "arg=" + fromPath(app / "PROJECTS" / "Plant A" / "bin" / ""),
                                      "job=(none)"};
        QCOMPARE(cardenor::test::updaterRecord(app), expected);
    }
};

CARDENOR_UI_TEST(TFBootSerTest);
#include "TFBootSerTest.moc"
