// Starting external programs, and ending the configurator by a signal.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>

#include "support/UiTest.h"
#include "ui/ProgramLauncher.h"

using cardenor::ui::ProgramLauncher;

class ProgramLauncherTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void argumentsReachTheProgramUnchanged() {
        // Blanks, quotes and semicolons stay inside their argument: no shell ever sees them.
        const QString record = m_dir.filePath("args of \"run\"; rm -rf x.txt");
        ProgramLauncher::Start_Program(nullptr, FAKE_PROGRAM, {record, "0", "a b", "$HOME", "'q'"}, true);
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), record + "\n0\na b\n$HOME\n'q'\n");
    }

    void waitEndsWhenTheProgramEnds() {
        const QString record = m_dir.filePath("short.txt");
        ProgramLauncher::Start_Program(nullptr, FAKE_PROGRAM, {record, "300"}, false);
        QVERIFY(QFile::exists(record));  // the wait covered the program's whole run
    }

    void longRunningProgramStopsBlockingAfterTheTimeout() {
        ProgramLauncher::setTimeoutMs(300);
        int ticks = 0;
        QTimer painter;  // the GUI keeps running its timers while it waits
        connect(&painter, &QTimer::timeout, [&ticks] { ++ticks; });
        painter.start(20);
        QElapsedTimer clock;
        clock.start();
        ProgramLauncher::Start_Program(nullptr, FAKE_PROGRAM, {m_dir.filePath("long.txt"), "5000"}, true);
        ProgramLauncher::setTimeoutMs(150000);
        QVERIFY(clock.elapsed() < 4000);
        QVERIFY(ticks > 3);
    }

    void missingProgramReturnsSilently() {
        // A program that cannot start returns control at once instead of waiting out the 150 s.
        QElapsedTimer clock;
        clock.start();
        ProgramLauncher::Start_Program(nullptr, m_dir.filePath("no-such-updater"), {}, false);
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void terminationSignalSavesSettings() {
        // The configurator keeps its workspace beside the executable: run a copy in a fresh folder.
        const QString app = m_dir.filePath("cardenor");
        QVERIFY(QFile::copy(CARDENOR_APP, app));
        QFile::setPermissions(app, QFile::permissions(app) | QFileDevice::ExeOwner);
        for (int sig : {SIGTERM, SIGINT}) {
            QFile::remove(m_dir.filePath("Cardenor.xml"));
            QProcess process;
            auto env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            process.setProcessEnvironment(env);
            process.start(app, {});
            QVERIFY(process.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_dir.filePath("PROJECTS")).isDir(), 10000);
            QTest::qWait(300);
            ::kill(static_cast<pid_t>(process.processId()), sig);
            QVERIFY(process.waitForFinished(10000));
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QVERIFY2(QFile::exists(m_dir.filePath("Cardenor.xml")), "settings not saved on signal");
        }
    }
};

CARDENOR_UI_TEST(ProgramLauncherTest);
#include "ProgramLauncherTest.moc"
