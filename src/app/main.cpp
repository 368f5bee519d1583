// The configurator's entry point: one main window per run; closing it (also by SIGINT or
// SIGTERM on Linux) saves the settings and ends the program.
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QIcon>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <csignal>
#include <iostream>

#include "app/ProgramOptions.h"
#include "app/TFCardenoreFirmWare.h"
#include "base/Workspace.h"
#include "ui/UiText.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &byte, 1);
}

// The application icon in every size of the hicolor theme, compiled in from data/icons.
QIcon applicationIcon() {
    QIcon icon;
    for (QDirIterator it(":/icons", {"*.png"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        icon.addFile(it.next());
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --version need no display.
    if (const auto status = cardenor::ui::answerProgramOptions(argc, argv, CARDENOR_DEVICE_TYPE, std::cout))
        return *status;

    // SIGINT and SIGTERM are caught from the start: one that comes while the main window is being
    // made closes it as soon as the event loop runs.
    const bool catchSignals = ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0;
    if (catchSignals) {
        struct sigaction action {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("Cardenor");
    QApplication::setApplicationDisplayName("Cardenor");
    QApplication::setDesktopFileName("cardenor");
    QApplication::setWindowIcon(applicationIcon());

    // Beside the program, or the user's data folder (~/.local/share/Cardenor) for an installed
    // or read-only program.
    const auto workspace = cardenor::prepareWorkspace(
        cardenor::ui::toPath(QCoreApplication::applicationDirPath()),
        cardenor::ui::toPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    cardenor::ui::TFCardenoreFirmWare window(CARDENOR_DEVICE_TYPE, workspace);

    if (catchSignals) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, notifier] {
            char byte;
            [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &byte, 1);
            notifier->setEnabled(false);
            window.close();  // saves the settings like the Close button
        });
    }

    window.show();
    return QApplication::exec();
}
