#include "ui/FileDialog.h"

#include <QFileDialog>

namespace cardenor::ui {

namespace {
FileDialog::Interceptor& interceptor() {
    static FileDialog::Interceptor instance;
    return instance;
}
}  // namespace

void FileDialog::setInterceptor(Interceptor i) { interceptor() = std::move(i); }

QString FileDialog::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter) {
    if (interceptor()) return interceptor()(caption, dir, filter);
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString FileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter) {
    if (interceptor()) return interceptor()(caption, dir, filter);
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

}  // namespace cardenor::ui
