#include "ui/ProgramLauncher.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QProgressDialog>
#include <QTimer>

namespace cardenor::ui {

namespace {
ProgramLauncher::Interceptor& interceptor() {
    static ProgramLauncher::Interceptor instance;
    return instance;
}
int g_timeoutMs = 150000;
}  // namespace

void ProgramLauncher::setInterceptor(Interceptor i) { interceptor() = std::move(i); }
void ProgramLauncher::setTimeoutMs(int ms) { g_timeoutMs = ms; }
int ProgramLauncher::timeoutMs() { return g_timeoutMs; }

void ProgramLauncher::Start_Program(QWidget* parent, const QString& NomeSW, const QStringList& arguments, bool tipo) {
    if (interceptor()) {
        interceptor()(Request{NomeSW, arguments, tipo});
        return;
    }
    auto* process = new QProcess;  // outlives the wait when the program keeps running
    process->setProgram(NomeSW);
    process->setArguments(arguments);
    // A hidden program gets no console of ours; a normal one inherits the terminal.
    if (tipo) process->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) process->deleteLater();
    });
    process->start();
    if (!process->waitForStarted(5000)) return;

    QProgressDialog busy(parent);
    busy.setObjectName("Busy_Start_Program");
    busy.setLabelText(NomeSW);
    busy.setCancelButton(nullptr);
    busy.setRange(0, 0);
    busy.setWindowModality(Qt::ApplicationModal);
    busy.setMinimumDuration(0);
    busy.show();

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(process, &QObject::destroyed, &loop, &QEventLoop::quit);
    deadline.start(g_timeoutMs);
    if (process->state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (process->state() != QProcess::NotRunning) {
        // Left running on purpose: detach so closing the configurator does not kill it.
        process->disconnect();
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }
}

}  // namespace cardenor::ui
