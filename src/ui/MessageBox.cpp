#include "ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace cardenor::ui {

MessageBox::Interceptor& MessageBox::interceptor() {
    static Interceptor instance;
    return instance;
}

void MessageBox::setInterceptor(Interceptor i) { interceptor() = std::move(i); }

MsgAnswer MessageBox::show(QWidget* parent, MsgKind kind, const QString& text) {
    if (interceptor()) return interceptor()(Shown{kind, text});

    const QString title = QApplication::applicationDisplayName();
    switch (kind) {
    case MsgKind::Error:
        QMessageBox::critical(parent, title, text, QMessageBox::Ok);
        return MsgAnswer::Ok;
    case MsgKind::Information:
        QMessageBox::information(parent, title, text, QMessageBox::Ok);
        return MsgAnswer::Ok;
    case MsgKind::Warning:
        return QMessageBox::warning(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes
                   ? MsgAnswer::Yes
                   : MsgAnswer::No;
    case MsgKind::Confirmation:
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes
                   ? MsgAnswer::Yes
                   : MsgAnswer::No;
    }
    return MsgAnswer::Ok;
}

}  // namespace cardenor::ui
