#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace cardenor::ui {

// Start_Program: starts an external program (an updater) with its arguments and waits for it
// to end, for at most 150 s. The arguments go to the program as a list, never through a shell,
// so blanks, quotes or semicolons in a path cannot change what runs. While it waits, a modal
// busy indicator keeps the windows painting. Nothing is reported: a program that cannot start,
// runs too long or fails returns control silently; a program still running after the wait
// keeps running.
class ProgramLauncher {
public:
    struct Request {
        QString program;
        QStringList arguments;
        bool hidden;
    };
    using Interceptor = std::function<void(const Request&)>;

    static void Start_Program(QWidget* parent, const QString& NomeSW, const QStringList& arguments, bool tipo);

    // Tests see the request instead of a program being started.
    static void setInterceptor(Interceptor interceptor);
    // The longest wait, 150000 ms; tests shorten it.
    static void setTimeoutMs(int ms);
    static int timeoutMs();
};

}  // namespace cardenor::ui
