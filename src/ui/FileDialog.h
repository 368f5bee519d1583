#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace cardenor::ui {

// The open-file and save-file dialogs behind a seam: tests answer them with a path (empty =
// cancelled).
class FileDialog {
public:
    using Interceptor = std::function<QString(const QString& caption, const QString& dir, const QString& filter)>;
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
    // `dir` may name the suggested file.
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
    static void setInterceptor(Interceptor interceptor);
};

}  // namespace cardenor::ui
