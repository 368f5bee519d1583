/*
 * Drives the Ethernet firmware-update dialog TFBootTCP through Qt Test: the four-field IP entry,
 * the ping on page 1, the option boxes on page 2, and the job file and updater launch that Execute
 * produces. The ping goes through whatever EchoClient is set with setEchoClient. FixedEcho answers
 * every request alike or throws, and GatedEcho blocks until released, which lets a test see the
 * window working during the check. One test uses the real IcmpEchoClient on loopback. Before each
 * test, init builds a fresh workspace and a shared AppState of type 7. Next is refused until a
 * ping in the same opening of the dialog has found the device, and after that the address is
 * written into Last_IP_Address.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>

#include "common/XmlText.h"
#include "support/MessageBoxRecorder.h"
#include "support/UiTest.h"
#include "ui/UiText.h"
#include "update/IcmpEchoClient.h"
#include "update/TFBootTCP.h"
#include "update/UpdateTestSupport.h"

using cardenor::AppState;
using cardenor::EchoClient;
using cardenor::EchoReply;
using cardenor::ui::TFBootTCP;
namespace fs = std::filesystem;

// Registers EchoReply with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(EchoReply)

namespace {

// Answers every request the same way, or fails to send.
class FixedEcho : public EchoClient {
public:
    explicit FixedEcho(EchoReply reply, bool fails = false) : m_reply(reply), m_fails(fails) {}
    // Records the host before deciding, so a send that throws still counts as one request; the
    // mutex lets the test read hosts while echo may run off the UI thread.
    EchoReply echo(const std::string& ipv4, std::string_view, std::chrono::milliseconds) override {
        std::lock_guard lock(m_mutex);
        hosts.push_back(ipv4);
        // With fails set, every call throws after being recorded; pingOutcomes expects the dialog
        // to stop after that first request and show the address error.
        if (m_fails) throw std::runtime_error("network unreachable");
        return m_reply;
    }
    // Returns a copy taken under the lock, so the caller can keep it while echo goes on.
    std::vector<std::string> sent() {
        std::lock_guard lock(m_mutex);
        return hosts;
    }

private:
    EchoReply m_reply;
    bool m_fails;
    std::mutex m_mutex;
    // Every address passed to echo, in call order.
    std::vector<std::string> hosts;
};

// Holds every reply back until the window has handled an event of its own; gives up after a
// few seconds so that a frozen window fails the test instead of hanging it.
class GatedEcho : public EchoClient {
public:
    EchoReply echo(const std::string&, std::string_view, std::chrono::milliseconds) override {
        std::unique_lock lock(m_mutex);
        // The predicate form ignores spurious wakeups and returns at once if release came first.
        // After five seconds it gives up and reports no reply, so a window that never ran its
        // timer ends with Device Not Found and fails the test.
        const bool opened = m_open.wait_for(lock, std::chrono::seconds(5), [this] { return m_released; });
        // Once released, every call answers WithData, which the dialog shows as Device Found!.
        return opened ? EchoReply::WithData : EchoReply::None;
    }
    void release() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_open.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_open;
    // Never reset, so once released every later echo returns at once.
    bool m_released = false;
};

template <class T>
T* find(QWidget& dialog, const char* name) {
    return dialog.findChild<T*>(name);
}

// A click on the box itself, where a user clicks.
void clickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

}  // namespace

class TFBootTCPTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Rebuilt in init for each test. The dialog is built from *m_state and changes this object
    // itself, as the checks of Last_IP_Address after a ping show.
    std::unique_ptr<AppState> m_state;

    fs::path root() const { return cardenor::ui::toPath(m_dir->path()); }

    // parts must have four entries.
    void enterAddress(TFBootTCP& dialog, const QStringList& parts) {
        const char* names[] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
        for (int i = 0; i < 4; ++i) {
            auto* field = find<QLineEdit>(dialog, names[i]);
            // Selecting first makes the typing replace what show put in the field (0 or a
            // remembered part) instead of appending to it.
            field->selectAll();
            QTest::keyClicks(field, parts[i]);
        }
    }
    QStringList fields(TFBootTCP& dialog) {
        QStringList out;
        for (const char* name : {"E_IP1", "E_IP2", "E_IP3", "E_IP4"}) out << find<QLineEdit>(dialog, name)->text();
        return out;
    }
    // Pings with a double that always answers with data and goes on to the options.
    void reachOptions(TFBootTCP& dialog, const QStringList& address) {
        // The fixed client replaces the default one before any ping, so these tests need no ICMP
        // socket rights.
        dialog.setEchoClient(std::make_shared<FixedEcho>(EchoReply::WithData));
        enterAddress(dialog, address);
        QTest::mouseClick(find<QPushButton>(dialog, "LbButton1"), Qt::LeftButton);
        QTest::mouseClick(find<QPushButton>(dialog, "LbButton2"), Qt::LeftButton);
        QVERIFY(find<QWidget>(dialog, "Page2")->isVisible());
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/cardenor update XXXXXX");
        QVERIFY(m_dir->isValid());
        // Type 7 is the model whose Ethernet update the dialog carries out, with code SW83270 and
        // updater Ethernet_Update.
        m_state = std::make_unique<AppState>(7);
        m_state->App_Dir = root();
        m_state->Master_Dir = root() / "MASTER";
        m_state->Project_Dir = root() / "PROJECTS" / "Plant A";
        // With no remembered address, show leaves every field at 0, as the none remembered row
        // expects.
        m_state->Last_IP_Address = "";
        std::ofstream(root() / "Ethernet_Update") << "";  // the maker's updater, put into the workspace
    }

    void createdWithAllBoxesAndCaptions() {
        TFBootTCP dialog(*m_state);
        QCOMPARE(dialog.windowTitle(), QString("Update Firmware from Ethernet (UDP)"));
        // Type 7 shows code SW83270.
        QCOMPARE(find<QLabel>(dialog, "L_SW_Code")->text(), QString("SW83270"));
        const std::pair<const char*, const char*> captions[] = {{"LbButton1", "Ping"},
                                                                {"LbButton2", "Next"},
                                                                {"LbButton3", "Cancel"},
                                                                {"LbButton4", "Execute update firmware"}};
        for (const auto& [name, text] : captions) QCOMPARE(find<QPushButton>(dialog, name)->text(), QString(text));
        const std::pair<const char*, const char*> boxes[] = {{"CB_Firmware", "Firmware"},
                                                             {"CB_Read_Firm", "Read Firmware when finish"},
                                                             {"CB_Conf", "Configuration"},
                                                             {"CB_Read_Conf", "Read Configuration when finish"}};
        for (const auto& [name, text] : boxes) {
            auto* box = find<QCheckBox>(dialog, name);
            QVERIFY2(box, name);
            QVERIFY(box->isChecked());
            QCOMPARE(box->text(), QString(text));
        }
        // A language change reaches the dialog.
        m_state->Messages.set(60, "Verifica");
        dialog.Set_Lang();
        QCOMPARE(find<QPushButton>(dialog, "LbButton1")->text(), QString("Verifica"));
    }

    // The fields are filled only from a remembered address that splits into exactly four parts.
    // The test expects blanks around parts to be ignored and $A to give 10. A part of 300 or a
    // three-part address leaves every field at 0. The prompt names a model by type, and type 1007
    // is expected to get the same HD83270 prompt as type 7.
    void showPutsTheRememberedAddress_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("prompt");
        const QStringList untouched = {"0", "0", "0", "0"};
        QTest::newRow("valid") << 7 << "192.168.2.205" << QStringList{"192", "168", "2", "205"}
                               << "Insert the IP Address of  HD83270";
        QTest::newRow("blanks and hex") << 7 << " 10 .0.0. $A " << QStringList{"10", "0", "0", "10"}
                                        << "Insert the IP Address of  HD83270";
        QTest::newRow("last part 300") << 7 << "192.168.2.300" << untouched << "Insert the IP Address of  HD83270";
        QTest::newRow("three parts") << 6 << "192.168.2" << untouched << "Insert the IP Address of  HD83260";
        QTest::newRow("none remembered") << 1 << "" << untouched << "Insert the IP Address of  HD83220";
        QTest::newRow("second brand") << 1007 << "10.0.0.1" << QStringList{"10", "0", "0", "1"}
                                      << "Insert the IP Address of  HD83270";
    }
    void showPutsTheRememberedAddress() {
        QFETCH(int, type);
        QFETCH(QString, remembered);
        QFETCH(QStringList, expected);
        QFETCH(QString, prompt);
        // A local state of the row's type, so m_state with type 7 does not decide the prompt.
        AppState state(type);
        // utf8 turns the QString into the std::string that Last_IP_Address holds.
        state.Last_IP_Address = cardenor::ui::utf8(remembered);
        TFBootTCP dialog(state);
        dialog.show();
        QCOMPARE(fields(dialog), expected);
        QCOMPARE(find<QLabel>(dialog, "L_IP_Address")->text(), prompt);
        QVERIFY(find<QWidget>(dialog, "Page1")->isVisible());
        QVERIFY(!find<QWidget>(dialog, "Page2")->isVisible());
    }

    // A dot moves the focus to the next field instead of being entered. E_IP4 has no next field,
    // so the fourth dot and the 7 stay in it as text, giving 205.7.
    void dotMovesToTheNextField() {
        TFBootTCP dialog(*m_state);
        dialog.show();
        // Key events reach the focus widget only in the active window, so the test waits for
        // activation.
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* first = find<QLineEdit>(dialog, "E_IP1");
        first->setFocus();
        first->selectAll();
        // Typed into whichever field has the focus, as a user's keys go.
        for (QChar c : QString("192.168.2.205.7")) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QCOMPARE(fields(dialog), (QStringList{"192", "168", "2", "205.7"}));
        QCOMPARE(QApplication::focusWidget(), find<QLineEdit>(dialog, "E_IP4"));
    }

    // The real ICMP client against the loopback interface.
    void pingLoopbackFindsTheDevice() {
        // Skips rather than fails where the system lets the process open neither kind of ICMP
        // socket.
        if (!cardenor::IcmpEchoClient::socketsAvailable())
            QSKIP("This system allows neither unprivileged ICMP datagram sockets nor raw ICMP sockets");
        cardenor::test::MessageBoxRecorder boxes;
        TFBootTCP dialog(*m_state);
        dialog.show();
        enterAddress(dialog, {"127", "0", "0", "1"});
        QTest::mouseClick(find<QPushButton>(dialog, "LbButton1"), Qt::LeftButton);
        auto* result = find<QLabel>(dialog, "L_Ping_Result");
        QCOMPARE(result->text(), QString("Device Found!"));
        QCOMPARE(result->palette().color(QPalette::WindowText), QColor(Qt::darkGreen));
        QTest::mouseClick(find<QPushButton>(dialog, "LbButton2"), Qt::LeftButton);
        QVERIFY(boxes.boxes.empty());
        QVERIFY(find<QWidget>(dialog, "Page2")->isVisible());
        QVERIFY(!find<QPushButton>(dialog, "LbButton2")->isVisible());
        // After Next the pinged address is remembered in the shared state.
        QCOMPARE(m_state->Last_IP_Address, std::string("127.0.0.1"));
    }

    // requests is the number of echo calls the test expects. It is 25 when no reply or only empty
    // replies come back, 1 when sending throws, 0 for a part of 300 (rejected before any send) and
    // 2 when the device answers with data. Empty replies count as not found, just like no reply.
    void pingOutcomes_data() {
        QTest::addColumn<int>("reply");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("lastPart");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("requests");
        QTest::newRow("no reply") << int(EchoReply::None) << false << "9"
                                  << "Device Not Found!" << false << 25;
        QTest::newRow("only empty replies") << int(EchoReply::WithoutData) << false << "9"
                                            << "Device Not Found!" << false << 25;
        QTest::newRow("cannot send") << int(EchoReply::WithData) << true << "9"
                                     << "Error!!! Check the Ip Address" << false << 1;
        QTest::newRow("not an address") << int(EchoReply::WithData) << false << "300"
                                        << "Error!!! Check the Ip Address" << false << 0;
        QTest::newRow("answers") << int(EchoReply::WithData) << false << "9"
                                 << "Device Found!" << true << 2;
    }
    void pingOutcomes() {
        QFETCH(int, reply);
        QFETCH(bool, fails);
        QFETCH(QString, lastPart);
        QFETCH(QString, shown);
        QFETCH(bool, found);
        QFETCH(int, requests);
        cardenor::test::MessageBoxRecorder boxes;
        TFBootTCP dialog(*m_state);
        // The reply column is held as an int, since QTest data uses int here, and is cast back.
        auto echo = std::make_shared<FixedEcho>(EchoReply(reply), fails);
        dialog.setEchoClient(echo);
        dialog.show();
        enterAddress(dialog, {"192", "168", "2", lastPart});
        QTest::mouseClick(find<QPushButton>(dialog, "LbButton1"), Qt::LeftButton);
        auto* result = find<QLabel>(dialog, "L_Ping_Result");
        QCOMPARE(result->text(), shown);
        QCOMPARE(result->palette().color(QPalette::WindowText), found ? QColor(Qt::darkGreen) : QColor(Qt::red));
        QCOMPARE(int(echo->sent().size()), requests);
        // The address sent is the four fields joined with dots.
        if (requests > 0) QCOMPARE(echo->sent().front(), std::string("192.168.2.9"));

        // Next after the ping: a found device goes to page 2, anything else gives one error box
        // and stays on page 1.
        QTest::mouseClick(find<QPushButton>(dialog, "LbButton2"), Qt::LeftButton);
        if (found) {
            QVERIFY(boxes.boxes.empty());
            QVERIFY(find<QWidget>(dialog, "Page2")->isVisible());
        } else {
            QCOMPARE(boxes.texts(), QStringList{"Device not found in network"});
            QCOMPARE(boxes.boxes.front().kind, cardenor::ui::MsgKind::Error);
            QVERIFY(find<QWidget>(dialog, "Page1")->isVisible());
            QVERIFY(!find<QWidget>(dialog, "Page2")->isVisible());
            // Still empty as set in init, so a failed ping does not remember the address.
            QCOMPARE(m_state->Last_IP_Address, std::string());
        }
    }

    void nextWithoutPingRefuses() {
        cardenor::test::MessageBoxRecorder boxes;
        // A remembered address alone does not count as found; Next needs a ping in this opening.
        m_state->Last_IP_Address = "10.0.0.1";
        TFBootTCP dialog(*m_state);
        dialog.show();
        QTest::mouseClick(find<QPushButton>(dialog, "LbButton2"), Qt::LeftButton);
        QCOMPARE(boxes.texts(), QStringList{"Device not found in network"});
        QVERIFY(find<QWidget>(dialog, "Page1")->isVisible());
    }

    void windowStaysResponsiveDuringTheCheck() {
        TFBootTCP dialog(*m_state);
        auto echo = std::make_shared<GatedEcho>();
        dialog.setEchoClient(echo);
        dialog.show();
        enterAddress(dialog, {"10", "0", "0", "1"});
        auto* ping = find<QPushButton>(dialog, "LbButton1");
        // Written in the timer callback and read after the click returns.
        std::atomic<bool> ranDuringCheck = false;
        bool pingDisabledMeanwhile = false;
        // A zero-delay timer fires only if the dialog keeps handling events while the ping is
        // under way. It notes whether Ping is disabled meanwhile and then releases the gate so
        // echo can return.
        QTimer::singleShot(0, &dialog, [&] {
            pingDisabledMeanwhile = !ping->isEnabled();
            ranDuringCheck = true;
            echo->release();
        });
        // The checks right after expect the ping to be over when mouseClick returns and the timer
        // to have run during it, so the dialog must handle events while it waits.
        QTest::mouseClick(ping, Qt::LeftButton);
        QVERIFY(ranDuringCheck);
        QVERIFY(pingDisabledMeanwhile);
        // Ping is enabled again once the check has ended.
        QVERIFY(ping->isEnabled());
        QCOMPARE(find<QLabel>(dialog, "L_Ping_Result")->text(), QString("Device Found!"));
    }

    // With the keyboard alone: Enter is Next (after a ping, itself a Space on its button), but
    // never starts the updater, which rewrites the converter's flash; Space on Execute does.
    void keyboardEnterGoesOnButNeverStartsTheUpdate() {
        cardenor::test::LaunchRecorder launches;
        cardenor::test::MessageBoxRecorder boxes;
        TFBootTCP dialog(*m_state);
        dialog.setEchoClient(std::make_shared<FixedEcho>(EchoReply::WithData));
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        enterAddress(dialog, {"10", "1", "2", "3"});
        auto* last = find<QLineEdit>(dialog, "E_IP4");
        // Return in the last field acts as Next, and before any ping it is refused with the one
        // error box.
        QTest::keyClick(last, Qt::Key_Return);
        QCOMPARE(boxes.boxes.size(), size_t(1));  // ping first
        QVERIFY(!find<QWidget>(dialog, "Page2")->isVisible());

        auto* ping = find<QPushButton>(dialog, "LbButton1");
        ping->setFocus();
        // Space activates the focused button, here starting the ping.
        QTest::keyClick(ping, Qt::Key_Space);
        // QTRY_COMPARE polls, since the result may be shown only after the key event returns.
        QTRY_COMPARE(find<QLabel>(dialog, "L_Ping_Result")->text(), QString("Device Found!"));
        last->setFocus();
        // After the found device, Return on the same field goes on to page 2.
        QTest::keyClick(last, Qt::Key_Return);
        QVERIFY(find<QWidget>(dialog, "Page2")->isVisible());
        cardenor::test::enterNeverStartsTheUpdate(dialog, "LbButton4", launches);
        // No second box appeared after the first refusal.
        QCOMPARE(boxes.boxes.size(), size_t(1));
    }

    void executeWritesTheJobAndStartsTheUpdater() {
        cardenor::test::LaunchRecorder launches;
        cardenor::test::MessageBoxRecorder boxes;
        TFBootTCP dialog(*m_state);
        dialog.show();
        reachOptions(dialog, {"10", "1", "2", "3"});
        // Reaching the options has already written the pinged address into the shared state.
        QCOMPARE(m_state->Last_IP_Address, std::string("10.1.2.3"));
        // Unticking Read Configuration is expected to change the read-back flag of the bank files
        // below.
        clickBox(find<QCheckBox>(dialog, "CB_Read_Conf"));
        QTest::mouseClick(find<QPushButton>(dialog, "LbButton4"), Qt::LeftButton);

        QVERIFY(boxes.boxes.empty());
        QCOMPARE(launches.requests.size(), size_t(1));
        QCOMPARE(launches.requests[0].program, cardenor::ui::fromPath(root() / "Ethernet_Update"));
        // No arguments: the job for the updater is the XML file written into App_Dir beside it.
        QVERIFY(launches.requests[0].arguments.isEmpty());
        QVERIFY(!launches.requests[0].hidden);
        QVERIFY(dialog.isVisible());

        pugi::xml_document job;
        QVERIFY(cardenor::loadXmlFile(root() / "Ethernet_Update.xml", job));
        const auto rootNode = job.child("Ethernet_Update");
        QCOMPARE(cardenor::childText(rootNode, "IP_Address_Dev").value_or(""), std::string("10.1.2.3"));
        QCOMPARE(cardenor::childText(rootNode, "Title").value_or(""), std::string("Tarvix - SW83270 Ethernet Update"));
        std::vector<std::pair<std::string, std::string>> files;
        // Collects each Operation's file and read-back flag in document order.
        for (auto op : rootNode.child("Operations").children("Operation"))
            files.emplace_back(op.child_value("Ope_FileName"), op.child_value("Ope_Read_Back"));
        // Converts a path to the UTF-8 text expected in the job, through the same fromPath and
        // utf8 steps used for display.
        const auto text = [](const fs::path& p) { return cardenor::ui::utf8(cardenor::ui::fromPath(p)); };
        // The firmware keeps read-back 1 since Read Firmware stays ticked; both bank files get 0
        // since Read Configuration was unticked.
        const decltype(files) expected = {{text(root() / "MASTER" / "sim83270.sim"), "1"},
                                          {text(root() / "PROJECTS" / "Plant A" / "bin" / "bank1.bin"), "0"},
                                          {text(root() / "PROJECTS" / "Plant A" / "bin" / "bank2.bin"), "0"}};
        QCOMPARE(files, expected);
    }

    void missingUpdaterSaysWhichProgramAndWhereItBelongs() {
        cardenor::test::LaunchRecorder launches;
        cardenor::test::MessageBoxRecorder boxes;
        fs::remove(root() / "Ethernet_Update");
        TFBootTCP dialog(*m_state);
        dialog.show();
        reachOptions(dialog, {"10", "1", "2", "3"});
        QTest::mouseClick(find<QPushButton>(dialog, "LbButton4"), Qt::LeftButton);
        QVERIFY(launches.requests.empty());
        // The whole message must match: program, workspace folder, and that nothing was started.
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("The updater program \"Ethernet_Update\" is missing: put it "
                                                           "into the workspace folder ") +
                                            cardenor::ui::fromPath(root()) +
                                            QStringLiteral(" (it is the converter maker's program, not part of "
                                                           "Cardenor). Nothing was started.")});
        // The dialog stays open so the user can put the program in place and try again.
        QVERIFY(dialog.isVisible());
    }

    void boxesSurviveReopeningButThePingDoesNot() {
        cardenor::test::MessageBoxRecorder boxes;
        TFBootTCP dialog(*m_state);
        dialog.show();
        reachOptions(dialog, {"10", "1", "2", "3"});
        // Unticks Firmware to check that the box keeps its state across reopening.
        clickBox(find<QCheckBox>(dialog, "CB_Firmware"));
        dialog.close();
        // Reopening goes back to page 1 and clears the ping result, while the address fields and
        // boxes keep their values.
        dialog.show();
        QVERIFY(find<QWidget>(dialog, "Page1")->isVisible());
        QVERIFY(!find<QWidget>(dialog, "Page2")->isVisible());
        QCOMPARE(find<QLabel>(dialog, "L_Ping_Result")->text(), QString());
        QCOMPARE(fields(dialog), (QStringList{"10", "1", "2", "3"}));
        QVERIFY(!find<QCheckBox>(dialog, "CB_Firmware")->isChecked());
        QVERIFY(find<QCheckBox>(dialog, "CB_Conf")->isChecked());
        // The ping from before closing is forgotten, so Next is refused again.
        QTest::mouseClick(find<QPushButton>(dialog, "LbButton2"), Qt::LeftButton);
        QCOMPARE(boxes.texts(), QStringList{"Device not found in network"});
    }

    void unsavableJobStartsNothing() {
        cardenor::test::LaunchRecorder launches;
        cardenor::test::MessageBoxRecorder boxes;
        // App_Dir points to a folder that does not exist, so the job file cannot be written there.
        m_state->App_Dir = root() / "gone" / "away";
        TFBootTCP dialog(*m_state);
        dialog.show();
        reachOptions(dialog, {"10", "1", "2", "3"});
        QTest::mouseClick(find<QPushButton>(dialog, "LbButton4"), Qt::LeftButton);
        // One error box with some text, no launch, and no job file left behind.
        QCOMPARE(boxes.boxes.size(), size_t(1));
        QCOMPARE(boxes.boxes[0].kind, cardenor::ui::MsgKind::Error);
        QVERIFY(!boxes.boxes[0].text.trimmed().isEmpty());
        QVERIFY(launches.requests.empty());
        QVERIFY(!fs::exists(m_state->App_Dir / "Ethernet_Update.xml"));
    }

    void modelsWithoutEthernetUpdateStartNothing() {
        cardenor::test::LaunchRecorder launches;
        // Type 4 has a serial updater only; here the ping and page flow still work but Execute
        // must start nothing.
        AppState state(4);
        state.App_Dir = root();
        TFBootTCP dialog(state);
        dialog.show();
        reachOptions(dialog, {"10", "1", "2", "3"});
        QTest::mouseClick(find<QPushButton>(dialog, "LbButton4"), Qt::LeftButton);
        QVERIFY(launches.requests.empty());
        // No job file is written for such a model either.
        QVERIFY(!fs::exists(root() / "Ethernet_Update.xml"));
    }

    // No interceptor: the stand-in updater really runs from a folder whose name has blanks,
    // quotes and a semicolon, and finds the job beside itself.
    void updaterStartsForRealFromAFolderWithBlanks() {
        const fs::path app = root() / "Tools dir; 'x' \"y\"";
        // Puts an updater named Ethernet_Update into app, which becomes App_Dir, so the job is
        // written beside it.
        cardenor::test::installFakeUpdater(app, "Ethernet_Update");
        m_state->App_Dir = app;
        TFBootTCP dialog(*m_state);
        dialog.show();
        // The echo client is the fixed one, so no real ping goes to loopback; the address only
        // ends up in the job.
        reachOptions(dialog, {"127", "0", "0", "1"});
        QTest::mouseClick(find<QPushButton>(dialog, "LbButton4"), Qt::LeftButton);
        const QStringList record = cardenor::test::updaterRecord(app);
        // Two lines: the program name, then the content of the job it found.
        QCOMPARE(record.size(), 2);
        QCOMPARE(record[0], QString("program=Ethernet_Update"));
        // QVERIFY2 prints the whole job line if its start does not match.
        QVERIFY2(record[1].startsWith("job=<Ethernet_Update><Version>1000</Version>"), qPrintable(record[1]));
        QVERIFY(record[1].contains("<IP_Address_Dev>127.0.0.1</IP_Address_Dev>"));
    }
};

CARDENOR_UI_TEST(TFBootTCPTest);
#include "TFBootTCPTest.moc"
