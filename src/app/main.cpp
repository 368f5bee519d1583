// The configurator's entry point: one main window per run; closing it (also by SIGINT or
// SIGTERM on Linux) saves the settings and ends the program.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "app/TFCardenoreFirmWare.h"
#include "ui/UiText.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &byte, 1);
}

// The workspace lives beside the program; a system-wide install (read-only folder) uses the
// user's data folder instead, seeded with the language files shipped beside the program.
QString chooseWorkspace() {
    const QString programDir = QCoreApplication::applicationDirPath();
    if (QFileInfo(programDir).isWritable()) return programDir;
    const QString userDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(userDir + "/LANGUAGE");
    const QDir shipped(programDir + "/LANGUAGE");
    for (const QString& file : shipped.entryList({"*.lng", "*.bmp"}, QDir::Files)) {
        const QString target = userDir + "/LANGUAGE/" + file;
        if (!QFileInfo::exists(target)) QFile::copy(shipped.filePath(file), target);
    }
    return userDir;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Cardenor");
    QApplication::setApplicationDisplayName("Cardenor");

    cardenor::ui::TFCardenoreFirmWare window(CARDENOR_DEVICE_TYPE, cardenor::ui::toPath(chooseWorkspace()));

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, notifier] {
            char byte;
            [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &byte, 1);
            notifier->setEnabled(false);
            window.close();  // saves the settings like the Close button
        });
        struct sigaction action {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    }

    window.show();
    return QApplication::exec();
}
